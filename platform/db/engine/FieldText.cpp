/*
 * Turns the values of a Firebird message buffer into field text, and a field text back into the
 * column values that produce it. DescribeColumns reads the message metadata into ColumnLayout
 * records, whose type, scale, character set and offsets steer both directions. AppendFieldText
 * picks a branch by type and decodes straight from the buffer. FindValuesWithText goes the other
 * way through TextReader, which parses the text into candidate values and keeps a candidate only
 * if writing it gives the same text again. A change to the writing rules needs a matching change
 * in the readers, or values that do have the text are no longer found.
 */
#include "FieldText.h"

#include "Firebird.h"
#include "rtl/SysUtils.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ibase.h>
#include <limits>

namespace db {

namespace {

// The most bytes one character can take. DescribeColumns divides by it to get a length in
// characters, and AppendFieldText trims a CHAR's padding only where it is above 1.
unsigned bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case kCharsetUtf8:
        return 4;
    case 3:
        return 3; // UNICODE_FSS
    default:
        return 1;
    }
}

// Expects the type without its nullable bit, as DescribeColumns stores it. An integer type with a
// scale is a decimal number in disguise and becomes ftBCD; the octets character set turns text
// into bytes.
TFieldType fieldTypeOf(unsigned type, int subType, int scale, unsigned charSet)
{
    switch (type) {
    case SQL_VARYING:
        return charSet == kCharsetOctets ? TFieldType::ftBytes : TFieldType::ftString;
    case SQL_TEXT:
        return charSet == kCharsetOctets ? TFieldType::ftBytes : TFieldType::ftFixedChar;
    case SQL_SHORT:
        return scale ? TFieldType::ftBCD : TFieldType::ftSmallint;
    case SQL_LONG:
        return scale ? TFieldType::ftBCD : TFieldType::ftInteger;
    case SQL_INT64:
        return scale ? TFieldType::ftBCD : TFieldType::ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TFieldType::ftFloat;
    case SQL_TIMESTAMP:
        return TFieldType::ftDateTime;
    case SQL_TYPE_DATE:
        return TFieldType::ftDate;
    case SQL_TYPE_TIME:
        return TFieldType::ftTime;
    case SQL_BOOLEAN:
        return TFieldType::ftBoolean;
    case SQL_BLOB:
        return subType == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
    default:
        return TFieldType::ftUnknown;
    }
}

// A scaled integer in plain decimal notation: trailing zeros of the fraction and a bare
// separator are left out, as a general number format writes them.
void appendScaled(QString& out, int64_t value, int scale)
{
    // A scale of zero or more only appends zeros: 12 with scale 2 is written as 1200.
    if (scale >= 0) {
        int64_t v = value;
        for (int i = 0; i < scale; ++i)
            v *= 10;
        out += QString::number(v);
        return;
    }
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest int64_t well defined: its magnitude, 2^63,
    // does not fit the signed type.
    uint64_t mag = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    uint64_t div = 1;
    for (int i = 0; i < -scale; ++i)
        div *= 10;
    const uint64_t whole = mag / div;
    uint64_t frac = mag % div;
    int digits = -scale;
    // For -1250 with scale -2, whole is 12 and frac is 50; one zero is dropped, leaving 5 with one
    // digit, so the text is -12.5 where the separator is a point. A zero fraction loses all its
    // digits, and with them the separator.
    while (digits > 0 && frac % 10 == 0) {
        frac /= 10;
        --digits;
    }
    if (negative)
        out += QLatin1Char('-');
    out += QString::number(whole);
    if (digits > 0) {
        out += rtl::FormatSettings().DecimalSeparator;
        const QString f = QString::number(frac);
        // Puts back the zeros that frac loses as a number: 5 with scale -2 has two digits but
        // prints as one, so one zero goes before it to give 0.05.
        out += QString(digits - f.size(), QLatin1Char('0'));
        out += f;
    }
}

void appendText(QString& out, const char* data, unsigned bytes, unsigned charSet)
{
    if (DecodesAsUtf8(charSet))
        out += QString::fromUtf8(data, bytes);
    else
        out += QString::fromLatin1(data, bytes);
}

