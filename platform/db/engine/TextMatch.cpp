/*
 * Tests a row's raw value against what the constructor worked out from the text, so the kind
 * chosen once there decides how each non-null row is compared. Matches settles nulls first and
 * passes both the value's address and the whole message, which the Text kind needs because it
 * still builds the row's text.
 */
#include "TextMatch.h"

#include <algorithm>
#include <cstring>
#include <ibase.h>

namespace db {

ColumnTextMatch::ColumnTextMatch(const ColumnLayout& column, const QString& text)
    : column_(column), text_(text), matchesNull_(text.isEmpty()), values_(FindValuesWithText(column, text))
{
}

bool ColumnTextMatch::matchesValue(const uint8_t* p, const uint8_t* msg) const
{
    using Kind = ValuesWithText::Kind;
    switch (values_.kind) {
    case Kind::Never:
        return false;
    case Kind::Always:
        return true;
    case Kind::Text:
        return FieldText(column_, msg) == text_;
    case Kind::Bytes:
        // Only the candidate's own length is compared, so it must not exceed the bytes the column
        // has in the message.
        return std::any_of(values_.bytes.begin(), values_.bytes.end(), [p](const QByteArray& c) {
            return std::memcmp(p, c.constData(), size_t(c.size())) == 0;
        });
    case Kind::Int16:
        return LoadValue<int16_t>(p) == values_.integer;
    case Kind::Int32:
        return LoadValue<int32_t>(p) == values_.integer;
    case Kind::Int64:
        return LoadValue<int64_t>(p) == values_.integer;
    case Kind::Float: {
        const float v = LoadValue<float>(p);
        // Both bounds are included, and a NaN fails both tests.
        return v >= values_.low && v <= values_.high;
    }
    case Kind::Double: {
        const double v = LoadValue<double>(p);
        return v >= values_.low && v <= values_.high;
    }
    case Kind::Boolean:
        return (*p != 0) == (values_.integer != 0);
    case Kind::Timestamp: {
        // The time counts ten-thousandths of a second since midnight: 432005000 / 10000 gives
        // 43200, so half a second past noon matches noon.
        const auto ts = LoadValue<ISC_TIMESTAMP>(p);
        // Fractions of a second are not in the text.
        return ts.timestamp_date == values_.date &&
               ts.timestamp_time / ISC_TIME_SECONDS_PRECISION == values_.second;
    }
    case Kind::Date:
        return LoadValue<int32_t>(p) == values_.date;
    }
    return false;
}

} // namespace db
