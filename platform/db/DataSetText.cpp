#include "DataSetText.h"

#include "rtl/Busy.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

#include <QSaveFile>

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

[[noreturn]] void cannotWrite(const QSaveFile& file)
{
    throw rtl::EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

} // namespace

void SaveAsCsv(TDataSet& ds, const QString& fileName)
{
    constexpr QChar kDelimiter = QLatin1Char(';');
    constexpr QLatin1String kLineEnd("\r\n");
    constexpr int kRowsPerWrite = 1000;
    QuietControls quiet(ds);
    rtl::LongWork work;
    ds.FetchAll();
    // Written aside and put in place only when complete: a failed or given-up export leaves no
    // half-written file, nor a changed one.
    QSaveFile file(rtl::ExpandFileName(fileName));
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(file);
    QString chunk = QChar(0xFEFF) + rtl::DelimitedText(FieldNames(ds), kDelimiter) + kLineEnd;
    const auto flush = [&] {
        if (file.write(chunk.toUtf8()) < 0)
            cannotWrite(file);
        chunk.clear();
    };
    const int rows = ds.RecordCount();
    for (int row = 0; row < rows; ++row) {
        chunk += rtl::DelimitedText(RowTexts(ds, row), kDelimiter) + kLineEnd;
        if (!work.Going(row))
            throw rtl::EAbort();
        if (row % kRowsPerWrite == kRowsPerWrite - 1)
            flush();
    }
    flush();
    if (!file.commit())
        cannotWrite(file);
}

} // namespace db
