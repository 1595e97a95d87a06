/*
 * Lays out the customers editor over the table TAGOK, with the grid and the navigator on one data
 * source. FormCreate opens the table; FormShow only brings it back after a lost connection.
 */
#include "Unit11.h"

using namespace forms;

// Starts null and is not set by the constructor, so it can be used only once the program has
// created the window.
TForm11* Form11 = nullptr;

TForm11::TForm11()
    : table1_(editors::Table(QStringLiteral("IBTable1"), QStringLiteral("TAGOK"))),
      source1_(std::make_unique<db::TDataSource>(table1_.get()))
{
    IBTable1 = table1_.get();
    DataSource1 = source1_.get();

    SetCaption(QStringLiteral("Regisztrált ügyfél adatainak módosítása"));
    SetBorderStyle(bsDialog);
    SetClientSize(610, 367);
    SetPosition(192, 107);
    QWidget* c = Client();
    Label1 = editors::Title(c, QStringLiteral("Regisztrált ügyfél adatainak módosítása"), 32, 8, 294, 20);
    DBGrid1 = editors::Grid(c, DataSource1, 40, 88, 529, 177, 0);
    DBNavigator1 = editors::Navigator(c, DataSource1, 104, 288, 450, 33, 1);
}

void TForm11::FormCreate() { IBTable1->SetActive(true); }

void TForm11::FormShow() { editors::ReopenLostTables({IBTable1}); }
