/*
 * Turns the raw bytes of a Firebird message into the text of a field. DescribeColumns reads the
 * metadata once into ColumnInfo records; AppendFieldText then finds a value by the record's offset
 * and picks its decoding by the SQL type, so a record fits only messages laid out by the same
 * metadata. The null flag is not looked at here: FieldText tests it before it calls
 * AppendFieldText. Text is added to the end of the caller's string, which may already hold
 * something.
 */
#include "FieldText.h"

#include "Firebird.h"
#include "rtl/SysUtils.h"

#include <QDate>
#include <cstring>
#include <ibase.h>

namespace db {

namespace {

unsigned bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case kCharsetUtf8: return 4;
    case 3: return 3; // UNICODE_FSS
    default: return 1;
    }
}

TFieldType fieldTypeOf(unsigned type, int subType, int scale, unsigned charSet)
{
    switch (type) {
    case SQL_VARYING: return charSet == kCharsetOctets ? TFieldType::ftBytes : TFieldType::ftString;
    case SQL_TEXT: return charSet == kCharsetOctets ? TFieldType::ftBytes : TFieldType::ftFixedChar;
    case SQL_SHORT: return scale ? TFieldType::ftBCD : TFieldType::ftSmallint;
    case SQL_LONG: return scale ? TFieldType::ftBCD : TFieldType::ftInteger;
    case SQL_INT64: return scale ? TFieldType::ftBCD : TFieldType::ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFieldType::ftFloat;
    case SQL_TIMESTAMP: return TFieldType::ftDateTime;
    case SQL_TYPE_DATE: return TFieldType::ftDate;
    case SQL_TYPE_TIME: return TFieldType::ftTime;
    case SQL_BOOLEAN: return TFieldType::ftBoolean;
    case SQL_BLOB: return subType == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
    default: return TFieldType::ftUnknown;
    }
}

// A scaled integer in plain decimal notation: trailing zeros of the fraction and a bare
// separator are left out, as a general number format writes them.
void appendScaled(QString& out, int64_t value, int scale)
{
    // A scale of zero leaves the value as it is; a positive one multiplies it, so 12 with scale 2
    // gives 1200.
    if (scale >= 0) {
        int64_t v = value;
        for (int i = 0; i < scale; ++i)
            v *= 10;
        out += QString::number(v);
        return;
    }
    const bool negative = value < 0;
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and negating
    // it signed would overflow.
    uint64_t mag = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    uint64_t div = 1;
    for (int i = 0; i < -scale; ++i)
        div *= 10;
    const uint64_t whole = mag / div;
    uint64_t frac = mag % div;
    int digits = -scale;
    // With scale -2, -1250 splits into 12 and 50; one zero goes and the text is -12.5 with a point
    // as separator. For 1200 both digits go, so no separator is written.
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
        // As a number the fraction has lost its leading zeros: 105 with scale -2 leaves 5 with two
        // digits, so one zero is put back to give 1.05.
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

void decodeTime(unsigned fbTime, rtl::DateTimeParts& p)
{
    // The time counts ten-thousandths of a second, and the division drops what is below a whole
    // second: 452700000 becomes 45270 seconds, which is 12:34:30.
    const unsigned seconds = fbTime / ISC_TIME_SECONDS_PRECISION;
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
}

void decodeDate(int fbDate, rtl::DateTimeParts& p)
{
    QDate::fromJulianDay(int64_t(fbDate) + kFirebirdToJulian).getDate(&p.year, &p.month, &p.day);
}

} // namespace

bool DecodesAsUtf8(unsigned charSet)
{
    return charSet == kCharsetUtf8 || charSet == 3 || charSet == kCharsetNone;
}

std::vector<ColumnInfo> DescribeColumns(Firebird::IMessageMetadata* meta)
{
    Status st;
    std::vector<ColumnInfo> cols;
    const unsigned n = meta->getCount(&st);
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(meta->getAlias(&st, i));
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        c.column = QString::fromUtf8(meta->getField(&st, i));
        // The low bit only says that the column is nullable; left in, the type would match no case
        // of the switches on it.
        c.type = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.length = meta->getLength(&st, i);
        c.scale = meta->getScale(&st, i);
        c.charSet = meta->getCharSet(&st, i);
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.nullable = meta->isNullable(&st, i);
        c.fieldType = fieldTypeOf(c.type, c.subType, c.scale, c.charSet);
        if (c.type == SQL_TEXT || c.type == SQL_VARYING)
            c.charLength = int(c.length / bytesPerChar(c.charSet));
        cols.push_back(std::move(c));
    }
    return cols;
}

void AppendFieldText(const ColumnInfo& c, const uint8_t* msg, QString& out)
{
    const uint8_t* p = msg + c.offset;
    switch (c.type) {
    case SQL_VARYING: {
        uint16_t len;
        // The value starts with its length in two bytes; whatever lies in the slot past that many
        // bytes of text is not part of it.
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
            // A three-character UTF-8 CHAR holding ab arrives as 12 bytes and decodes to 12
            // characters, which are cut back to 3. Counting from start keeps text that was already
            // in out from being cut.
            while (end - start > c.charLength && out[end - 1] == QLatin1Char(' '))
                --end;
            out.truncate(end);
        }
        break;
    }
    case SQL_SHORT: {
        int16_t v;
        std::memcpy(&v, p, 2);
        appendScaled(out, v, c.scale);
        break;
    }
    case SQL_LONG: {
        int32_t v;
        std::memcpy(&v, p, 4);
        appendScaled(out, v, c.scale);
        break;
    }
    case SQL_INT64: {
        int64_t v;
        std::memcpy(&v, p, 8);
        appendScaled(out, v, c.scale);
        break;
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, 4);
        out += rtl::FloatToStr(double(v));
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, 8);
        out += rtl::FloatToStr(v);
        break;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        rtl::DateTimeParts parts;
        decodeDate(ts.timestamp_date, parts);
        decodeTime(ts.timestamp_time, parts);
        rtl::AppendDateTimeText(out, parts);
        break;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        rtl::DateTimeParts parts;
        decodeDate(d, parts);
        rtl::AppendDateTimeText(out, parts);
        break;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        rtl::DateTimeParts parts;
        decodeTime(t, parts);
        // Only what follows the first blank is kept, which leaves out the date that a time column
        // does not have.
        out += rtl::DateTimeToStr(parts).section(QLatin1Char(' '), 1);
        break;
    }
    case SQL_BOOLEAN: out += *p ? QLatin1String("True") : QLatin1String("False"); break;
    // The message carries only the blob's id, not its contents, so a fixed word stands in for
    // them.
    case SQL_BLOB: out += c.subType == 1 ? QLatin1String("(MEMO)") : QLatin1String("(BLOB)"); break;
    default: out += QLatin1String("(?)"); break;
    }
}

} // namespace db
