#pragma once
// A SELECT re-ordered by one of its result columns, for sorting a listed result on the server.
//
// The statement's own text is kept: comments, line ends, literals and a closing ';' stay where
// they are. Only its outermost ORDER BY changes: the column comes first (by its position in the
// result, which no alias or table name can make ambiguous) and the statement's own items follow
// to break ties, less those that name the column itself, so a sort by the column the statement
// orders by already reads the same index. A statement with no ORDER BY gets one before its ROWS,
// OFFSET, FETCH, FOR UPDATE or WITH LOCK, or at its end. Nulls take the server's places: first
// ascending, last descending.

#include "FieldText.h"

#include <QString>
#include <QStringList>

namespace db {

struct SortColumn {
    int position = 1; // in the result, from 1
    bool descending = false;
    // What the statement's own ORDER BY may call the column (compared without regard to case).
    QStringList names;
    // The collation the column's texts are compared by; empty for the column's own.
    QString collation;
};

// The column at `index` (from 0) of a result: its name in the result, its table's column name and
// that name qualified by the table; a text column in UTF8 sorted by `textCollation` when given.
SortColumn SortColumnOf(const ColumnInfo& column, int index, bool descending,
                        const QString& textCollation = {});

QString SortedStatement(const QString& statement, const SortColumn& column);

} // namespace db
