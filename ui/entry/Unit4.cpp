/*
 * Builds a dialog with six text boxes and, when its button is pressed, turns their texts into one
 * new row of TAGOK. The texts are read together, checked by entry::AllFilled and handed to
 * entry::InsertRow; then the window closes and its close handler passes control back to Form1. The
 * window also closes when the check fails, and nothing is written then.
 */
#include "Unit4.h"

#include "EntryCommon.h"
#include "Unit1.h"

using namespace forms;

TForm4* Form4 = nullptr;

TForm4::TForm4()
{
    SetCaption(QStringLiteral("Új ügyfél felvétele"));
    SetBorderStyle(bsDialog);
    SetClientSize(506, 301);
    SetPosition(174, 162);
    QWidget* c = Client();
    Label1 = NewLabel(c, QStringLiteral("Új ügyfél felvétele"), {8, 8, 130, 20}, 16);
    Label4 = NewLabel(c, QStringLiteral("ügyfél azonosító:"), {152, 32, 100, 16}, 13);
    Edit1 = NewControl<TEdit>(c, {256, 32, 217, 21}, 1);
    Label2 = NewLabel(c, QStringLiteral("Vezetéknév:"), {176, 64, 74, 16}, 13);
    Edit2 = NewControl<TEdit>(c, {256, 64, 217, 21}, 2);
    Label5 = NewLabel(c, QStringLiteral("Keresztnév:"), {184, 96, 69, 16}, 13);
    Edit3 = NewControl<TEdit>(c, {256, 96, 217, 21}, 3);
    Label7 = NewLabel(c, QStringLiteral("Születési év:"), {176, 128, 75, 16}, 13);
    Edit4 = NewControl<TEdit>(c, {256, 128, 217, 21}, 4);
    Label3 = NewLabel(c, QStringLiteral("Lakcím:"), {200, 160, 46, 16}, 13);
    Edit5 = NewControl<TEdit>(c, {256, 160, 217, 21}, 5);
    Label6 = NewLabel(c, QStringLiteral("Regisztráció dátuma:"), {120, 192, 126, 16}, 13);
    Edit6 = NewControl<TEdit>(c, {256, 192, 217, 21}, 6);
    // First in the tab order: the window opens with the focus on "Felvesz".
    Button1 = NewButton(c, QStringLiteral("Felvesz"), {344, 240, 129, 33}, 0, [this] { Button1Click(); });
}

void TForm4::Button1Click()
{
    // The order here must stay that of the columns below: Edit4 gives tszuleve, Edit6 gives
    // tregeve. Swapping two boxes would store both texts in the wrong columns.
    const QStringList values = {Edit1->Text(), Edit2->Text(), Edit3->Text(),
                                Edit4->Text(), Edit5->Text(), Edit6->Text()};
    if (entry::AllFilled({values[0], values[1], values[2], values[3], values[4], values[5]})) {
        const QStringList columns = {"tind", "tveznev", "tkernev", "tszuleve", "tlakcim", "tregeve"};
        entry::InsertRow(QStringLiteral("TAGOK"), columns, columns, values);
    }
    Close();
}

void TForm4::FormClose() { Form1->ShowViewAfterEntry(this); }
