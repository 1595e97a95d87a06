#pragma once
// The private Firebird server that CTest starts for these tests (scripts/fb-test-server), and shop
// databases on it.

#include "DatabaseSetup.h"
#include "TestDatabase.h"

#include <QFile>
#include <QtTest>

struct TestServer {
    QString host, port, password, dir;

    static TestServer FromEnvironment()
    {
        TestServer s;
        s.dir = qEnvironmentVariable("FB_TEST_SERVER_DIR");
        QFile env(s.dir + "/server.env");
        if (!env.open(QIODevice::ReadOnly))
            return s;
        for (const QByteArray& line : env.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            const QString value = text.section('=', 1);
            if (text.startsWith("FB_TEST_HOST="))
                s.host = value;
            else if (text.startsWith("FB_TEST_PORT="))
                s.port = value;
            else if (text.startsWith("FB_TEST_PASSWORD="))
                s.password = value;
        }
        return s;
    }
    bool running() const { return !port.isEmpty(); }
    // A database name the server opens: host/port:path.
    QString name(const QString& path, const QString& viaPort = {}) const
    {
        return QString("%1/%2:%3").arg(host, viaPort.isEmpty() ? port : viaPort, path);
    }
};

// A shop folder (query files, usage text) whose database lives on the server; the program there
// reaches it through quendra.ini, with the password in ISC_PASSWORD as a desk would have it.
struct ServerShop {
    TestShop folder;
    QString databaseName;

    ServerShop(const TestServer& server, bool demo = true, const QString& viaPort = {})
    {
        static int serial = 0;
        const QString file = QString("%1/shop-%2-%3.fdb").arg(server.dir).arg(QCoreApplication::applicationPid()).arg(++serial);
        QFile::remove(file);
        databaseName = server.name(file);
        CreateQuendraDatabase(databaseName, demo, "SYSDBA", server.password);
        QFile::remove(folder.databasePath()); // no embedded database beside it
        folder.writeFile("quendra.ini", QString("[Database]\nName=%1\nUser=SYSDBA\n")
                                            .arg(viaPort.isEmpty() ? databaseName : server.name(file, viaPort))
                                            .toUtf8());
        qputenv("ISC_PASSWORD", server.password.toUtf8());
    }
    ~ServerShop() { qunsetenv("ISC_PASSWORD"); }
};
