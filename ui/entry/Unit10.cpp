/*
 * Collects three texts for a new price category and inserts them as one row when the button is
 * clicked. The click closes the window, and closing hands control back to the main window.
 */
#include "Unit10.h"

#include "EntryCommon.h"
#include "Unit1.h"

using namespace forms;

TForm10* Form10 = nullptr;

TForm10::TForm10()
{
    SetCaption(QStringLiteral("új árkategória felvétele"));
    SetBorderStyle(bsDialog);
    SetClientSize(403, 207);
    SetPosition(315, 158);
    QWidget* c = Client();
    Label1 = NewLabel(c, QStringLiteral("Új árkategória felvétele"), {16, 0, 169, 20}, 16);
    Label2 = NewLabel(c, QStringLiteral("Kérem, adja meg az árkategória indexét:"), {64, 32, 189, 13}, 11);
    Edit1 = NewControl<TEdit>(c, {168, 48, 185, 21}, 0);
    Label3 = NewLabel(c, QStringLiteral("Kérem adja meg az összeget:"), {64, 72, 138, 13}, 11);
    Edit2 = NewControl<TEdit>(c, {168, 88, 185, 21}, 1);
    Label4 = NewLabel(c, QStringLiteral("Kérem adja meg a lejárati időt órában:"), {64, 112, 177, 13}, 11);
    Edit3 = NewControl<TEdit>(c, {168, 128, 185, 21}, 2);
    Button1 = NewButton(c, QStringLiteral("Felvesz"), {120, 168, 137, 25}, 3, [this] { Button1Click(); });
}

void TForm10::Button1Click()
{
    const QString pind = Edit1->Text(), arosszeg = Edit2->Text(), arlejar = Edit3->Text();
    if (entry::AllFilled({pind, arosszeg, arlejar})) {
        // One list serves as both column and parameter names, giving INSERT INTO PENZUGY (pind,
        // arosszeg, arlejar) and VALUES (:pind, :arosszeg, :arlejar).
        const QStringList columns = {"pind", "arosszeg", "arlejar"};
        entry::InsertRow(QStringLiteral("PENZUGY"), columns, columns, {pind, arosszeg, arlejar});
    }
    // Reached with a blank field too: the window then closes without inserting. If the insert
    // throws, this line is skipped and the typed values stay on screen.
    Close();
}

void TForm10::FormClose() { Form1->ShowViewAfterEntry(this); }
