#pragma once
// Date-time values, their text under the regional settings, numbers as text, file names.

#include <QString>
#include <cstdint>

namespace rtl {

// Days since 1899-12-30 with the time of day as the fraction, so that whole hours are added
// as (value * 24 + hours) / 24.
using TDateTime = double;

struct TFormatSettings {
    // Formats use Qt's letters: yyyy/yy, M/MM, d/dd, H/HH (24 h), m/mm, s/ss; 'quoted' is literal.
    QString ShortDateFormat = QStringLiteral("yyyy.MM.dd");
    QString LongTimeFormat = QStringLiteral("H:mm:ss");
    QChar DecimalSeparator = QLatin1Char(',');
};

// The regional settings in force (set once at start-up from the settings file).
TFormatSettings& FormatSettings();

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

DateTimeParts DecodeDateTime(TDateTime value);
TDateTime EncodeDateTime(const DateTimeParts& parts); // throws EConvertError for an impossible date

// The current local date and time, to the millisecond.
TDateTime Now();
// For tests: Now() returns `fixed` until called again with a negative value.
void SetFixedNow(TDateTime fixed);

// Date-time text: the short date, then a blank and the long time; date alone when hours, minutes
// and seconds are all zero (fractions of a second do not count).
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(const DateTimeParts& parts);
// Appends the same text to `out`; the fast path used when whole columns are turned into text.
void AppendDateTimeText(QString& out, const DateTimeParts& parts);

// Date-time text read back exactly as AppendDateTimeText writes it, for comparing many values with
// one text without writing each. DateTimeTextIsUnique() holds when the regional formats give each
// date and time (to the second) a text of its own: a four-digit year, day, month, hours, minutes
// and seconds once each, every number followed by a non-digit or ending its format. Then
// ParseDateTimeTextExactly finds the parts of the one value that `text` is the text of, when it
// is one's (hours, minutes and seconds zero for a date alone); the parts are not checked further.
bool DateTimeTextIsUnique();
bool ParseDateTimeTextExactly(const QString& text, DateTimeParts& parts);

// The inverse of DateTimeToStr: a date in the short date format, optionally followed by a time
// in the long time format (seconds may be left out). Throws EConvertError.
TDateTime StrToDateTime(const QString& text);

// A whole number written as such, a fractional one in general notation (15 significant digits)
// with the regional decimal separator.
QString FloatToStr(double value);
// Throws EConvertError unless the text is a whole number that fits in 32 bits.
int32_t StrToInt(const QString& text);

// A relative name is resolved against the current directory; a backslash separates folders too,
// so that the names the program writes Windows-style still find their files here.
QString ExpandFileName(const QString& name);

} // namespace rtl
