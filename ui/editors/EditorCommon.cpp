/*
 * Supplies the parts an editor window is assembled from: a table tied to the data module's
 * connection and transaction, and a title, grid and navigator placed by given bounds. A window
 * makes its table first, wraps it in a data source, then passes that one source to both grid and
 * navigator so they work on the same rows.
 */
#include "EditorCommon.h"

#include "Unit3.h"

namespace editors {

// DataModule3 is dereferenced here, so it must exist before an editor window is constructed. The
// table is returned closed; the windows activate it in FormCreate.
std::unique_ptr<db::TIBTable> Table(const QString& componentName, const QString& tableName)
{
    auto table = std::make_unique<db::TIBTable>(componentName);
    table->SetDatabase(DataModule3->IBDatabase1);
    table->SetTransaction(DataModule3->IBTransaction1);
    table->SetTableName(tableName);
    table->BufferChunks = 1000;
    return table;
}

void ReopenLostTables(std::initializer_list<db::TIBTable*> tables)
{
    // The pointers are not checked, so the list may not hold null.
    for (db::TIBTable* t : tables)
        t->ReopenAfterLostConnection();
}

forms::TLabel* Title(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* label = new forms::TLabel(parent);
    label->SetBounds(left, top, width, height);
    label->SetFontHeight(16);
    // The caption fits its text from its left edge, so a wider fallback font cuts nothing.
    label->SetAutoSize(true);
    label->SetCaption(caption);
    return label;
}

forms::TDBGrid* Grid(QWidget* parent, db::TDataSource* source, int left, int top, int width, int height,
                     int tabOrder)
{
    auto* grid = new forms::TDBGrid(parent);
    grid->SetBounds(left, top, width, height);
    grid->SetTabOrder(tabOrder);
    grid->SetDataSource(source);
    return grid;
}

forms::TDBNavigator* Navigator(QWidget* parent, db::TDataSource* source, int left, int top, int width,
                               int height, int tabOrder)
{
    auto* navigator = new forms::TDBNavigator(parent);
    navigator->SetBounds(left, top, width, height);
    navigator->SetTabOrder(tabOrder);
    navigator->SetDataSource(source);
    return navigator;
}

} // namespace editors
