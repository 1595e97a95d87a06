#pragma once
// The engine's side of the connection, the transaction and the data sets, kept out of their public
// headers: Firebird's attachment and transaction handles, the writes' own transactions, and what a
// connection keeps for reuse during a run, so that the same work does not cost the same round trips
// to the server again: prepared statements by their text, and the catalogue's description of each
// table opened. What is kept is dropped when the program itself changes the schema and when the
// connection is made anew.
//
// The data layer's own, as Firebird.h is.

#include "Firebird.h"
#include "TableDescription.h"
#include "Watchdog.h"

#include <QString>
#include <list>
#include <map>
#include <unordered_set>

namespace db {

class TIBCustomDataSet;
class TIBTransaction;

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

private:
    struct Kept {
        QString sql;
        Ref<Firebird::IStatement> statement;
    };
    static constexpr size_t kCapacity = 64;
    std::list<Kept> kept_; // most recently returned first
    std::unordered_set<Firebird::IStatement*> lent_;
};

// A TIBDatabase's attachment, and what is kept for it.
struct Attachment {
    Ref<Firebird::IAttachment> handle;
    // The watch on a server connection's waits, from its attach until it is let go.
    std::unique_ptr<WatchedConnection> watch;
    StatementCache statements;
    std::map<QString, TableDescription> tables; // by the table's name in the catalogue

    void DropKept()
    {
        statements.Clear();
        tables.clear();
    }
};

// A TIBTransaction's server transaction, the one the data sets read in.
struct ReadTransaction {
    Ref<Firebird::ITransaction> handle;
};

// One write of the transaction: a read-committed server transaction, committed by Commit(), rolled
// back when it is left without (the write failed). It waits for a row another desk holds no longer
// than the connection's LockTimeout.
class WriteTransaction {
public:
    explicit WriteTransaction(TIBTransaction& owner);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    Firebird::ITransaction* Handle() const { return transaction_.get(); }
    // Runs `statement` in this transaction. A row held by another desk (the wait timed out, or the
    // other desk committed its change meanwhile) raises EIBError with the message for the clerk.
    void Execute(Firebird::IStatement* statement, InputMessage& in, Firebird::IMessageMetadata* outMeta,
                 void* out);
    void Commit();

private:
    Ref<Firebird::ITransaction> transaction_;
};

// Kept statements of a data set's connection: Take one for a text (prepared in the data set's
// transaction when none is kept), Give it back when done with it. A statement given back after the
// connection was lost is only let go.
Ref<Firebird::IStatement> TakeStatement(const TIBCustomDataSet& dataSet, const QString& sql);
void GiveStatement(const TIBCustomDataSet& dataSet, const QString& sql, Ref<Firebird::IStatement>& statement);

} // namespace db
