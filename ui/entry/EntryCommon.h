#pragma once
// What the entry windows share: the test for empty values, and the insert through the data
// module's shared query.

#include <QStringList>
#include <initializer_list>

namespace entry {

// Empty means a text of length zero; blanks are a value.
bool AllFilled(std::initializer_list<QString> values);

// One INSERT into `table` through the shared query: the columns named (or, with `columns` empty,
// the table's columns in order, parameters named after `names`), every value a bound parameter.
void InsertRow(const QString& table, const QStringList& columns, const QStringList& names,
               const QStringList& values);

} // namespace entry
