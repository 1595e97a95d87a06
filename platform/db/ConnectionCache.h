#pragma once
// What a connection keeps for reuse during a run, so that the same work does not cost the same
// round trips to the server again: prepared statements by their text, and the catalogue's
// description of each table opened. Dropped when the program itself changes the schema and when
// the connection is made anew. (Internal to the data layer.)

#include "Firebird.h"
#include "TableDescription.h"

#include <QString>
#include <list>
#include <map>
#include <unordered_set>

namespace db {

// Prepared statements by their text. A statement is lent whole: while one data set holds it (its
// cursor may be open) another use of the same text prepares a statement of its own. The least
// recently returned go first when the cache is full (texts that differ every time, such as one
// with the current time in a literal, only pass through).
class StatementCache {
public:
    ~StatementCache() { Clear(); }
    // One kept from earlier, or prepared now (in dialect 1, with its metadata).
    Ref<Firebird::IStatement> Take(Firebird::IAttachment* att, Firebird::ITransaction* tra,
                                   const QString& sql);
    // Back for the next use of `sql`; a statement lent before the cache was cleared is let go.
    void Give(const QString& sql, Ref<Firebird::IStatement> statement);
    void Clear();
    size_t Size() const { return kept_.size(); }

private:
    struct Kept {
        QString sql;
        Ref<Firebird::IStatement> statement;
    };
    static constexpr size_t kCapacity = 64;
    std::list<Kept> kept_; // most recently returned first
    std::unordered_set<Firebird::IStatement*> lent_;
};

struct ConnectionCache {
    StatementCache statements;
    std::map<QString, TableDescription> tables; // by the table's name in the catalogue

    void Clear()
    {
        statements.Clear();
        tables.clear();
    }
};

} // namespace db
