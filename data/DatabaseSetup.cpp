/*
 * Turns SQL scripts held as resources into single statements and runs them one by one to build a
 * new database, and puts the files a shop needs beside it. CreateQuendraDatabase drives the
 * database side: it makes a DirectConnection, creates the database through it, binds one query,
 * then feeds that query the schema, the demo rows and the statistics statements, in that order.
 * CopyShopFiles works on folders alone and needs no connection.
 */
#include "DatabaseSetup.h"

#include "SchemaUpgrade.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"

#include <QDir>
#include <QFile>

QStringList SplitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    auto finish = [&] {
        if (!current.trimmed().isEmpty())
            statements << current.trimmed();
        current.clear();
    };
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal runs to its closing quote; a doubled quote stays inside.
            qsizetype j = i + 1;
            // At a quote followed by another, the last condition steps onto the second and the
            // body steps past it. For 'it''s' from i = 0, j skips the pair at 3 and 4 and stops at
            // the closing quote, 6.
            while (j < n && (script[j] != c || (j + 1 < n && script[j + 1] == c && ++j)))
                ++j;
            // With no closing quote j ends at n, and mid() cuts the length to what is left of the
            // script.
            current += script.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            // Stops before the line break, which is then added as ordinary text and keeps the
            // words on either side apart.
            while (i + 1 < n && script[i + 1] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype close = script.indexOf(QLatin1String("*/"), i + 2);
            // Lands on the closing '/', which the loop's ++i then passes; an unclosed comment
            // swallows the rest of the script.
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char(';')) {
            finish();
        } else {
            current += c;
        }
    }
    finish();
    return statements;
}

// Resources of a static library are registered by hand.
static void initDataResources() { Q_INIT_RESOURCE(data); }

namespace {
QString resourceText(const QString& name)
{
    // The static's initializer runs once, before the first resource is opened.
    static const bool registered = (initDataResources(), true);
    Q_UNUSED(registered);
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
} // namespace

QString SchemaScript() { return resourceText(QStringLiteral(":/quendra/schema.sql")); }
QString DemoScript() { return resourceText(QStringLiteral(":/quendra/demo.sql")); }

DirectConnection::DirectConnection(const QString& name, const QString& user, const QString& password)
{
    database.DatabaseName = name;
    // An empty password is not sent (the embedded engine needs none).
    database.Params = {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password};
    transaction.SetDefaultDatabase(&database);
    database.SetDefaultTransaction(&transaction);
}

void DirectConnection::Bind(db::TIBCustomDataSet& dataSet)
{
    dataSet.SetDatabase(&database);
    dataSet.SetTransaction(&transaction);
}

void CreateQuendraDatabase(const QString& path, bool withDemo, const QString& user, const QString& password,
                           const QString& schema)
{
    DirectConnection connection(path, user, password);
    connection.database.CreateDatabase();
    // Declared after the connection, so it is destroyed before the database and transaction it is
    // bound to.
    db::TIBQuery query;
    connection.Bind(query);

    QStringList statements = SplitSqlScript(schema.isEmpty() ? SchemaScript() : schema);
    if (withDemo)
        statements << SplitSqlScript(DemoScript());
    // Firebird prepares one statement at a time, hence the split script.
    const auto run = [&](const QStringList& script) {
        for (const QString& sql : script) {
            query.SQL()->Assign({sql});
            query.Open();
            query.Close();
        }
    };
    run(statements);
    // With the demo shop in it, the rentals' statistics are counted, as a later start would.
    if (withDemo)
        run(RentalStatisticsStatements(query));
    connection.database.Close();
}

void CopyShopFiles(const QString& sourceDir, const QString& shopDir)
{
    const QDir source(sourceDir), shop(shopDir);
    shop.mkpath(QStringLiteral("sql-select"));
    QStringList files =
        QDir(source.filePath(QStringLiteral("sql-select"))).entryList({QStringLiteral("*.sql")}, QDir::Files);
    // The relative path then serves under both folders.
    for (QString& f : files)
        f.prepend(QStringLiteral("sql-select/"));
    files << QStringLiteral("Qnd.rtf");
    for (const QString& f : files) {
        // QFile::copy does not overwrite an existing file, so the older copy has to go first.
        QFile::remove(shop.filePath(f));
        QFile::copy(source.filePath(f), shop.filePath(f));
    }
}
