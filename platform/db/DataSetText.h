#pragma once
// A data set's rows as text for other programs: the field names as titles, then each row's field
// texts, as the grid lists them.

#include "DB.h"

#include <QStringList>
#include <vector>

namespace db {

// The title line and the lines of the held `rows`, values joined by `delimiter` (rtl::DelimitedText),
// each line ended by `lineEnd`.
QString RowsText(const TDataSet& ds, const std::vector<int>& rows, QChar delimiter, QStringView lineEnd);

// Every row of the data set as a CSV file that a spreadsheet reads under the regional settings:
// UTF-8 with a byte-order mark, ';' between the values, field texts (so the regional decimal
// separator and date-time text), a title line, each line ended by CR LF. A text that a spreadsheet
// would run as a formula (one that begins with =, +, -, @, a tab or a carriage return) is written
// as text: in quotes, an apostrophe before it; numbers are written as they are. Fetching the rest of
// the rows and writing them is long work; given up (rtl::EAbort), nothing is written. The file is
// written whole or not at all (rtl::WriteFileWhole): a file of that name stays as it was unless the
// new one is complete. The current row does not move.
void SaveAsCsv(TDataSet& ds, const QString& fileName);

} // namespace db
