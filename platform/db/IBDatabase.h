#pragma once
// The connection and the transaction, on Firebird's OO API.

#include "Firebird.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

class TIBTransaction;
class TIBCustomDataSet;

class TIBDatabase {
public:
    TIBDatabase() = default;
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;

    // A file name for the embedded engine, or host[/port]:path for a server.
    QString DatabaseName;
    // "user_name=…", "password=…" (lc_ctype is always UTF8).
    QStringList Params;
    int SQLDialect = 1;
    bool LoginPrompt = false;

    void SetDefaultTransaction(TIBTransaction* t) { defaultTransaction_ = t; }
    TIBTransaction* DefaultTransaction() const { return defaultTransaction_; }

    // Opening an open connection, or closing a closed one, does nothing. Closing closes every data
    // set on the connection and commits an active transaction; a commit that fails is rolled back
    // and reported (the connection is let go all the same).
    void Open();
    void Close();
    bool Connected() const { return bool(attachment_); }
    void SetConnected(bool c) { c ? Open() : Close(); }

    Firebird::IAttachment* Handle() const { return attachment_.get(); }

    // Creates a new database (dialect 1, UTF8) at DatabaseName and leaves it open.
    void CreateDatabase(int pageSize = 8192);

private:
    friend class TIBTransaction;
    friend class TIBCustomDataSet;
    QByteArray buildDpb(bool forCreate, int pageSize) const;
    QString param(const QString& key) const;
    void closeDataSets();

    Ref<Firebird::IAttachment> attachment_;
    TIBTransaction* defaultTransaction_ = nullptr;
    std::vector<TIBTransaction*> transactions_;
    std::vector<TIBCustomDataSet*> dataSets_;
};

class TIBTransaction {
public:
    TIBTransaction() = default;
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;

    void SetDefaultDatabase(TIBDatabase* database);
    TIBDatabase* DefaultDatabase() const { return database_; }

    bool InTransaction() const { return bool(transaction_); }
    bool Active() const { return InTransaction(); }
    // Read committed (record version, wait): every reading shows what other connections have
    // committed, and a single desk sees no difference.
    void StartTransaction();
    // Closes the data sets on the transaction, then commits (or rolls back).
    void Commit();
    void Rollback();
    // Commits and keeps the transaction's context: open data sets stay open and positioned.
    void CommitRetaining();

    Firebird::ITransaction* Handle() const { return transaction_.get(); }

    // The end applied when the connection closes: commit, else roll back and report.
    void EndForced();

private:
    friend class TIBCustomDataSet;
    friend class TIBDatabase;
    void closeDataSets();

    TIBDatabase* database_ = nullptr;
    Ref<Firebird::ITransaction> transaction_;
    std::vector<TIBCustomDataSet*> dataSets_;
};

} // namespace db