// Whole seconds only: the division drops the fraction, so all times within one second get the same
// text. 452967890 ticks are 45296 seconds, which is 12:34:56.
void decodeTime(unsigned fbTime, rtl::DateTimeParts& p)
{
    const unsigned seconds = fbTime / ISC_TIME_SECONDS_PRECISION;
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
}

// Fills in only the year, month and day, so a timestamp can decode its date and its time into the
// same parts.
void decodeDate(int fbDate, rtl::DateTimeParts& p)
{
    QDate::fromJulianDay(int64_t(fbDate) + kFirebirdToJulian).getDate(&p.year, &p.month, &p.day);
}

} // namespace

// Both directions rely on this answer: appendText decodes by it and TextReader::readString encodes
// by it.
bool DecodesAsUtf8(unsigned charSet)
{
    return charSet == kCharsetUtf8 || charSet == 3 || charSet == kCharsetNone;
}

// A failing metadata call throws through Status, so the caller gets the full list of columns or
// none.
std::vector<ColumnLayout> DescribeColumns(Firebird::IMessageMetadata* meta)
{
    Status st;
    std::vector<ColumnLayout> cols;
    const unsigned n = meta->getCount(&st);
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        ColumnLayout c;
        c.name = QString::fromUtf8(meta->getAlias(&st, i));
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        c.column = QString::fromUtf8(meta->getField(&st, i));
        // The lowest bit only marks the column as nullable. With it left in, the switches over
        // SQL_* constants here would not match; InputMessage adds it again when it sends a value
        // back.
        c.type = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.length = meta->getLength(&st, i);
        c.scale = meta->getScale(&st, i);
        c.charSet = meta->getCharSet(&st, i);
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.nullable = meta->isNullable(&st, i);
        c.fieldType = fieldTypeOf(c.type, c.subType, c.scale, c.charSet);
        // The length is in bytes, so a UTF-8 CHAR(5) has length 20 and charLength 5. For a VARCHAR
        // it leaves out the two-byte count that stands before the text.
        if (c.type == SQL_TEXT || c.type == SQL_VARYING)
            c.charLength = int(c.length / bytesPerChar(c.charSet));
        c.unicode = c.charSet == kCharsetUtf8;
        cols.push_back(std::move(c));
    }
    return cols;
}

// Does not look at the null flag: call it only for a value that ColumnIsNull says is not null, as
// FieldText does. It appends, so text already in `out` stays.
void AppendFieldText(const ColumnLayout& c, const uint8_t* msg, QString& out)
{
    const uint8_t* p = msg + c.offset;
    switch (c.type) {
    case SQL_VARYING: {
        uint16_t len;
        // A VARCHAR starts with a two-byte count of the bytes in use; what follows them in its
        // room is not part of the value.
        std::memcpy(&len, p, 2);
        appendText(out, reinterpret_cast<const char*>(p + 2), len, c.charSet);
        break;
    }
    case SQL_TEXT: {
        // A multi-byte CHAR arrives padded to its byte length; its value is padded to its length
        // in characters.
        const qsizetype start = out.size();
        appendText(out, reinterpret_cast<const char*>(p), c.length, c.charSet);
        if (bytesPerChar(c.charSet) > 1) {
            qsizetype end = out.size();
            // A UTF-8 CHAR(5) holding "ab" arrives as 20 bytes, "ab" and 18 blanks, and is cut
            // back to "ab" and 3 blanks. Measuring from `start` keeps the loop away from text that
            // was in `out` before.
            while (end - start > c.charLength && out[end - 1] == QLatin1Char(' '))
                --end;
            out.truncate(end);
        }
        break;
    }
    case SQL_SHORT:
        appendScaled(out, LoadValue<int16_t>(p), c.scale);
        break;
    case SQL_LONG:
        appendScaled(out, LoadValue<int32_t>(p), c.scale);
        break;
    case SQL_INT64:
        appendScaled(out, LoadValue<int64_t>(p), c.scale);
        break;
    case SQL_FLOAT:
        out += rtl::FloatToStr(double(LoadValue<float>(p)));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        out += rtl::FloatToStr(LoadValue<double>(p));
        break;
    case SQL_TIMESTAMP: {
        const auto ts = LoadValue<ISC_TIMESTAMP>(p);
        rtl::DateTimeParts parts;
        decodeDate(ts.timestamp_date, parts);
        decodeTime(ts.timestamp_time, parts);
        rtl::AppendDateTimeText(out, parts);
        break;
    }
    case SQL_TYPE_DATE: {
        rtl::DateTimeParts parts;
        decodeDate(LoadValue<ISC_DATE>(p), parts);
        rtl::AppendDateTimeText(out, parts);
        break;
    }
    case SQL_TYPE_TIME: {
        rtl::DateTimeParts parts;
        decodeTime(LoadValue<ISC_TIME>(p), parts);
        // Keeps everything after the first blank, which leaves out the date in front and keeps a
        // time that has blanks of its own whole.
        out += rtl::DateTimeToStr(parts).section(QLatin1Char(' '), 1);
        break;
    }
    case SQL_BOOLEAN:
        out += *p ? QLatin1String("True") : QLatin1String("False");
        break;
    case SQL_BLOB:
        // Only a marker is written; the blob's content is not read. TextReader::read can therefore
        // answer for a blob column without knowing any value.
        out += c.subType == 1 ? QLatin1String("(MEMO)") : QLatin1String("(BLOB)");
        break;
    default:
        out += QLatin1String("(?)");
        break;
    }
}

