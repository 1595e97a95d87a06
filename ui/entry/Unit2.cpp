#include "Unit2.h"

#include "EntryCommon.h"
#include "Unit1.h"
#include "Unit3.h"

using namespace forms;

TForm2* Form2 = nullptr;

TForm2::TForm2()
{
    SetCaption(QStringLiteral("Új film felvétele az adatbázisba"));
    SetBorderStyle(bsDialog);
    SetClientSize(523, 294);
    SetPosition(201, 138);
    QWidget* c = Client();
    Label1 = entry::Label(c, QStringLiteral(" Új film felétele"), 0, 8, 109, 20, 16);
    Label4 = entry::Label(c, QStringLiteral("Filmindex:"), 144, 64, 60, 16, 13);
    Edit1 = entry::Edit(c, 208, 64, 233, 0);
    Label2 = entry::Label(c, QStringLiteral("Filmcím:"), 152, 96, 49, 16, 13);
    Edit2 = entry::Edit(c, 208, 96, 233, 1);
    Label3 = entry::Label(c, QStringLiteral("Megjelenési év:"), 104, 128, 95, 16, 13);
    Edit3 = entry::Edit(c, 208, 128, 233, 3);
    Label5 = entry::Label(c, QStringLiteral("Filmktegória:"), 120, 160, 77, 16, 13);
    DBText1 = new TDBText(c);
    DBText1->SetBounds(208, 160, 225, 25);
    DBText1->SetFontHeight(13);
    DBText1->SetDataSource(DataModule3->DataSource1);
    DBNavigator1 = new TDBNavigator(c);
    DBNavigator1->SetBounds(128, 192, 252, 18);
    DBNavigator1->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    DBNavigator1->SetTabOrder(4);
    DBNavigator1->SetDataSource(DataModule3->DataSource1);
    // Outside the client area: the user never sees the index, the insert reads it.
    DBText2 = new TDBText(c);
    DBText2->SetBounds(624, 184, 65, 33);
    DBText2->SetDataSource(DataModule3->DataSource1);
    Button1 = entry::Button(c, QStringLiteral("Felvesz"), 416, 232, 81, 25, 2, [this] { Button1Click(); });
}

void TForm2::FormShow()
{
    refusedCategory_.clear();
    DataModule3->IBQuery1->Close();
    DataModule3->IBQuery1->SQL()->LoadFromFile(QStringLiteral("sql-select\\fkategoria.sql"));
    DataModule3->IBQuery1->Open();
    DBText1->SetDataField(QStringLiteral("fkleir"));
    DBText2->SetDataField(QStringLiteral("fkatind"));
}

void TForm2::Button1Click()
{
    const QString find = Edit1->Text(), fcim = Edit2->Text(), fev = Edit3->Text();
    const QString fkatind = DBText2->DataField().isEmpty() ? refusedCategory_ : DBText2->Caption();
    if (entry::AllFilled({find, fcim, fev, fkatind})) {
        // Once the insert has run the shared query has no columns for the labels to show.
        DBText2->SetDataField({});
        DBText1->SetDataField({});
        refusedCategory_ = fkatind; // kept only if the insert throws
        entry::InsertRow(QStringLiteral("FILMEK"), {}, {"find", "fcim", "fev", "fkatind"}, {find, fcim, fev, fkatind});
        refusedCategory_.clear();
    }
    Close();
}

void TForm2::FormClose()
{
    refusedCategory_.clear();
    DBText2->SetDataField({});
    DBText1->SetDataField({});
    Form1->Button1->Click();
}
