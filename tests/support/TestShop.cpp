#include "TestShop.h"

#include "DatabaseSetup.h"

TestShop::TestShop(Content content, bool withQueryFiles)
    : TestDatabase(content == Demo ? QStringLiteral("demo") : QStringLiteral("empty"),
                   [content](const QString& path) { CreateQuendraDatabase(path, content == Demo); })
{
    if (withQueryFiles)
        CopyShopFiles(SourceDir(), dir());
    if (server().running()) {
        writeFile(QStringLiteral("quendra.ini"),
                  QStringLiteral("[Database]\nName=%1\nUser=SYSDBA\n").arg(databaseName()).toUtf8());
        qputenv("ISC_PASSWORD", password().toUtf8());
    }
}

TestShop::~TestShop()
{
    if (server().running())
        qunsetenv("ISC_PASSWORD");
}
