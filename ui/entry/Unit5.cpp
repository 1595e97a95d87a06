/*
 * Takes an index and a description from two text boxes and inserts them as one FKATEGORIA row once
 * entry::AllFilled accepts both. Pressing the button closes the dialog with or without an insert,
 * and FormClose then hands over to Form1.
 */
#include "Unit5.h"

#include "EntryCommon.h"
#include "Unit1.h"

using namespace forms;

TForm5* Form5 = nullptr;

TForm5::TForm5()
{
    SetCaption(QStringLiteral("új film kategória felvétele"));
    SetBorderStyle(bsDialog);
    SetClientSize(326, 324);
    SetPosition(217, 107);
    QWidget* c = Client();
    Label3 = NewLabel(c, QStringLiteral("Új film kategória felvétele"), {16, 8, 205, 24}, 19);
    Label1 = NewLabel(c, QStringLiteral("Kérem adja meg a kategoria indexét:"), {32, 48, 219, 16}, 13);
    Edit1 = NewControl<TEdit>(c, {128, 72, 161, 21}, 0);
    Label2 = NewLabel(c, QStringLiteral("Kérem adja meg a kategoria leírását:"), {32, 160, 220, 16}, 13);
    Edit2 = NewControl<TEdit>(c, {128, 184, 161, 21}, 1);
    Button1 = NewButton(c, QStringLiteral("Felvesz"), {64, 248, 153, 25}, 2, [this] { Button1Click(); });
}

void TForm5::Button1Click()
{
    // Taken once, so the texts checked are the texts stored.
    const QString fkatind = Edit1->Text(), fkleir = Edit2->Text();
    if (entry::AllFilled({fkatind, fkleir}))
        entry::InsertRow(QStringLiteral("FKATEGORIA"), {"fkatind", "fkleir"}, {"fkatind", "fkleir"},
                         {fkatind, fkleir});
    Close();
}

void TForm5::FormClose() { Form1->ShowViewAfterEntry(this); }
