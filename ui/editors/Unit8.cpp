/*
 * Puts two separate table editors in one window: each table has its own data source, grid and
 * navigator, so moving in one leaves the other alone. FormCreate opens both tables and FormShow
 * reads both again.
 */
#include "Unit8.h"
#include "dbctrls/DBCtrls.h"

using namespace forms;
using namespace dbctrls;

TForm8* Form8 = nullptr;

TForm8::TForm8()
    : table1_(editors::Table(QStringLiteral("IBTable1"), QStringLiteral("FILMEK"))),
      table2_(editors::Table(QStringLiteral("IBTable2"), QStringLiteral("FKATEGORIA"))),
      source1_(std::make_unique<db::TDataSource>(table1_.get())),
      source2_(std::make_unique<db::TDataSource>(table2_.get()))
{
    IBTable1 = table1_.get();
    IBTable2 = table2_.get();
    DataSource1 = source1_.get();
    DataSource2 = source2_.get();

    SetCaption(QStringLiteral("Filmek és kategóriák módosítása"));
    SetBorderStyle(bsDialog);
    SetClientSize(682, 418);
    SetPosition(242, 114);
    QWidget* c = Client();
    Label1 = NewLabel(c, QStringLiteral("Filmek és film kategóriák módosítása"), {16, 16, 272, 20}, 16);
    // Tab order differs from creation order: upper navigator 0, upper grid 1, lower grid 2, lower
    // navigator 3.
    DBGrid1 = NewDataControl<TDBGrid>(c, DataSource1, {8, 56, 657, 145}, 1);
    DBNavigator1 = NewDataControl<TDBNavigator>(c, DataSource1, {8, 208, 210, 25}, 0);
    DBNavigator2 = NewDataControl<TDBNavigator>(c, DataSource2, {464, 224, 200, 25}, 3);
    DBGrid2 = NewDataControl<TDBGrid>(c, DataSource2, {8, 256, 657, 145}, 2);
}

void TForm8::FormCreate()
{
    IBTable1->SetActive(true);
    IBTable2->SetActive(true);
}

// RowToShow can name either table; the other one stays at its own current row.
void TForm8::FormShow() { editors::ReadTablesAgain({IBTable1, IBTable2}, RowToShow); }
