#pragma once
// The connection and the transaction, on Firebird's OO API.

#include "Errors.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class TIBTransaction;
class TIBCustomDataSet;
// The engine's side of each, kept out of this header (Engine.h, the data layer's own).
struct Attachment;
struct ReadTransaction;

class TIBDatabase {
public:
    TIBDatabase();
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;

    // A file name for the embedded engine, or host[/port]:path for a server.
    QString DatabaseName;
    // "user_name=…", "password=…" (lc_ctype is always UTF8).
    QStringList Params;
    int SQLDialect = 1;
    // How long one wait for a server's answer may last: then the action gives up with a message,
    // the connection is cut and the next action connects anew. No limit when zero; the embedded
    // engine's waits are not limited.
    std::chrono::seconds WaitLimit{0};
    // Seconds a write waits for a row that another connection is changing, before it gives up.
    int LockTimeout = 5;

    void SetDefaultTransaction(TIBTransaction* t) { defaultTransaction_ = t; }
    TIBTransaction* DefaultTransaction() const { return defaultTransaction_; }

    // Opening an open connection, or closing a closed one, does nothing. Closing closes every data
    // set on the connection and commits an active transaction; a commit that fails is rolled back
    // and reported, unless the connection is gone (the connection is let go all the same). The
    // transaction only reads, and every write is committed as it is made: a connection gone at the
    // end loses nothing, and nothing is said. Once the program has been asked to end, no connection
    // is opened.
    void Open();
    void Close();
    bool Connected() const;

    // The server said the connection is gone (it stopped or restarted, the network was cut). The
    // next Open connects anew; once it has, every data set on the old connection is closed keeping
    // its place, and can come back there (TDataSet::Resume), a table with its row being edited.
    void ConnectionLost();
    bool IsConnectionLost() const { return lost_; }

    // The engine's side: Firebird's attachment and what is kept for it (Engine.h).
    Attachment& Engine() const { return *engine_; }

    // Creates a new database (dialect 1, UTF8) at DatabaseName and leaves it open.
    void CreateDatabase(int pageSize = 8192);

    // Run each time the connection has been made (the first time, and anew after a lost one).
    std::function<void()> AfterConnect;

    // Runs `statements`, which may keep the server busy for a while (a schema change such as
    // CREATE INDEX on a big table), on a connection of its own to the same database in a thread of
    // its own, in one transaction that is committed at the end. Meanwhile the caller waits as for
    // long work (rtl::LongWork, told `what` with the seconds waited at %1): the user interface
    // keeps drawing, the progress window comes after a while, and giving up cancels the statements
    // at the server (rtl::EAbort). The transaction waits for no lock: what another connection
    // holds is refused at once (EIBError, Kind::InUse).
    void ExecuteApart(const QStringList& statements, const QString& what);

private:
    friend class TIBTransaction;
    friend class TIBCustomDataSet;
    QByteArray buildDpb(bool forCreate, int pageSize) const;
    QString param(const QString& key) const;
    void closeDataSets();
    void dropLostConnection();

    std::unique_ptr<Attachment> engine_;
    bool lost_ = false;
    TIBTransaction* defaultTransaction_ = nullptr;
    std::vector<TIBTransaction*> transactions_;
    std::vector<TIBCustomDataSet*> dataSets_;
};

// The program's one transaction. The data sets read in one read-committed, read-only server
// transaction that lasts as long as this one is active: Firebird counts such a transaction as
// committed from its start, so a desk left open holds back neither garbage collection nor the
// oldest active and snapshot transactions, and every reading shows what has been committed by then.
// Each write runs in a server transaction of its own that is committed at once (WriteTransaction):
// the work is durable as soon as it is done, and every data set and every other desk sees it at its
// next reading.
class TIBTransaction {
public:
    TIBTransaction();
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;

    void SetDefaultDatabase(TIBDatabase* database);
    TIBDatabase* DefaultDatabase() const { return database_; }

    bool InTransaction() const;
    bool Active() const { return InTransaction(); }
    void StartTransaction();
    // Closes the data sets on the transaction, then ends it.
    void Commit();

    // The engine's side: the server transaction the data sets read in (Engine.h).
    ReadTransaction& Engine() const { return *engine_; }

    // The end applied when the connection closes: commit, else roll back and report.
    void EndForced();

private:
    friend class TIBCustomDataSet;
    friend class TIBDatabase;
    void closeDataSets();

    TIBDatabase* database_ = nullptr;
    std::unique_ptr<ReadTransaction> engine_;
    std::vector<TIBCustomDataSet*> dataSets_;
};

} // namespace db
