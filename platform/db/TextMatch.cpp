#include "TextMatch.h"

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
        if (value > (std::numeric_limits<uint64_t>::max() - d) / 10)
            return false;
        value = value * 10 + d;
    }
    return true;
}

bool timesTenTo(uint64_t& value, int power)
{
    for (int i = 0; i < power; ++i) {
        if (value > std::numeric_limits<uint64_t>::max() / 10)
            return false;
        value *= 10;
    }
    return true;
}

// A value of the message, which keeps no alignment.
template <class T> T load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Beyond this many neighbours sharing one text, the values are compared as text.
constexpr int kMaxNeighbours = 512;

} // namespace

ColumnTextMatch::ColumnTextMatch(const ColumnInfo& column, const QString& text)
    : column_(column), text_(text), matchesNull_(text.isEmpty())
{
    switch (column_.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        prepareString();
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        prepareScaled();
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        prepareFloating();
        break;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
        prepareDateTime();
        break;
    case SQL_BOOLEAN:
        for (const uint8_t b : {uint8_t(0), uint8_t(1)})
            if (hasText(&b, 1)) {
                kind_ = Kind::Boolean;
                integer_ = b;
            }
        break;
    case SQL_TYPE_TIME:
        kind_ = Kind::Text;
        break;
    default: {
        // A blob's marker, or an unknown kind's: the same text whatever the value.
        const std::vector<uint8_t> any(column_.length, 0);
        kind_ = hasText(any.data(), any.size()) ? Kind::Always : Kind::Never;
        break;
    }
    }
}

bool ColumnTextMatch::hasText(const void* value, size_t bytes) const
{
    std::vector<uint8_t> msg(std::max<size_t>(column_.offset + column_.length + 2, column_.nullOffset + 2),
                             0);
    std::memcpy(msg.data() + column_.offset, value, std::min<size_t>(bytes, column_.length + 2));
    return FieldText(column_, msg.data()) == text_;
}

void ColumnTextMatch::prepareString()
{
    const bool varying = column_.type == SQL_VARYING;
    std::vector<QByteArray> encodings;
    if (DecodesAsUtf8(column_.charSet)) {
        // Bytes that are no UTF-8 all read as U+FFFD: with one in the text, compare texts.
        if (text_.contains(QChar(0xFFFD))) {
            kind_ = Kind::Text;
            return;
        }
        // Reading drops a leading byte-order mark, so a value may carry one before the text.
        const QByteArray utf8 = text_.toUtf8();
        encodings = {utf8, QByteArray("\xEF\xBB\xBF") + utf8};
    } else {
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
        if (hasText(value.constData(), size_t(value.size())))
            candidates_.push_back(value);
    }
    kind_ = candidates_.empty() ? Kind::Never : Kind::Bytes;
}

void ColumnTextMatch::prepareScaled()
{
    const QChar separator = rtl::FormatSettings().DecimalSeparator;
    if (column_.scale > 0 || separator.isDigit() || separator == QLatin1Char('-')) {
        kind_ = Kind::Text;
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
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return;
    const int64_t value = negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
    bool fits = false;
    switch (column_.type) {
    case SQL_SHORT: {
        kind_ = Kind::Int16;
        const auto v = int16_t(value);
        fits = v == value && hasText(&v, sizeof v);
        break;
    }
    case SQL_LONG: {
        kind_ = Kind::Int32;
        const auto v = int32_t(value);
        fits = v == value && hasText(&v, sizeof v);
        break;
    }
    default:
        kind_ = Kind::Int64;
        fits = hasText(&value, sizeof value);
        break;
    }
    if (!fits)
        kind_ = Kind::Never;
    integer_ = value;
}

void ColumnTextMatch::prepareFloating()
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
    if (end != ascii.constData() + ascii.size())
        return;
    if (!std::isfinite(parsed)) {
        kind_ = Kind::Text;
        return;
    }
    // A text of at most fifteen digits reads back to a value with that text; its neighbours that
    // round to the same digits have it too, and no others: the values form one range.
    enum class Range { None, Found, TooWide };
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
        low_ = double(low);
        high_ = double(high);
        return Range::Found;
    };
    const bool single = column_.type == SQL_FLOAT;
    const Range found = single ? range(float(parsed)) : range(parsed);
    kind_ = found == Range::Found     ? (single ? Kind::Float : Kind::Double)
            : found == Range::TooWide ? Kind::Text
                                      : Kind::Never;
}

void ColumnTextMatch::prepareDateTime()
{
    // Where the regional formats can give two values one text, texts are compared.
    if (!rtl::DateTimeTextIsUnique()) {
        kind_ = Kind::Text;
        return;
    }
    rtl::DateTimeParts p;
    if (!rtl::ParseDateTimeTextExactly(text_, p))
        return;
    const QDate day(p.year, p.month, p.day);
    if (!day.isValid() || p.hour > 23 || p.minute > 59 || p.second > 59)
        return;
    date_ = int32_t(day.toJulianDay() - kFirebirdToJulian);
    second_ = uint32_t((p.hour * 60 + p.minute) * 60 + p.second);
    if (column_.type == SQL_TIMESTAMP) {
        const ISC_TIMESTAMP ts{date_, second_ * ISC_TIME_SECONDS_PRECISION};
        kind_ = hasText(&ts, sizeof ts) ? Kind::Timestamp : Kind::Never;
    } else {
        kind_ = hasText(&date_, sizeof date_) ? Kind::Date : Kind::Never;
    }
}

bool ColumnTextMatch::matchesValue(const uint8_t* p, const uint8_t* msg) const
{
    switch (kind_) {
    case Kind::Never:
        return false;
    case Kind::Always:
        return true;
    case Kind::Text:
        return FieldText(column_, msg) == text_;
    case Kind::Bytes:
        return std::any_of(candidates_.begin(), candidates_.end(), [p](const QByteArray& c) {
            return std::memcmp(p, c.constData(), size_t(c.size())) == 0;
        });
    case Kind::Int16:
        return load<int16_t>(p) == integer_;
    case Kind::Int32:
        return load<int32_t>(p) == integer_;
    case Kind::Int64:
        return load<int64_t>(p) == integer_;
    case Kind::Float: {
        const float v = load<float>(p);
        return v >= low_ && v <= high_;
    }
    case Kind::Double: {
        const double v = load<double>(p);
        return v >= low_ && v <= high_;
    }
    case Kind::Boolean:
        return (*p != 0) == (integer_ != 0);
    case Kind::Timestamp: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        // Fractions of a second are not in the text.
        return ts.timestamp_date == date_ && ts.timestamp_time / ISC_TIME_SECONDS_PRECISION == second_;
    }
    case Kind::Date:
        return load<int32_t>(p) == date_;
    }
    return false;
}

} // namespace db
