/*
 * Converts between TDateTime numbers, calendar parts and text in the regional formats, with small
 * helpers for numbers and file names. Date-time text goes through compiled(), which keeps both
 * formats as tokens; appendFormatted writes from them, parseFormatted reads them leniently and
 * parseExactly strictly. The settings, the token cache and the fixed clock are shared statics
 * without a lock, so settings must not change while another thread formats or parses.
 */
#include "SysUtils.h"

#include "Exception.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTime>
#include <cmath>
#include <cstdio>
#include <vector>

namespace rtl {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// QDate's Julian day of 1899-12-30, the zero of TDateTime.
const int64_t kEpochJulianDay = QDate(1899, 12, 30).toJulianDay();

// A parsed format: runs of one letter (with their length) and literal text.
struct FormatToken {
    QChar letter; // 0 for a literal
    int count = 0;
    QString literal;
};

// "yyyy.MM.dd" becomes y×4, ".", M×2, ".", d×2. Nothing is refused here; a letter outside the
// known set is simply literal text.
std::vector<FormatToken> tokenize(const QString& format)
{
    std::vector<FormatToken> tokens;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            // A quote left open takes the rest of the format as its literal; i then passes the end
            // and the loop stops.
            const qsizetype stop = end < 0 ? format.size() : end;
            tokens.push_back({QChar(), 0, format.mid(i + 1, stop - i - 1)});
            i = stop + 1;
        } else if (QStringLiteral("yMdHhms").contains(c)) {
            qsizetype j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            tokens.push_back({c, int(j - i), {}});
            i = j;
        } else {
            // Joins the character to a literal just before it, so the ". " in "yyyy. MM" is one
            // token. At the start or after a letter run a new token is needed.
            if (tokens.empty() || !tokens.back().letter.isNull() || tokens.back().count)
                tokens.push_back({QChar(), 0, {}});
            tokens.back().literal += c;
            ++i;
        }
    }
    return tokens;
}

// Formats are parsed once and again only when the regional settings change.
struct CompiledFormats {
    QString date, time;
    std::vector<FormatToken> dateTokens, timeTokens;
};

// The format texts themselves are compared on each call, so callers may edit FormatSettings()
// directly without announcing it. The tokens behind the returned reference are replaced by the
// first call after such an edit.
const CompiledFormats& compiled()
{
    static CompiledFormats cache;
    const TFormatSettings& fs = FormatSettings();
    if (cache.date != fs.ShortDateFormat || cache.dateTokens.empty()) {
        cache.date = fs.ShortDateFormat;
        cache.dateTokens = tokenize(cache.date);
    }
    if (cache.time != fs.LongTimeFormat || cache.timeTokens.empty()) {
        cache.time = fs.LongTimeFormat;
        cache.timeTokens = tokenize(cache.time);
    }
    return cache;
}

// Digits are collected lowest first and appended in reverse: 7 with two digits is stored as '7',
// '0' and comes out as "07". The buffer limits minDigits to 16.
void appendNumber(QString& out, int value, int minDigits)
{
    char buf[16];
    int n = 0;
    unsigned v = unsigned(value < 0 ? -value : value);
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < minDigits)
        buf[n++] = '0';
    if (value < 0)
        out += QLatin1Char('-');
    while (n)
        out += QLatin1Char(buf[--n]);
}

void appendFormatted(QString& out, const std::vector<FormatToken>& tokens, const DateTimeParts& p)
{
    for (const FormatToken& t : tokens) {
        switch (t.letter.unicode()) {
        case 0:
            out += t.literal;
            break;
        case 'y':
            // One or two letters give the last two digits, 2026 as "26"; three or more give the
            // year padded to four.
            t.count <= 2 ? appendNumber(out, p.year % 100, 2) : appendNumber(out, p.year, 4);
            break;
        case 'M':
            appendNumber(out, p.month, t.count >= 2 ? 2 : 1);
            break;
        case 'd':
            appendNumber(out, p.day, t.count >= 2 ? 2 : 1);
            break;
        case 'H':
        case 'h':
            appendNumber(out, p.hour, t.count >= 2 ? 2 : 1);
            break;
        case 'm':
            appendNumber(out, p.minute, t.count >= 2 ? 2 : 1);
            break;
        case 's':
            appendNumber(out, p.second, t.count >= 2 ? 2 : 1);
            break;
        }
    }
}

// The part a format letter stands for ('H' and 'h' both the hour).
int& partOf(DateTimeParts& p, QChar letter)
{
    switch (letter.unicode()) {
    case 'y':
        return p.year;
    case 'M':
        return p.month;
    case 'd':
        return p.day;
    case 'm':
        return p.minute;
    case 's':
        return p.second;
    default:
        return p.hour;
    }
}