// ---- reading a field text back

namespace {

// Plain ASCII digits as a number; false when there are none or it does not fit.
bool digitsValue(QStringView digits, uint64_t& value)
{
    value = 0;
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const uint64_t d = uint64_t(c.unicode() - '0');
        // Tests before multiplying, since unsigned overflow would wrap unnoticed. The maximum ends
        // in 5, so 1844674407370955161 may still take a 5 as its next digit but not a 6.
        if (value > (std::numeric_limits<uint64_t>::max() - d) / 10)
            return false;
        value = value * 10 + d;
    }
    return true;
}

// Multiplies by ten `power` times; false when the result would not fit. `value` is then left
// partly multiplied and must not be used.
bool timesTenTo(uint64_t& value, int power)
{
    for (int i = 0; i < power; ++i) {
        if (value > std::numeric_limits<uint64_t>::max() / 10)
            return false;
        value *= 10;
    }
    return true;
}

// Beyond this many neighbours sharing one text, the values are compared as text.
constexpr int kMaxNeighbours = 512;

// AppendFieldText's rules read backwards: the values of one column that have one text.
class TextReader {
public:
    // Keeps references, so the column and the text must outlive the reader.
    TextReader(const ColumnLayout& column, const QString& text) : column_(column), text_(text) {}
    // Meant to be called once per reader: v_ gathers the results, and a second call would add the
    // same bytes again.
    ValuesWithText read();

private:
    using Kind = ValuesWithText::Kind;
    // Whether a value whose native bytes are `value` has the text: AppendFieldText has the final
    // say on every value the text is read as.
    bool hasText(const void* value, size_t bytes) const;
    void readString();
    void readScaled();
    void readFloating();
    void readDateTime();

    const ColumnLayout& column_;
    const QString& text_;
    ValuesWithText v_;
};

// v_ starts as Kind::Never, so a reader that returns early has said that no value of the column
// has the text.
ValuesWithText TextReader::read()
{
    switch (column_.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        readString();
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        readScaled();
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        readFloating();
        break;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
        readDateTime();
        break;
    case SQL_BOOLEAN:
        // The two texts differ, so at most one value matches; any other spelling, such as "true",
        // leaves the kind at Never.
        for (const uint8_t b : {uint8_t(0), uint8_t(1)})
            if (hasText(&b, 1)) {
                v_.kind = Kind::Boolean;
                v_.integer = b;
            }
        break;
    case SQL_TYPE_TIME:
        v_.kind = Kind::Text;
        break;
    default: {
        // A blob's marker, or an unknown kind's: the same text whatever the value.
        const std::vector<uint8_t> any(column_.length, 0);
        v_.kind = hasText(any.data(), any.size()) ? Kind::Always : Kind::Never;
        break;
    }
    }
    return v_;
}

// Builds a message holding just this value and compares its field text. The candidate can thus
// come from a lenient parse: spellings that AppendFieldText would not write are turned down here.
bool TextReader::hasText(const void* value, size_t bytes) const
{
    // Has room for the value, a VARCHAR's two-byte count and the null flag. The zero fill makes
    // the flag say "not null", so an empty text finds empty strings, not nulls.
    std::vector<uint8_t> msg(std::max<size_t>(column_.offset + column_.length + 2, column_.nullOffset + 2),
                             0);
    std::memcpy(msg.data() + column_.offset, value, std::min<size_t>(bytes, column_.length + 2));
    return FieldText(column_, msg.data()) == text_;
}

