#include "DataSetText.h"

#include "rtl/Busy.h"
#include "rtl/DelimitedText.h"
#include "rtl/Exception.h"
#include "rtl/FileWriter.h"

namespace db {

namespace {

QStringList FieldNames(const TDataSet& ds)
{
    QStringList names;
    for (int c = 0; c < ds.FieldCount(); ++c)
        names << ds.Fields(c)->FieldName();
    return names;
}

QStringList RowTexts(const TDataSet& ds, int row)
{
    QStringList texts;
    for (int c = 0; c < ds.FieldCount(); ++c)
        texts << ds.CellText(row, c);
    return texts;
}

} // namespace

QString RowsText(const TDataSet& ds, const std::vector<int>& rows, QChar delimiter, QStringView lineEnd)
{
    QString text = rtl::DelimitedText(FieldNames(ds), delimiter);
    text += lineEnd;
    for (int row : rows) {
        text += rtl::DelimitedText(RowTexts(ds, row), delimiter);
        text += lineEnd;
    }
    return text;
}

namespace {

// A text a spreadsheet would run as a formula (or as the start of one) when it begins so.
bool RunsInSpreadsheet(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// One row of the CSV. A value that a spreadsheet would run is kept as text with an apostrophe before
// it, in quotes, as OWASP advises against CSV injection; a number, a minus sign and all, is never
// changed.
QString CsvLine(const TDataSet& ds, int row, QChar delimiter)
{
    QString line;
    for (int c = 0; c < ds.FieldCount(); ++c) {
        if (c > 0)
            line += delimiter;
        const QString text = ds.CellText(row, c);
        if (!IsNumeric(ds.Fields(c)->DataType()) && RunsInSpreadsheet(text))
            line += rtl::DelimitedValue(QLatin1Char('\'') + text, delimiter, true);
        else
            line += rtl::DelimitedValue(text, delimiter);
    }
    return line;
}

} // namespace

void SaveAsCsv(TDataSet& ds, const QString& fileName)
{
    constexpr QChar kDelimiter = QLatin1Char(';');
    constexpr QLatin1String kLineEnd("\r\n");
    constexpr int kRowsPerWrite = 1000;
    QuietControls quiet(ds);
    rtl::WriteFileWhole(fileName, [&](rtl::TCheckedFile& file) {
        rtl::LongWork work;
        ds.FetchAll();
        QString chunk = QChar(0xFEFF) + rtl::DelimitedText(FieldNames(ds), kDelimiter) + kLineEnd;
        // False once the file has failed: the writer reports why, and the rest is not worth making.
        const auto flush = [&] {
            file.write(chunk.toUtf8());
            chunk.clear();
            return !file.Failed();
        };
        const int rows = ds.RecordCount();
        for (int row = 0; row < rows; ++row) {
            chunk += CsvLine(ds, row, kDelimiter) + kLineEnd;
            if (!work.Going(row))
                throw rtl::EAbort();
            if (row % kRowsPerWrite == kRowsPerWrite - 1 && !flush())
                return;
        }
        flush();
    });
}

} // namespace db
