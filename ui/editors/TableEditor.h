#pragma once
// The table editor windows: tables of the data module's connection and transaction in editable
// grids with navigators. TTableEditor is the window of one table (its title, the grid and the
// navigator under it), its size, place and table given by a TableEditorLayout; the customers,
// price categories and rentals editors are instances of it.

#include "db/DB.h"
#include "db/IBTable.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBNavigator.h"
#include "forms/Forms.h"

#include <initializer_list>
#include <memory>

namespace editors {

// A table component on IBDatabase1 and IBTransaction1 of the data module, closed.
std::unique_ptr<db::TIBTable> Table(const QString& componentName, const QString& tableName);

// The row that the next showing of an editor makes current, by its key, and the table it is in:
// "Módosítás" opens the editor at the row current in the main window. Used once.
struct ShownRow {
    db::TIBTable* table = nullptr;
    QString key;
};

// The tables read again as the window is shown, so that it lists them as they are now: each at
// the row that was current (the row to show, in its table), with a row being edited or inserted
// kept as typed and current. A table that a lost connection closed opens again; one that could
// not be opened at start-up stays closed.
void ReadTablesAgain(std::initializer_list<db::TIBTable*> tables, ShownRow& row);

struct TableEditorLayout {
    QString caption; // the window's, repeated by its title
    int clientWidth;
    int clientHeight;
    int left;
    int top;
    QString tableName;
    forms::TBounds title;
    forms::TBounds grid;      // tab order 0
    forms::TBounds navigator; // tab order 1
};

class TTableEditor : public forms::TForm {
    Q_OBJECT
public:
    forms::TLabel* Label1;
    dbctrls::TDBGrid* DBGrid1;
    dbctrls::TDBNavigator* DBNavigator1;
    db::TIBTable* IBTable1;
    db::TDataSource* DataSource1;
    ShownRow RowToShow;

    // Opens the table, once, as the program creates the window.
    void FormCreate() override;
    void FormShow() override;

protected:
    explicit TTableEditor(const TableEditorLayout& layout);

private:
    // Declared before the data source, so the source lets go of its controls first.
    std::unique_ptr<db::TIBTable> table1_;
    std::unique_ptr<db::TDataSource> source1_;
};

} // namespace editors
