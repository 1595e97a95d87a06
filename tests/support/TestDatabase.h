#pragma once
// A fresh Quendra database for each test: a temporary folder that becomes the current directory,
// holding database.gdb (copied from a template made once per test program), and, as an
// installation has them, the query files and Qnd.rtf.
//
// With QUENDRA_TEST_SHOP_ON_SERVER set, the same database is opened through the Firebird server
// that FB_TEST_SERVER_DIR names (the one CTest starts): the folder's quendra.ini names it there,
// with the password in ISC_PASSWORD, as a desk has it. The same tests then run against a server.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestShop {
public:
    enum Content { Empty, Demo };
    explicit TestShop(Content content = Demo, bool withQueryFiles = true);
    ~TestShop();

    QString dir() const { return dir_.path(); }
    QString databasePath() const { return dir_.filePath(QStringLiteral("database.gdb")); }
    // The name the program opens it by: the path, or host/port:path on the server.
    QString databaseName() const;
    QString path(const QString& name) const { return dir_.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const;

    // Runs statements on a connection of its own (committed at once); returns the first column of
    // the first row of the last statement when it is a SELECT.
    QString exec(const QStringList& statements) const;
    QString scalar(const QString& select) const { return exec({select}); }
    // All rows of a SELECT, fields joined by '|'.
    QStringList rows(const QString& select) const;

private:
    QTemporaryDir dir_;
    QString previousDir_;
};

// The same on any database name (a file, or host/port:path with a password).
QString ExecOn(const QString& databaseName, const QStringList& statements, const QString& password = {});
QStringList RowsOf(const QString& databaseName, const QString& select, const QString& password = {});

// The folder of the repository's query files.
QString SourceDir();
