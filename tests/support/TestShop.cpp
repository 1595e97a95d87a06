#include "TestShop.h"

#include "DatabaseSetup.h"

#include <QFile>

QString OldSchemaScript()
{
    QFile f(SourceDir() + QStringLiteral("/tests/support/old-schema.sql"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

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
    if (server().running())
        qunsetenv("ISC_PASSWORD");
}
