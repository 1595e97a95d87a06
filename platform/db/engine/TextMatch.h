#pragma once
// A text compared with one column's field text over many rows, without making the text of any
// row: the text is read once into the values that have it (FindValuesWithText, by the field text's
// own rules), and each row's value is then compared as the server sent it. Matches(msg) is, for
// every row, exactly FieldText(column, msg) == text.

#include "FieldText.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace db {

class ColumnTextMatch {
public:
    ColumnTextMatch(const ColumnLayout& column, const QString& text);

    bool Matches(const uint8_t* msg) const
    {
        if (ColumnIsNull(column_, msg))
            return matchesNull_;
        return matchesValue(msg + column_.offset, msg);
    }

private:
    bool matchesValue(const uint8_t* value, const uint8_t* msg) const;

    ColumnLayout column_;
    QString text_;
    bool matchesNull_;
    ValuesWithText values_;
};

} // namespace db
