#include "ConnectionSettings.h"

#include "rtl/Exception.h"
#include "rtl/FileReading.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <QStringList>
#include <optional>
#include <vector>

namespace {

QString cannotRead(const QString& path)
{
    return QStringLiteral("A(z) „%1” beállításfájl nem olvasható: ").arg(path);
}

// The decoder reads no half code unit at the end as an error.
qsizetype codeUnitBytes(QStringConverter::Encoding encoding)
{
    switch (encoding) {
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return 4;
    default:
        return 1;
    }
}

// The settings file's text: UTF-8, with or without its byte-order mark, or UTF-16 or UTF-32 with
// theirs (Windows' Notepad saves "Unicode" so). Other bytes would be read as other characters, a
// server's name or a password among them, so they are refused, naming the file and the line.
QString settingsText(const QByteArray& bytes, const QString& path)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    const QStringConverter::Encoding encoding = marked.value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    // A NUL is no text: UTF-16 without its mark reads so as UTF-8.
    if (!decoder.hasError() && bytes.size() % codeUnitBytes(encoding) == 0 && text.isValidUtf16() &&
        !text.contains(QChar(0)))
        return text;
    const QString save = QStringLiteral(" Mentse el a fájlt UTF-8 kódolással.");
    if (!marked) {
        const QStringList lines = rtl::SplitLines(QString::fromUtf8(bytes));
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(QChar::ReplacementCharacter) || lines[i].contains(QChar(0)))
                throw rtl::Exception(cannotRead(path) +
                                     QStringLiteral("a(z) %1. sora nem UTF-8 kódolású szöveg.").arg(i + 1) +
                                     save);
    }
    throw rtl::Exception(cannotRead(path) + QStringLiteral("nem UTF-8, UTF-16 vagy UTF-32 kódolású szöveg.") +
                         save);
}

// The settings file's values as written. QSettings would read an unquoted "a,b" as a list and
// end a value at ';', so a password holding either would silently fail. A file that cannot be
// read, or a line that is none of the kinds below, is an error naming the file: read past, it
// would leave a setting at its default, another database's name among them.
class SettingsFile {
public:
    explicit SettingsFile(const QString& name)
    {
        const QFileInfo info(name);
        if (!info.exists() && !info.isSymLink())
            return;
        const QString path = rtl::ExpandFileName(name);
        const QStringList lines =
            rtl::SplitLines(settingsText(rtl::ReadWholeFile(path, rtl::TStrings::MaxFileBytes), path));
        QString section;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const QStringView head = QStringView(line).trimmed();
            if (head.isEmpty() || head.startsWith(u';') || head.startsWith(u'#'))
                continue;
            const qsizetype close = head.indexOf(u']');
            const qsizetype eq = line.indexOf(u'=');
            if (head.startsWith(u'[') && close > 0) {
                section = head.mid(1, close - 1).trimmed().toString();
            } else if (!head.startsWith(u'[') && eq > 0 && !QStringView(line).left(eq).trimmed().isEmpty()) {
                entries_.push_back({section, line.left(eq).trimmed(), line.mid(eq + 1)});
            } else {
                // The line itself is not shown: it may hold a password.
                throw rtl::Exception(QStringLiteral("A(z) „%1” beállításfájl %2. sora nem értelmezhető. Egy "
                                                    "sor lehet üres, megjegyzés (az elején „;” vagy „#”), "
                                                    "szakasz („[Database]”) vagy beállítás („Name=…”).")
                                         .arg(path)
                                         .arg(i + 1));
            }
        }
    }

    // The first value of the key in the section; names match without regard to case.
    std::optional<QString> value(QStringView section, QStringView key) const
    {
        for (const Entry& e : entries_)
            if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
                e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
        return std::nullopt;
    }

private:
    struct Entry {
        QString section, key, value;
    };
    std::vector<Entry> entries_;
};

// A date or time format as the server sees its text: fields (runs of one pattern letter) and the
// separators between them, each separator blanks and at most one punctuation mark.
struct FormatShape {
    QString letters;    // one letter a field, in order: "yMd", "Hms"
    QList<int> counts;  // how many times each field's letter is written
    QList<QChar> marks; // each separator's punctuation mark, a blank when it has none
};

// Nothing when the format holds anything but `letters` and such separators, or when two fields
// touch or a separator leads or trails (the server refuses a date alone that ends in a dot).
std::optional<FormatShape> shapeOf(const QString& format, QStringView letters, QStringView punctuation)
{
    FormatShape shape;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar letter = format[i];
        if (!letters.contains(letter))
            return std::nullopt;
        const qsizetype start = i;
        while (i < format.size() && format[i] == letter)
            ++i;
        shape.letters += letter;
        shape.counts << int(i - start);
        if (i == format.size())
            break;
        QChar mark = u' ';
        const qsizetype separatorStart = i;
        for (; i < format.size() && !letters.contains(format[i]); ++i) {
            if (format[i] == u' ')
                continue;
            if (mark != u' ' || !punctuation.contains(format[i]))
                return std::nullopt;
            mark = format[i];
        }
        if (i == separatorStart || i == format.size())
            return std::nullopt;
        shape.marks << mark;
    }
    return shape;
}

