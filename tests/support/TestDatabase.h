#pragma once
// A fresh database for each test: a temporary folder that becomes the current directory, holding
// database.gdb, copied from a template made once per test program for each kind of database.
//
// With QUENDRA_TEST_ON_SERVER set, the same database is opened through the Firebird server that
// FB_TEST_SERVER_DIR names (the one CTest starts), with its password: the same tests then run
// against a server.

#include "PrivateServer.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class TestDatabase {
public:
    // `create` makes a new database at the path it is given; it runs once for each `kind` in a test
    // program. Each test then gets a copy.
    TestDatabase(const QString& kind, const std::function<void(const QString& path)>& create);
    virtual ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString dir() const { return dir_.path(); }
    QString databasePath() const { return dir_.filePath(QStringLiteral("database.gdb")); }
    // The name a connection opens it by: the path, or host/port:path on the server.
    QString databaseName() const;
    // The server's password; empty for the embedded engine.
    QString password() const { return server().password; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const;

    // Runs statements on a connection of its own (committed at once); returns the first column of
    // the first row of the last statement when it is a SELECT.
    QString exec(const QStringList& statements) const;
    QString scalar(const QString& select) const { return exec({select}); }
    // All rows of a SELECT, fields joined by '|'.
    QStringList rows(const QString& select) const;

protected:
    // The server the tests run against; not running without QUENDRA_TEST_ON_SERVER.
    static const TestServer& server();

private:
    QTemporaryDir dir_;
    QString previousDir_;
};

// A connection of a test's own, as a program holds one: the database, its one transaction, and a
// query on both. Bind puts another data set on them.
struct TestConnection {
    db::TIBDatabase database;
    db::TIBTransaction transaction;
    db::TIBQuery query;

    explicit TestConnection(const QString& databaseName, const QString& password = {},
                            const QString& queryName = QStringLiteral("Query1"));
    void Bind(db::TIBCustomDataSet& dataSet);
    // All rows of a SELECT run on the query, fields joined by '|'; the query stays open on it.
    QStringList rows(const QString& select);
};

// The same on any database name (a file, or host/port:path with a password).
QString ExecOn(const QString& databaseName, const QStringList& statements, const QString& password = {});
QStringList RowsOf(const QString& databaseName, const QString& select, const QString& password = {});

// The repository's folder.
QString SourceDir();

// Another desk in the middle of a change: `statement` run in a transaction of its own connection,
// not committed, so the rows it changed stay locked until commit() or until it goes (rolled back).
class UncommittedChange {
public:
    UncommittedChange(const QString& databaseName, const QString& statement, const QString& password = {});
    ~UncommittedChange();
    UncommittedChange(const UncommittedChange&) = delete;
    UncommittedChange& operator=(const UncommittedChange&) = delete;
    void commit();
    // Commits from a thread of its own as soon as a statement of another connection is running (a
    // write waiting for the rows this change holds).
    void commitOnceAnotherWaits();

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};