// Encodes the text as the column would store it and collects each encoding that reads back to it.
void TextReader::readString()
{
    const bool varying = column_.type == SQL_VARYING;
    std::vector<QByteArray> encodings;
    if (DecodesAsUtf8(column_.charSet)) {
        // Bytes that are no UTF-8 all read as U+FFFD: with one in the text, compare texts.
        if (text_.contains(QChar(0xFFFD))) {
            v_.kind = Kind::Text;
            return;
        }
        // Reading drops a leading byte-order mark, so a value may carry one before the text.
        const QByteArray utf8 = text_.toUtf8();
        encodings = {utf8, QByteArray("\xEF\xBB\xBF") + utf8};
    } else {
        // Latin-1 has no character above 0xFF, so no value of this column can have such a text.
        if (std::any_of(text_.begin(), text_.end(), [](QChar c) { return c.unicode() > 0xFF; }))
            return;
        encodings = {text_.toLatin1()};
    }
    for (const QByteArray& e : encodings) {
        if (e.size() > qsizetype(column_.length))
            continue;
        QByteArray value;
        if (varying) {
            const uint16_t length = uint16_t(e.size());
            value = QByteArray(reinterpret_cast<const char*>(&length), 2) + e;
        } else {
            // The server pads a CHAR with blanks to its full length.
            value = e + QByteArray(qsizetype(column_.length) - e.size(), ' ');
        }
        // For a CHAR the text must include its trailing blanks: with CHAR(5), "ab" is padded to
        // five bytes, reads back as "ab" and 3 blanks, and is refused, while the text that has
        // those blanks is accepted.
        if (hasText(value.constData(), size_t(value.size())))
            v_.bytes.push_back(value);
    }
    v_.kind = v_.bytes.empty() ? Kind::Never : Kind::Bytes;
}

void TextReader::readScaled()
{
    const QChar separator = rtl::FormatSettings().DecimalSeparator;
    // With a digit or a minus sign as separator the text cannot be split reliably, and the parse
    // below does not handle a positive scale; such columns compare texts.
    if (column_.scale > 0 || separator.isDigit() || separator == QLatin1Char('-')) {
        v_.kind = Kind::Text;
        return;
    }
    // The text as appendScaled writes it: a sign, the whole part, the separator and up to -scale
    // fraction digits.
    QStringView t(text_);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t = t.mid(1);
    const qsizetype at = column_.scale < 0 ? t.indexOf(separator) : -1;
    const int decimals = -column_.scale;
    uint64_t magnitude = 0, fraction = 0;
    // Whole part and fraction are both brought to the column's unit. With scale -2 and a comma as
    // separator, "-12,5" gives 12 * 100 = 1200 and 5 * 10 = 50, so the stored value is -1250.
    // "12,50" parses as well, but hasText refuses it because 1250 is written "12,5".
    if (!digitsValue(at < 0 ? t : t.left(at), magnitude) || !timesTenTo(magnitude, decimals))
        return;
    if (at >= 0) {
        const QStringView digits = t.mid(at + 1);
        if (digits.size() > decimals || !digitsValue(digits, fraction) ||
            !timesTenTo(fraction, decimals - int(digits.size())) ||
            magnitude > std::numeric_limits<uint64_t>::max() - fraction)
            return;
        magnitude += fraction;
    }
    // The negative side reaches one further: 2^63 is allowed only with a minus sign.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return;
    const int64_t value = negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
    bool fits = false;
    switch (column_.type) {
    case SQL_SHORT: {
        v_.kind = Kind::Int16;
        const auto v = int16_t(value);
        // The comparison catches values too large for the column: 70000 narrows to 4464 as an
        // int16_t and is refused. The LONG case does the same.
        fits = v == value && hasText(&v, sizeof v);
        break;
    }
    case SQL_LONG: {
        v_.kind = Kind::Int32;
        const auto v = int32_t(value);
        fits = v == value && hasText(&v, sizeof v);
        break;
    }
    default:
        v_.kind = Kind::Int64;
        fits = hasText(&value, sizeof value);
        break;
    }
    if (!fits)
        v_.kind = Kind::Never;
    v_.integer = value;
}