// Firebird reads a date that starts with a four-digit year with any of these separators,
// day.month.year with dots and month/day/year with slashes; any other order it misreads or
// refuses.
bool serverReadsDate(const QString& format)
{
    const std::optional<FormatShape> s = shapeOf(format, u"yMd", u".-/");
    if (!s || s->letters.size() != 3)
        return false;
    for (int k = 0; k < 3; ++k)
        if (s->letters[k] == u'y' ? s->counts[k] != 4 : s->counts[k] > 2)
            return false;
    const auto separatedBy = [&](QChar mark) { return s->marks[0] == mark && s->marks[1] == mark; };
    return s->letters == u"yMd" || (s->letters == u"dMy" && separatedBy(u'.')) ||
           (s->letters == u"Mdy" && separatedBy(u'/'));
}

// Hours, minutes and optionally seconds, in that order.
bool serverReadsTime(const QString& format)
{
    const std::optional<FormatShape> s = shapeOf(format, u"Hhms", u":.");
    if (!s)
        return false;
    const QString fields = QString(s->letters).replace(u'h', u'H');
    if (fields != u"Hm" && fields != u"Hms")
        return false;
    for (int count : s->counts)
        if (count > 2)
            return false;
    return true;
}

} // namespace

ConnectionSettings ConnectionSettings::Load(const QString& iniFile)
{
    ConnectionSettings s;
    const SettingsFile ini(iniFile);
    s.databaseName = ini.value(u"Database", u"Name").value_or(s.databaseName);
    s.userName = ini.value(u"Database", u"User").value_or(s.userName);
    s.password = ini.value(u"Database", u"Password").value_or(QString());
    if (const std::optional<QString> timeout = ini.value(u"Database", u"ServerTimeout")) {
        bool number = false;
        const int seconds = timeout->trimmed().toInt(&number);
        if (number && seconds >= 1 && seconds <= 3600)
            s.serverTimeout = seconds;
        else
            s.refused << QStringLiteral(
                             "A quendra.ini [Database] részének ServerTimeout beállítása nem használható: "
                             "„%1”. Egész számot vár 1 és 3600 között (másodperc). Helyette az "
                             "alapértelmezett %2 érvényes.")
                             .arg(*timeout)
                             .arg(s.serverTimeout);
    }
    if (qEnvironmentVariableIsSet("ISC_USER"))
        s.userName = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        s.password = qEnvironmentVariable("ISC_PASSWORD");
    return s;
}

void LoadRegionalSettings(const QString& iniFile)
{
    const SettingsFile ini(iniFile);
    rtl::TFormatSettings& fs = rtl::FormatSettings();
    const rtl::TFormatSettings defaults;
    QStringList refused;
    const auto takeFormat = [&](QStringView key, QString& setting, const QString& fallback,
                                bool (*serverReads)(const QString&), const QString& rule) {
        const std::optional<QString> format = ini.value(u"Regional", key);
        if (!format)
            return;
        if (serverReads(*format)) {
            setting = *format;
            return;
        }
        setting = fallback;
        refused << QStringLiteral("A quendra.ini [Regional] részének %1 beállítása nem használható: „%2”. %3 "
                                  "Helyette az alapértelmezett %4 érvényes.")
                       .arg(key, *format, rule, fallback);
    };
    takeFormat(
        u"ShortDateFormat", fs.ShortDateFormat, defaults.ShortDateFormat, serverReadsDate,
        QStringLiteral("A dátum formátuma az év (yyyy), a hónap (M vagy MM) és a nap (d vagy dd) betűiből "
                       "áll: év, hó, nap sorrendben ponttal, kötőjellel, perjellel vagy szóközzel, nap.hó.év "
                       "sorrendben ponttal, hó/nap/év sorrendben perjellel elválasztva."));
    takeFormat(
        u"LongTimeFormat", fs.LongTimeFormat, defaults.LongTimeFormat, serverReadsTime,
        QStringLiteral("Az idő formátuma az óra (H vagy HH), a perc (m vagy mm) és a másodperc (s vagy ss, "
                       "elhagyható) betűiből áll, ebben a sorrendben, kettősponttal, ponttal vagy szóközzel "
                       "elválasztva."));
    const std::optional<QString> separator = ini.value(u"Regional", u"DecimalSeparator");
    if (separator && separator->size() == 1)
        fs.DecimalSeparator = separator->front();
    if (!refused.isEmpty())
        throw rtl::Exception(refused.join(u'\n'));
}
