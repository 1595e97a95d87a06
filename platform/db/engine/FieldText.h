#pragma once
// One column of a Firebird message buffer, and its value as field text: text as stored (a CHAR
// keeps its trailing blanks), whole numbers in plain digits, fractions with the regional decimal
// separator, date-times as date-time text, null as the empty text.

#include "db/DB.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Firebird {
class IMessageMetadata;
}

namespace db {

// A column of a result: what its field is, and where its value lies in a message of the row.
struct ColumnLayout : ColumnInfo {
    unsigned type = 0; // SQL_* without the nullable bit
    int subType = 0;
    unsigned length = 0; // bytes in the message
    int scale = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// The fields of a result's columns.
inline std::vector<ColumnInfo> FieldsOf(const std::vector<ColumnLayout>& columns)
{
    return {columns.begin(), columns.end()};
}

// Reads the columns of a message layout.
std::vector<ColumnLayout> DescribeColumns(Firebird::IMessageMetadata* meta);

// Days from Firebird's day zero (1858-11-17) to QDate's Julian day numbering.
constexpr int64_t kFirebirdToJulian = 2400001;

// Text of this character set is read as UTF-8 (else byte by byte, as Latin-1).
bool DecodesAsUtf8(unsigned charSet);

// A value of a message, which keeps no alignment.
template <class T> T LoadValue(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool ColumnIsNull(const ColumnLayout& c, const uint8_t* msg)
{
    return *reinterpret_cast<const int16_t*>(msg + c.nullOffset) != 0;
}

// Appends the field text of the column's value in `msg` to `out` (nothing for null).
void AppendFieldText(const ColumnLayout& c, const uint8_t* msg, QString& out);

// The values of a column whose field text is `text`: the rules above read backwards, and every
// value found confirmed by AppendFieldText itself. Where reading back is not exact (a time, texts
// the regional formats give two values), the kind is Text: compare field texts.
struct ValuesWithText {
    enum class Kind {
        Never,  // no value has it
        Always, // every value has it (a blob's marker)
        Text,
        Bytes,
        Int16,
        Int32,
        Int64,
        Float,
        Double,
        Boolean,
        Timestamp,
        Date
    };
    Kind kind = Kind::Never;
    std::vector<QByteArray> bytes; // Bytes: the values with this text, as the message holds them
    int64_t integer = 0;           // Int16/32/64; Boolean (0 or 1)
    double low = 0, high = 0;      // Float, Double: the values with this text
    int32_t date = 0;              // Timestamp, Date
    uint32_t second = 0;           // Timestamp: second of the day
};
ValuesWithText FindValuesWithText(const ColumnLayout& column, const QString& text);

inline QString FieldText(const ColumnLayout& c, const uint8_t* msg)
{
    QString s;
    if (!ColumnIsNull(c, msg))
        AppendFieldText(c, msg, s);
    return s;
}

} // namespace db
