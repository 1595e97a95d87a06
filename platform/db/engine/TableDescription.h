#pragma once
// A table as the server's catalogue describes it, as the table component needs it.

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

// A table as the catalogue describes it.
struct TableDescription {
    struct Column {
        QString name;
        bool required = false; // NOT NULL without a default
        bool computed = false;
    };
    bool plainTable = false; // not a view, a system or a temporary table
    std::vector<Column> columns;
    QStringList primaryKey; // in key order
};

} // namespace db
