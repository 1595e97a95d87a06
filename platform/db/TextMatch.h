#pragma once
// A text compared with one column's field text over many rows, without making the text of any
// row: the text is turned once into what the column's native value would have to be (or found to
// be no value's text at all), and each row's value is then compared as the server sent it.
// Matches(msg) is, for every row, exactly FieldText(column, msg) == text.

#include "FieldText.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace db {

class ColumnTextMatch {
public:
    ColumnTextMatch(const ColumnInfo& column, const QString& text);

    bool Matches(const uint8_t* msg) const
    {
        if (ColumnIsNull(column_, msg))
            return matchesNull_;
        return matchesValue(msg + column_.offset, msg);
    }

private:
    enum class Kind {
        Never,
        Always,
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

    bool matchesValue(const uint8_t* value, const uint8_t* msg) const;
    // Whether a value whose native bytes are `value` has the text; the final say on every
    // candidate the text is turned into.
    bool hasText(const void* value, size_t bytes) const;
    void prepareString();
    void prepareScaled();
    void prepareFloating();
    void prepareDateTime();

    ColumnInfo column_;
    QString text_;
    bool matchesNull_;
    Kind kind_ = Kind::Never;
    std::vector<QByteArray> candidates_; // Bytes: the values with this text, as the message holds them
    int64_t integer_ = 0;                // Int16/32/64; Boolean (0 or 1)
    double low_ = 0, high_ = 0;          // Float, Double: the values with this text
    int32_t date_ = 0;                   // Timestamp, Date
    uint32_t second_ = 0;                // Timestamp: second of the day
};

} // namespace db
