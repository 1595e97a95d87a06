/*
 * Builds a one-table editor window from a layout record and refreshes it on showing. The
 * constructor ties table, data source, grid and navigator together, FormCreate opens the table,
 * and FormShow reads it again, going to the row left in RowToShow if one was requested.
 */
#include "TableEditor.h"

#include "Unit3.h"
#include "dbctrls/DBCtrls.h"

#include <utility>

using namespace forms;
using namespace dbctrls;

namespace editors {

std::unique_ptr<db::TIBTable> Table(const QString& componentName, const QString& tableName)
{
    auto table = std::make_unique<db::TIBTable>(componentName);
    table->SetDatabase(DataModule3->IBDatabase1);
    table->SetTransaction(DataModule3->IBTransaction1);
    table->SetTableName(tableName);
    table->BufferChunks = 1000;
    return table;
}

void ReadTablesAgain(std::initializer_list<db::TIBTable*> tables, ShownRow& row)
{
    // The request is taken and cleared before a table is read, so it cannot steer a later showing,
    // even if a read throws.
    const ShownRow shown = std::exchange(row, {});
    for (db::TIBTable* t : tables) {
        // With tables {A, B} and a request for B, A gets ReadAgain and B gets ReadAgainAt with the
        // key. Without a request shown.table is null and matches neither.
        if (t == shown.table)
            t->ReadAgainAt(shown.key);
        else
            t->ReadAgain();
    }
}

TTableEditor::TTableEditor(const TableEditorLayout& layout)
    : table1_(Table(QStringLiteral("IBTable1"), layout.tableName)),
      source1_(std::make_unique<db::TDataSource>(table1_.get()))
{
    // Plain aliases of what the unique_ptrs own; never delete through them.
    IBTable1 = table1_.get();
    DataSource1 = source1_.get();

    SetCaption(layout.caption);
    SetBorderStyle(bsDialog);
    SetClientSize(layout.clientWidth, layout.clientHeight);
    SetPosition(layout.left, layout.top);
    QWidget* c = Client();
    Label1 = NewLabel(c, layout.caption, layout.title, 16);
    DBGrid1 = NewDataControl<TDBGrid>(c, DataSource1, layout.grid, 0);
    DBNavigator1 = NewDataControl<TDBNavigator>(c, DataSource1, layout.navigator, 1);
}

void TTableEditor::FormCreate() { IBTable1->SetActive(true); }

void TTableEditor::FormShow() { ReadTablesAgain({IBTable1}, RowToShow); }

} // namespace editors
