#pragma once
// A SELECT re-ordered by one of its result columns, for sorting a listed result on the server.
//
// The statement's own text is kept: comments, line ends, literals and a closing ';' stay where
// they are. Only its outermost ORDER BY changes: the column comes first (by its position in the
// result, which no alias or table name can make ambiguous) and the statement's own items follow
// to break ties, less those that name the column itself, so a sort by the column the statement
// orders by already reads the same index. A statement with no ORDER BY gets one before its FOR
// UPDATE or WITH LOCK, or at its end. Nulls take the server's places: first ascending, last
// descending.
//
// A statement that picks some of its rows (FIRST, SKIP, ROWS, OFFSET, FETCH at its outer level)
// picks them by its own order: it becomes a derived table, SELECT * FROM (…), sorted by the same
// ORDER BY of a position, so the rows are the same and only their order changes. Its own ORDER BY
// cannot follow as written (the names inside are not all known outside): its items follow by their
// positions among `result`'s columns, or, where one names none of them, the rows' numbers as they
// came.

#include "DB.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

class TDataSet;

struct SortColumn {
    SortColumn() = default;
    SortColumn(int at, bool downward, QStringList calledBy, QString collatedBy = {})
        : position(at), descending(downward), names(std::move(calledBy)), collation(std::move(collatedBy))
    {
    }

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

// `result`: what each column of the statement's result may be called (SortColumnOf), when known.
QString SortedStatement(const QString& statement, const SortColumn& column,
                        const std::vector<SortColumn>& result = {});

// SortColumnOf for every column of an open result, ascending.
std::vector<SortColumn> SortColumnsOf(const TDataSet& result);

// Raises EDatabaseError, in words for the user, when the statement whose result is open in
// `result` cannot be sorted so: it is no SELECT, or it picks some of its rows and a column of its
// result has no name of its own or the name of another (a derived table needs every column named
// once).
void CheckSortable(const QString& statement, const TDataSet& result);

} // namespace db