void TextReader::readFloating()
{
    // FloatToStr writes the regional separator and never a point, nor blanks.
    const QChar separator = rtl::FormatSettings().DecimalSeparator;
    if (separator != QLatin1Char('.') && text_.contains(QLatin1Char('.')))
        return;
    QString t = text_;
    t.replace(separator, QLatin1Char('.'));
    if (t.isEmpty() || std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() > 0x7F; }))
        return;
    const QByteArray ascii = t.toLatin1();
    char* end = nullptr;
    const double parsed = std::strtod(ascii.constData(), &end);
    // The whole text must be a number; anything left over means no value has it.
    if (end != ascii.constData() + ascii.size())
        return;
    // The words for infinity and NaN, and numbers too large for a double, have no range to search.
    if (!std::isfinite(parsed)) {
        v_.kind = Kind::Text;
        return;
    }
    // A text of at most fifteen digits reads back to a value with that text; its neighbours that
    // round to the same digits have it too, and no others: the values form one range.
    enum class Range { None, Found, TooWide };
    // Walks from the parsed value one representable number at a time in both directions while the
    // text stays the same. It works in the column's own type, because neighbouring floats lie much
    // further apart than neighbouring doubles. The bounds it stores are inclusive.
    auto range = [this](auto value) {
        using T = decltype(value);
        if (!hasText(&value, sizeof value))
            return Range::None;
        const T inf = std::numeric_limits<T>::infinity();
        T low = value, high = value;
        for (int steps = 0;; ++steps) {
            const T next = std::nextafter(low, -inf);
            if (!hasText(&next, sizeof next))
                break;
            // Reached only when one more neighbour still has the text after kMaxNeighbours steps,
            // so the range is given up rather than cut short.
            if (steps == kMaxNeighbours)
                return Range::TooWide;
            low = next;
        }
        for (int steps = 0;; ++steps) {
            const T next = std::nextafter(high, inf);
            if (!hasText(&next, sizeof next))
                break;
            if (steps == kMaxNeighbours)
                return Range::TooWide;
            high = next;
        }
        v_.low = double(low);
        v_.high = double(high);
        return Range::Found;
    };
    const bool single = column_.type == SQL_FLOAT;
    const Range found = single ? range(float(parsed)) : range(parsed);
    v_.kind = found == Range::Found     ? (single ? Kind::Float : Kind::Double)
              : found == Range::TooWide ? Kind::Text
                                        : Kind::Never;
}

void TextReader::readDateTime()
{
    // Where the regional formats can give two values one text, texts are compared.
    if (!rtl::DateTimeTextIsUnique()) {
        v_.kind = Kind::Text;
        return;
    }
    rtl::DateTimeParts p;
    if (!rtl::ParseDateTimeTextExactly(text_, p))
        return;
    const QDate day(p.year, p.month, p.day);
    // A day that is not in the calendar, such as 30 February, or a time outside the day cannot be
    // stored, so the kind stays Never.
    if (!day.isValid() || p.hour > 23 || p.minute > 59 || p.second > 59)
        return;
    // The inverse of decodeDate: 1858-11-18 becomes day 1.
    v_.date = int32_t(day.toJulianDay() - kFirebirdToJulian);
    v_.second = uint32_t((p.hour * 60 + p.minute) * 60 + p.second);
    if (column_.type == SQL_TIMESTAMP) {
        // Only the start of the second is tried. decodeTime drops fractions, so every other moment
        // within that second has the same text, and the result names a second rather than an exact
        // time.
        const ISC_TIMESTAMP ts{v_.date, v_.second * ISC_TIME_SECONDS_PRECISION};
        v_.kind = hasText(&ts, sizeof ts) ? Kind::Timestamp : Kind::Never;
    } else {
        v_.kind = hasText(&v_.date, sizeof v_.date) ? Kind::Date : Kind::Never;
    }
}

} // namespace

// The reader lives only for this expression, so its references stay valid, and the result is
// returned by value.
ValuesWithText FindValuesWithText(const ColumnLayout& column, const QString& text)
{
    return TextReader(column, text).read();
}

} // namespace db