// Reads the fields of `tokens` from `text` at `pos`. Numbers take 1 to 4 digits; literals must
// match, blanks in them matching any run of blanks. With `optionalTail` the text may end after
// the minutes (a time without seconds).
bool parseFormatted(const QString& text, qsizetype& pos, const std::vector<FormatToken>& tokens,
                    DateTimeParts& p, bool optionalTail)
{
    int fieldsRead = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const FormatToken& t = tokens[k];
        // Tested before each token, so under "H:mm:ss" the text "9:05" ends before the second ":"
        // is asked for. Seconds then keep the value p came with.
        if (optionalTail && pos >= text.size() && fieldsRead >= 2)
            return true;
        if (t.letter.isNull()) {
            for (QChar c : t.literal) {
                // A blank also matches no blank at all: "yyyy. MM. dd" reads "2026.05.04" too.
                if (c == QLatin1Char(' ')) {
                    while (pos < text.size() && text[pos] == QLatin1Char(' '))
                        ++pos;
                } else if (pos < text.size() && text[pos] == c) {
                    ++pos;
                } else {
                    return false;
                }
            }
            continue;
        }
        int value = 0, digits = 0;
        // The field's own width is not used, so fields need something between them: under
        // "yyyyMMdd", "20260504" gives the year 2026 and the month 504, and no digits remain for
        // the day.
        while (pos < text.size() && digits < 4 && text[pos].isDigit()) {
            value = value * 10 + text[pos].digitValue();
            ++pos;
            ++digits;
        }
        if (!digits)
            return false;
        ++fieldsRead;
        // Under "yy", "26" means 2026 while "2026" is taken as it stands; under "yyyy", "26"
        // remains the year 26.
        const bool shortYear = t.letter == QLatin1Char('y') && t.count <= 2 && digits <= 2;
        partOf(p, t.letter) = shortYear ? 2000 + value : value;
    }
    return true;
}

// A format whose every field shows once, the year in four digits, and whose numbers are each
// followed by a non-digit or end it: then each value has a text of its own, read back exactly.
bool uniqueFormat(const std::vector<FormatToken>& tokens, const QString& letters)
{
    QString seen;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const FormatToken& t = tokens[k];
        if (t.letter.isNull())
            continue;
        const QChar letter = t.letter == QLatin1Char('h') ? QLatin1Char('H') : t.letter;
        if (!letters.contains(letter) || seen.contains(letter) ||
            (letter == QLatin1Char('y') && t.count <= 2))
            return false;
        seen += letter;
        // Without a separator different values could share a text: under "Md", both 11 January and
        // 1 November are "111".
        if (k + 1 < tokens.size() && (!tokens[k + 1].letter.isNull() || tokens[k + 1].literal.isEmpty() ||
                                      tokens[k + 1].literal[0].isDigit()))
            return false;
    }
    // No letter is in `seen` twice and each comes from `letters`, so equal lengths mean none is
    // missing.
    return seen.size() == letters.size();
}

// Reads `tokens` from `text` at `pos` exactly as appendFormatted writes them.
bool parseExactly(const QString& text, qsizetype& pos, const std::vector<FormatToken>& tokens,
                  DateTimeParts& p)
{
    for (const FormatToken& t : tokens) {
        if (t.letter.isNull()) {
            if (!QStringView(text).mid(pos).startsWith(t.literal))
                return false;
            pos += t.literal.size();
            continue;
        }
        int value = 0, digits = 0;
        // Nine digits at most keep the value within an int. Only ASCII digits count, as
        // appendNumber writes no others.
        while (pos < text.size() && digits < 9 && text[pos] >= QLatin1Char('0') &&
               text[pos] <= QLatin1Char('9')) {
            value = value * 10 + (text[pos].unicode() - '0');
            ++pos;
            ++digits;
        }
        // Only too few digits are refused, such as "5" for MM. A month of 13 passes, so true does
        // not prove that the parts form a real date.
        if (digits < (t.count >= 2 ? 2 : 1) || (t.letter == QLatin1Char('y') && digits < 4))
            return false;
        partOf(p, t.letter) = value;
    }
    return true;
}

} // namespace

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

