/*
 * Collects a new film's data, with its category picked by moving through a query result instead of
 * typing. FormShow loads the categories into the shared query and binds two labels to it, one
 * visible and one holding the index. The insert reuses that same query, so the labels are unbound
 * first and the chosen index is remembered in case the insert fails.
 */
#include "Unit2.h"

#include "EntryCommon.h"
#include "Unit1.h"
#include "Unit3.h"
#include "dbctrls/DBCtrls.h"

using namespace forms;
using namespace dbctrls;

TForm2* Form2 = nullptr;

TForm2::TForm2()
{
    SetCaption(QStringLiteral("Új film felvétele az adatbázisba"));
    SetBorderStyle(bsDialog);
    SetClientSize(523, 294);
    SetPosition(201, 138);
    QWidget* c = Client();
    Label1 = NewLabel(c, QStringLiteral(" Új film felétele"), {0, 8, 109, 20}, 16);
    Label4 = NewLabel(c, QStringLiteral("Filmindex:"), {144, 64, 60, 16}, 13);
    Edit1 = NewControl<TEdit>(c, {208, 64, 233, 21}, 0);
    Label2 = NewLabel(c, QStringLiteral("Filmcím:"), {152, 96, 49, 16}, 13);
    Edit2 = NewControl<TEdit>(c, {208, 96, 233, 21}, 1);
    Label3 = NewLabel(c, QStringLiteral("Megjelenési év:"), {104, 128, 95, 16}, 13);
    Edit3 = NewControl<TEdit>(c, {208, 128, 233, 21}, 3);
    Label5 = NewLabel(c, QStringLiteral("Filmktegória:"), {120, 160, 77, 16}, 13);
    DBText1 = NewDataControl<TDBText>(c, DataModule3->DataSource1, {208, 160, 225, 25});
    DBText1->SetFontHeight(13);
    DBNavigator1 = NewDataControl<TDBNavigator>(c, DataModule3->DataSource1, {128, 192, 252, 18}, 4);
    // Only the moving buttons are kept, since the navigator serves to choose a category.
    DBNavigator1->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    // Outside the client area: the user never sees the index, the insert reads it.
    DBText2 = NewDataControl<TDBText>(c, DataModule3->DataSource1, {624, 184, 65, 33});
    Button1 = NewButton(c, QStringLiteral("Felvesz"), {416, 232, 81, 25}, 2, [this] { Button1Click(); });
}

void TForm2::FormShow()
{
    // A category remembered from an earlier failed insert must not carry over to a new showing.
    refusedCategory_.clear();
    DataModule3->IBQuery1->Close();
    DataModule3->IBQuery1->SQL()->LoadFromFile(QStringLiteral("sql-select\\fkategoria.sql"));
    DataModule3->IBQuery1->Open();
    // Bound only after the query is open, when its result has the columns fkleir and fkatind.
    DBText1->SetDataField(QStringLiteral("fkleir"));
    DBText2->SetDataField(QStringLiteral("fkatind"));
}

void TForm2::Button1Click()
{
    const QString find = Edit1->Text(), fcim = Edit2->Text(), fev = Edit3->Text();
    // An empty data field means an earlier click already unbound the label. If category 3 was
    // chosen and the insert threw, the next click finds no field and takes "3" from
    // refusedCategory_.
    const QString fkatind = DBText2->DataField().isEmpty() ? refusedCategory_ : DBText2->Caption();
    if (entry::AllFilled({find, fcim, fev, fkatind})) {
        // Once the insert has run the shared query has no columns for the labels to show.
        DBText2->SetDataField({});
        DBText1->SetDataField({});
        refusedCategory_ = fkatind; // kept only if the insert throws
        // No columns are named, so the four values must follow the column order of FILMEK itself.
        entry::InsertRow(QStringLiteral("FILMEK"), {}, {"find", "fcim", "fev", "fkatind"},
                         {find, fcim, fev, fkatind});
        refusedCategory_.clear();
    }
    Close();
}

void TForm2::FormClose()
{
    // The labels let go of the category columns before the main window takes over.
    refusedCategory_.clear();
    DBText2->SetDataField({});
    DBText1->SetDataField({});
    Form1->ShowViewAfterEntry(this);
}
