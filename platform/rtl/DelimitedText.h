#pragma once
// Values joined into one line for a spreadsheet (CSV).

#include <QString>
#include <QStringList>

namespace rtl {

// Values joined by `delimiter` as a spreadsheet reads them: a value holding the delimiter, a double
// quote or a line end is put in double quotes, its quotes doubled.
QString DelimitedText(const QStringList& values, QChar delimiter);
// One value as DelimitedText writes it; `quote` puts it in double quotes whatever it holds.
QString DelimitedValue(const QString& value, QChar delimiter, bool quote = false);

} // namespace rtl
