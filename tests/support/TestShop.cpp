#include "TestShop.h"

#include "DatabaseSetup.h"

TestShop::TestShop(Content content, bool withQueryFiles)
    : TestDatabase(content == Demo ? QStringLiteral("demo") : QStringLiteral("empty"),
                   [content](const QString& path) { CreateQuendraDatabase(path, content == Demo); })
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
