/*
 * Holds lines of text, converts between lists and single strings, and reads files whole or up to a
 * limit. Add, Clear and Assign call OnChanging before they touch the lines, so the hook still sees
 * the old content. LoadFromFile joins the parts: read, decode, split, assign.
 */
#include "Classes.h"

#include "Exception.h"
#include "SysUtils.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace rtl {

void TStrings::changing()
{
    if (OnChanging)
        OnChanging();
}

void TStrings::Add(const QString& line)
{
    changing();
    lines_.append(line);
}

void TStrings::Clear()
{
    changing();
    lines_.clear();
}

void TStrings::Assign(const QStringList& lines)
{
    changing();
    lines_ = lines;
}

// The last line gets its line end too: "a" and "b" give "a\r\nb\r\n", which SplitLines turns back
// into the same two lines.
QString TStrings::Text() const
{
    QString text;
    for (const QString& line : lines_) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one line end, while a lone CR or LF also ends a line: "a\r\n\nb"
            // gives "a", "" and "b".
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // Text that closes with a line end adds no empty line after it.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString DelimitedValue(const QString& value, QChar delimiter, bool quote)
{
    if (!quote && !value.contains(delimiter) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DelimitedText(const QStringList& values, QChar delimiter)
{
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += delimiter;
        text += DelimitedValue(values[i], delimiter);
    }
    return text;
}

namespace {

// Opens the file for reading, or raises EFOpenError with the system's reason.
void openForReading(QFile& file)
{
    if (file.open(QIODevice::ReadOnly))
        return;
    // QFile keeps no errno; open(2) again for the system's own wording of the reason.
    const QByteArray native = QFile::encodeName(file.fileName());
    // If this stays 0, or the second open succeeds, the message falls back on QFile's own error
    // text.
    errno = 0;
    FILE* f = std::fopen(native.constData(), "rb");
    const int err = f ? 0 : errno;
    if (f)
        std::fclose(f);
    const QString reason = err ? QString::fromLocal8Bit(std::strerror(err)) : file.errorString();
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), reason));
}

} // namespace

QByteArray ReadFileBytes(const QString& fileName, qint64 maxBytes)
{
    QFile file(ExpandFileName(fileName));
    openForReading(file);
    // A longer file is cut at maxBytes without an error; a negative maxBytes reads it all.
    return maxBytes < 0 ? file.readAll() : file.read(maxBytes);
}

QByteArray ReadWholeFile(const QString& fileName, qint64 limit)
{
    QFile file(ExpandFileName(fileName));
    openForReading(file);
    // The size a file reports first; a device reports none, so what is read is checked too.
    qint64 size = file.size();
    QByteArray bytes;
    if (size <= limit) {
        // The one byte extra reveals an overrun: with a limit of 100, a device that reports size 0
        // but holds more yields 101 bytes and is refused.
        bytes = file.read(limit + 1);
        size = bytes.size();
    }
    if (size > limit) {
        // Empty bytes mean the reported size alone was too large, so the exact length is known.
        const QString length = bytes.isEmpty() ? QStringLiteral("%1 bytes long").arg(size)
                                               : QStringLiteral("longer than %1 bytes").arg(limit);
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". The file is %2; at most %3 bytes are read")
                              .arg(file.fileName(), length)
                              .arg(limit));
    }
    return bytes;
}

void TStrings::LoadFromFile(const QString& fileName)
{
    // Reading comes before Assign, so a file that fails to open or is too large leaves the old
    // lines in place.
    Assign(SplitLines(QString::fromLocal8Bit(ReadWholeFile(fileName, MaxFileBytes))));
}

} // namespace rtl
