#pragma once
// A shop on a private Firebird server for the benchmarks that measure desks: the server is started
// in a temporary folder and stopped when the bench ends; the shop's folder holds the query files
// and the usage text, and, once set up as a desk, a quendra.ini that names the database on the
// server (the password is in ISC_PASSWORD, as a desk would have it).

#include "DatabaseSetup.h"
#include "PrivateServer.h"
#include "ShopGenerator.h"

#include <QDir>
#include <QTemporaryDir>

struct ServerBenchShop {
    QTemporaryDir dir;
    PrivateServer server{dir.filePath(QStringLiteral("server"))};
    QString file = dir.filePath(QStringLiteral("server/shop.fdb"));
    QString shopDir = dir.filePath(QStringLiteral("shop"));

    // A generated shop of `rentals` rentals (the demo shop when 0); with `stillOut` at 0 or more,
    // every rental returned but the newest `stillOut`.
    explicit ServerBenchShop(int rentals, int films = 2000, int customers = 1000, int stillOut = -1)
    {
        if (!server.running())
            return;
        if (rentals > 0) // made here, then the server's
            generateShop(file.toStdString(), films, customers, rentals, 1, stillOut);
        else
            CreateQuendraDatabase(server.name(file), true, QStringLiteral("SYSDBA"), server.password);
        QDir().mkpath(shopDir);
        CopyShopFiles(QStringLiteral(QUENDRA_SOURCE_DIR), shopDir);
    }
    bool ready() const { return server.running(); }
    QString databaseName(const QString& viaPort = {}) const { return server.name(file, viaPort); }
    // The shop's folder as a desk's, reaching the database through `viaPort` (a forwarder) or straight.
    void setUpDesk(const QString& viaPort = {}) const
    {
        SetUpServerDesk(shopDir, databaseName(viaPort), server.password);
    }
};
