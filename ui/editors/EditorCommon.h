#pragma once
// What the table editor windows share: their table components on the data module's connection and
// transaction, and their title, grids and navigators built from the layout tables.

#include "db/DB.h"
#include "db/IBTable.h"
#include "forms/DBGrid.h"
#include "forms/DBNavigator.h"
#include "forms/Forms.h"

#include <initializer_list>
#include <memory>

namespace editors {

// A table component on IBDatabase1 and IBTransaction1 of the data module, closed.
std::unique_ptr<db::TIBTable> Table(const QString& componentName, const QString& tableName);

// The tables that a lost connection closed, read again (the window is being shown); a table that
// could not be opened at start-up stays closed.
void ReopenLostTables(std::initializer_list<db::TIBTable*> tables);

forms::TLabel* Title(QWidget* parent, const QString& caption, int left, int top, int width, int height);
forms::TDBGrid* Grid(QWidget* parent, db::TDataSource* source, int left, int top, int width, int height,
                     int tabOrder);
forms::TDBNavigator* Navigator(QWidget* parent, db::TDataSource* source, int left, int top, int width,
                               int height, int tabOrder);

} // namespace editors
