/*
 * Lays out the price categories editor over the table PENZUGY, its grid and navigator sharing one
 * data source. FormCreate opens the table, and later showings reopen it only if a lost connection
 * closed it.
 */
#include "Unit12.h"

using namespace forms;

TForm12* Form12 = nullptr;

TForm12::TForm12()
    : table1_(editors::Table(QStringLiteral("IBTable1"), QStringLiteral("PENZUGY"))),
      source1_(std::make_unique<db::TDataSource>(table1_.get()))
{
    // The public pointers do not own anything; they are set first because the grid and the
    // navigator below are given DataSource1.
    IBTable1 = table1_.get();
    DataSource1 = source1_.get();

    SetCaption(QStringLiteral("Az árkategóriák módosítása"));
    SetBorderStyle(bsDialog);
    SetClientSize(447, 351);
    SetPosition(234, 165);
    QWidget* c = Client();
    Label1 = editors::Title(c, QStringLiteral("Az árkategóriák módosítása"), 24, 8, 205, 20);
    DBGrid1 = editors::Grid(c, DataSource1, 32, 72, 385, 217, 0);
    DBNavigator1 = editors::Navigator(c, DataSource1, 80, 304, 270, 25, 1);
}

void TForm12::FormCreate() { IBTable1->SetActive(true); }

void TForm12::FormShow() { editors::ReopenLostTables({IBTable1}); }
