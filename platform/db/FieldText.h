#pragma once
// One column of a Firebird message buffer, and its value as field text: text as stored (a CHAR
// keeps its trailing blanks), whole numbers in plain digits, fractions with the regional decimal
// separator, date-times as date-time text, null as the empty text.

#include <QString>
#include <cstdint>

namespace db {

enum class TFieldType { ftUnknown, ftString, ftFixedChar, ftSmallint, ftInteger, ftLargeint, ftFloat, ftBCD,
                        ftDate, ftTime, ftDateTime, ftBoolean, ftBlob, ftMemo, ftBytes };

// A number of any kind: whole, fixed-point or floating.
inline bool IsNumeric(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

struct ColumnInfo {
    QString name;        // as the server reports it (the alias)
    QString relation;    // the table it comes from, where it is a table's column
    QString column;      // the table's column name
    unsigned type = 0;   // SQL_* without the nullable bit
    int subType = 0;
    unsigned length = 0; // bytes in the message
    int scale = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool nullable = true;
    TFieldType fieldType = TFieldType::ftUnknown;
    int charLength = 0; // characters of a CHAR/VARCHAR column
};

// Days from Firebird's day zero (1858-11-17) to QDate's Julian day numbering.
constexpr int64_t kFirebirdToJulian = 2400001;

// Text of this character set is read as UTF-8 (else byte by byte, as Latin-1).
bool DecodesAsUtf8(unsigned charSet);

inline bool ColumnIsNull(const ColumnInfo& c, const uint8_t* msg)
{
    return *reinterpret_cast<const int16_t*>(msg + c.nullOffset) != 0;
}

// Appends the field text of the column's value in `msg` to `out` (nothing for null).
void AppendFieldText(const ColumnInfo& c, const uint8_t* msg, QString& out);

inline QString FieldText(const ColumnInfo& c, const uint8_t* msg)
{
    QString s;
    if (!ColumnIsNull(c, msg))
        AppendFieldText(c, msg, s);
    return s;
}

} // namespace db
