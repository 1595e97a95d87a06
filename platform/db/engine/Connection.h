#pragma once
// The engine's side of the connection, the transaction and the data sets, kept out of their public
// headers: Firebird's attachment and transaction handles, the writes' own transactions, what a
// connection keeps for reuse during a run, and what happens when the connection is lost.
//
// What is kept saves the same work the same round trips to the server: prepared statements by
// their text, and the catalogue's description of each table opened. It is dropped when the program
// itself changes the schema and when the connection is made anew.

#include "Firebird.h"
#include "TableDescription.h"
#include "Watchdog.h"

#include <QString>
#include <functional>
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

// A TIBDatabase's connection: its attachment, what is kept for it, and the rules for losing it.
//
// - An error that says the connection is gone (EIBError::ConnectionLost) marks it lost
//   (NoteLost). Nothing more is said on it: its handles are only let go, and its statements are
//   not kept. The next action connects anew (TIBDatabase::Open); only once the new connection is
//   made are the old handles let go (LetGo), and each data set on it closed keeping its place, to
//   come back there (TDataSet::Resume).
// - Work on a connection known to be lost connects anew first. Work that met a lost connection
//   connects anew and runs once more (RunReconnectingOnce), with two exceptions. A write whose
//   commit was sent may have been stored: it is never run again, its error is reported, and the
//   next action connects anew. Nor is work whose connection was cut because the server did not
//   answer: connecting at once would wait as long again.
// - A write's statement that fails before its commit went with its transaction: the server rolls
//   back what a lost connection leaves uncommitted, so running it again stores it once.
class Connection {
public:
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

    bool Lost() const { return lost_; }
    // The server said the connection is gone.
    void MarkLost() { lost_ = bool(handle); }
    // Marks the connection lost when `e` says so; returns whether it did.
    bool NoteLost(const EIBError& e);
    // Lets the handles of a lost connection go, telling the server nothing.
    void LetGo();

    // A server transaction: read committed, record version, waiting; a write's waits for a row
    // another desk holds last `lockTimeout` seconds at most.
    Ref<Firebird::ITransaction> StartTransaction(bool write, int lockTimeout = 0);

    // Runs `work`; when it meets a lost connection, runs `reconnect` and `work` once more where the
    // rules above allow, else raises the error.
    void RunReconnectingOnce(const std::function<void()>& work, const std::function<void()>& reconnect);
    // A write's commit goes to the server (WriteTransaction::Commit).
    void CommitSending() { ++commitsSent_; }

private:
    bool lost_ = false;
    unsigned commitsSent_ = 0;
};

// A TIBTransaction's server transaction, the one the data sets read in.
struct ReadTransaction {
    Ref<Firebird::ITransaction> handle;
};

// The server transaction a data set reads in `transaction`; null without one.
Firebird::ITransaction* ReadHandle(const TIBTransaction* transaction);

// One write of the transaction: a read-committed server transaction, committed by Commit(), rolled
// back when it is left without (the write failed). It waits for a row another desk holds no longer
// than the connection's LockTimeout.
class WriteTransaction {
public:
    // Connects first where the transaction's database is not connected.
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
    Connection& connection_;
    Ref<Firebird::ITransaction> transaction_;
};

// Kept statements of a data set's connection: Take one for a text (prepared in the data set's
// transaction when none is kept), Give it back when done with it. A statement given back after the
// connection was lost is only let go.
// For tests: told the text of each statement a data set takes to run, kept or newly prepared.
void SetStatementObserver(std::function<void(const QString& sql)> observer);

Ref<Firebird::IStatement> TakeStatement(const TIBCustomDataSet& dataSet, const QString& sql);
void GiveStatement(const TIBCustomDataSet& dataSet, const QString& sql, Ref<Firebird::IStatement>& statement);

} // namespace db
