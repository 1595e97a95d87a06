#pragma once
// The private Firebird server that CTest starts for these tests (scripts/fb-test-server), and shop
// databases on it.

#include "DatabaseSetup.h"
#include "PrivateServer.h"
#include "TestShop.h"

#include <QFile>
#include <QtTest>

// A shop folder (query files, usage text) whose database lives on the server; the program there
// reaches it through quendra.ini, with the password in ISC_PASSWORD as a desk would have it.
struct ServerShop {
    TestShop folder;
    QString databaseName;

    ServerShop(const TestServer& server, bool demo = true, const QString& viaPort = {},
               TestShop::Schema schema = TestShop::Current)
    {
        static int serial = 0;
        const QString file = QString("%1/shop-%2-%3.fdb")
                                 .arg(server.dir)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++serial);
        QFile::remove(file);
        databaseName = server.name(file);
        CreateQuendraDatabase(databaseName, demo, "SYSDBA", server.password,
                              schema == TestShop::Old ? OldSchemaScript() : QString());
        QFile::remove(folder.databasePath()); // no embedded database beside it
        SetUpServerDesk(folder.dir(), server.name(file, viaPort), server.password);
    }
    ~ServerShop() { qunsetenv("ISC_PASSWORD"); }
};
