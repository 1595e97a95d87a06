/*
 * Makes the shop database that tests start on and reads it back for comparison. The base class
 * builds or copies the database first; the constructor body then puts the query files and, on a
 * server, the desk's settings into the finished folder.
 */
#include "TestShop.h"

#include "DatabaseSetup.h"
#include "SchemaUpgrade.h"

#include <QFile>

QString OldSchemaScript()
{
    QFile f(SourceDir() + QStringLiteral("/tests/support/old-schema.sql"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

QStringList ShopRows(const TestDatabase& db)
{
    QStringList rows;
    for (const char* select : {"select * from fkategoria order by 1", "select * from filmek order by 1",
                               "select * from tagok order by 1", "select * from penzugy order by 1",
                               "select * from kolcsonzes order by 1"})
        rows << db.rows(QString::fromLatin1(select));
    return rows;
}

QStringList MissingStepsIn(const TestDatabase& db)
{
    TestConnection c(db.databaseName(), db.password());
    QStringList names;
    for (const SchemaStep& step : ReadSchemaState(c.query).missing)
        names << step.name;
    return names;
}

// The kind names both choices, such as demo-old for Demo with Old; without the suffix an
// old-schema shop could get a template with the current schema.
TestShop::TestShop(Content content, bool withQueryFiles, Schema schema)
    : TestDatabase((content == Demo ? QStringLiteral("demo") : QStringLiteral("empty")) +
                       (schema == Old ? QStringLiteral("-old") : QString()),
                   [content, schema](const QString& path) {
                       CreateQuendraDatabase(path, content == Demo, QStringLiteral("sysdba"), {},
                                             schema == Old ? OldSchemaScript() : QString());
                   })
{
    if (withQueryFiles)
        CopyShopFiles(SourceDir(), dir());
    if (server().running())
        SetUpServerDesk(dir(), databaseName(), password());
}

TestShop::~TestShop()
{
    // The variable belongs to the whole process and would otherwise outlive this shop.
    if (server().running())
        qunsetenv("ISC_PASSWORD");
}
