/*
 * Keeps text lines and converts between them and a single text. Each change calls changing()
 * first, so the owner is told while the old lines are still in place.
 */
#include "StringList.h"

#include "FileReading.h"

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
            // CR LF is one ending: "a\r\nb" gives "a" and "b", with no empty line between.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void TStrings::LoadFromFile(const QString& fileName)
{
    // The file is read before Assign runs, so a failed read does not even call OnChanging.
    Assign(SplitLines(QString::fromLocal8Bit(ReadWholeFile(fileName, MaxFileBytes))));
}

} // namespace rtl