DateTimeParts DecodeDateTime(TDateTime value)
{
    // Rounding to whole milliseconds comes first, so that an inexact fraction cannot show as the
    // second before; a carry past midnight reaches the date too.
    const int64_t total = std::llround(value * double(kMsPerDay));
    int64_t days = total / kMsPerDay;
    int64_t ms = total % kMsPerDay;
    // The remainder takes the sign of the total. For -0.25 it is -21600000 with 0 days, which
    // becomes 18:00 on day -1, 1899-12-29.
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
    DateTimeParts p;
    QDate::fromJulianDay(kEpochJulianDay + days).getDate(&p.year, &p.month, &p.day);
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

TDateTime EncodeDateTime(const DateTimeParts& p)
{
    const QDate date(p.year, p.month, p.day);
    if (!date.isValid() || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 ||
        p.second > 59 || p.msec < 0 || p.msec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    const int64_t ms = ((int64_t(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.msec;
    // Whole days plus the fraction of a day: 2000-01-01 06:00 gives 36526.25.
    return double(date.toJulianDay() - kEpochJulianDay) + double(ms) / double(kMsPerDay);
}

namespace {
// Negative means the real clock is used, so a fixed time cannot lie before the epoch; 0 itself
// counts as fixed.
TDateTime fixedNow = -1;
}

void SetFixedNow(TDateTime fixed) { fixedNow = fixed; }

TDateTime Now()
{
    if (fixedNow >= 0)
        return fixedNow;
    // The clock is read once, so the date and the time belong to the same instant even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
}

void AppendDateTimeText(QString& out, const DateTimeParts& p)
{
    const CompiledFormats& f = compiled();
    appendFormatted(out, f.dateTokens, p);
    if (p.hour || p.minute || p.second) {
        out += QLatin1Char(' ');
        appendFormatted(out, f.timeTokens, p);
    }
}

QString DateTimeToStr(const DateTimeParts& parts)
{
    QString out;
    // The default formats give at most 19 characters for a four-digit year, as in "2026.05.04
    // 13:05:09".
    out.reserve(20);
    AppendDateTimeText(out, parts);
    return out;
}

QString DateTimeToStr(TDateTime value) { return DateTimeToStr(DecodeDateTime(value)); }

bool DateTimeTextIsUnique()
{
    const CompiledFormats& f = compiled();
    return uniqueFormat(f.dateTokens, QStringLiteral("yMd")) &&
           uniqueFormat(f.timeTokens, QStringLiteral("Hms"));
}

bool ParseDateTimeTextExactly(const QString& text, DateTimeParts& parts)
{
    const CompiledFormats& f = compiled();
    // Filled apart from `parts`, which stays untouched on failure. Its defaults supply the zero
    // time when the text is a date alone.
    DateTimeParts p;
    qsizetype pos = 0;
    if (!parseExactly(text, pos, f.dateTokens, p))
        return false;
    if (pos < text.size()) {
        if (text[pos] != QLatin1Char(' '))
            return false;
        ++pos;
        if (!parseExactly(text, pos, f.timeTokens, p) || pos != text.size())
            return false;
    }
    parts = p;
    return true;
}

TDateTime StrToDateTime(const QString& text)
{
    const CompiledFormats& f = compiled();
    const QString s = text.trimmed();
    DateTimeParts p;
    // Zeros are no valid date, so a field the format lacks makes EncodeDateTime refuse instead of
    // silently using the default of 1899-12-30.
    p.year = p.month = p.day = 0;
    qsizetype pos = 0;
    bool ok = parseFormatted(s, pos, f.dateTokens, p, false);
    if (ok && pos < s.size()) {
        // At least one blank must follow the date; further ones are skipped, and the time must
        // then use up the text.
        ok = s[pos] == QLatin1Char(' ');
        while (pos < s.size() && s[pos] == QLatin1Char(' '))
            ++pos;
        ok = ok && parseFormatted(s, pos, f.timeTokens, p, true) && pos == s.size();
    }
    if (ok) {
        // "2026.02.30" parses but is no date. The encoder's error is dropped here so that the
        // caller gets the message quoting the text.
        try {
            return EncodeDateTime(p);
        } catch (const EConvertError&) {
        }
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

QString FloatToStr(double value)
{
    // The limit keeps the cast within int64_t and also sends infinity to the other branch. From
    // there 1e15 comes out as "1E+15", then "1E15"; 1.5 becomes "1,5" with the default separator.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(int64_t(value));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    QString s = QString::fromLatin1(buf);
    s.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    s.replace(QLatin1String("E+"), QLatin1String("E"));
    return s;
}

int32_t StrToInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QString ExpandFileName(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Works on the text alone: the file need not exist, and links are not resolved. From /home/a,
    // "..\b\x.txt" gives "/home/b/x.txt", which needs the backslashes replaced first.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace rtl
