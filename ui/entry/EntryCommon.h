#pragma once
// What the entry windows share: building their controls from the layout tables, the test for
// empty values, and the insert through the data module's shared query.

#include "forms/Forms.h"

#include <QStringList>
#include <initializer_list>

namespace entry {

forms::TLabel* Label(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                     int fontHeight);
forms::TEdit* Edit(QWidget* parent, int left, int top, int width, int tabOrder);
forms::TButton* Button(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                       int tabOrder, std::function<void()> onClick);

// Empty means a text of length zero; blanks are a value.
bool AllFilled(std::initializer_list<QString> values);

// One INSERT into `table` through the shared query: the columns named (or, with `columns` empty,
// the table's columns in order, parameters named after `names`), every value a bound parameter.
void InsertRow(const QString& table, const QStringList& columns, const QStringList& names, const QStringList& values);

} // namespace entry
