/*
 * Lays out the rentals editor over the table KOLCSONZES, where one data source feeds the grid and
 * the navigator. FormCreate must have opened the table before FormShow, which only restores it
 * after a lost connection.
 */
#include "Unit13.h"

using namespace forms;

TForm13* Form13 = nullptr;

TForm13::TForm13()
    : table1_(editors::Table(QStringLiteral("IBTable1"), QStringLiteral("KOLCSONZES"))),
      source1_(std::make_unique<db::TDataSource>(table1_.get()))
{
    // Aliases for use by other code; the unique_ptr members keep ownership and free both objects
    // with the window.
    IBTable1 = table1_.get();
    DataSource1 = source1_.get();

    SetCaption(QStringLiteral("Kölcsönzés adatainak módosítása"));
    SetBorderStyle(bsDialog);
    SetClientSize(688, 374);
    SetPosition(192, 107);
    QWidget* c = Client();
    Label1 = editors::Title(c, QStringLiteral("Kölcsönzés adatainak módosítása"), 24, 8, 252, 20);
    DBGrid1 = editors::Grid(c, DataSource1, 16, 72, 649, 217, 0);
    DBNavigator1 = editors::Navigator(c, DataSource1, 184, 304, 290, 33, 1);
}

void TForm13::FormCreate() { IBTable1->SetActive(true); }

void TForm13::FormShow() { editors::ReopenLostTables({IBTable1}); }
