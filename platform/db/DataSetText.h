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
// separator and date-time text), a title line, each line ended by CR LF. Fetching the rest of the
// rows and writing them is long work; given up (rtl::EAbort), nothing is written and a file of that
// name stays as it was. The current row does not move.
void SaveAsCsv(TDataSet& ds, const QString& fileName);

} // namespace db
