// Three desks recording rentals as fast as they can against a Firebird server on loopback (the
// private test server, started here and stopped at the end). Each desk is a process of its own
// with the program's data module and the new-rental window's INSERT; a key conflict with another
// desk is retried, as the staff would press "Felvesz" again. Prints rentals per second and checks
// that every rental is there once and no key is doubled.
//
//   bench_desks [rentals-per-desk=1000] [desks=3]

#include "ServerBench.h"
#include "Unit3.h"
#include "Unit9.h"
#include "db/Errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace {

// One desk: `count` rentals, each retried on a key conflict. Prints its conflicts.
int desk(int number, int count)
{
    TDataModule3 dm; // quendra.ini in the current folder names the server database
    int conflicts = 0, other = 0;
    for (int i = 0; i < count; ++i) {
        for (;;) {
            db::TIBQuery* q = dm.IBQuery1;
            q->Close();
            q->SQL()->Assign(TForm9::RentalInsertSql());
            q->ParamByName("tind")->SetAsString(QString::number(1 + (i + number) % 10));
            q->ParamByName("find")->SetAsString(QString::number(1 + i % 20));
            q->ParamByName("pind")->SetAsString(QString::number(1 + i % 4));
            q->ParamByName("kdatum")->SetAsString("2026.12.15 10:00:00");
            q->ParamByName("kdlejar")->SetAsString("2026.12.16 10:00:00");
            q->ParamByName("visszahozva")->Clear();
            try {
                q->Open();
                break;
            } catch (const db::EIBError& e) {
                if (!e.Message().contains("PRIMARY or UNIQUE KEY")) {
                    ++other;
                    std::fprintf(stderr, "desk %d: %s\n", number, e.what());
                    if (other > 10)
                        return 1;
                }
                ++conflicts;
            }
        }
    }
    std::printf("%d %d\n", conflicts, other);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--desk")
        return desk(args[2].toInt(), args[3].toInt());
    const int perDesk = args.value(1, "1000").toInt(), desks = args.value(2, "3").toInt();

    try {
        ServerBenchShop shop(0); // the demo shop
        if (!shop.ready())
            return 1;
        shop.setUpDesk();

        QElapsedTimer timer;
        timer.start();
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int d = 0; d < desks; ++d) {
            auto p = std::make_unique<QProcess>();
            p->setWorkingDirectory(shop.shopDir);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(app.applicationFilePath(), {"--desk", QString::number(d), QString::number(perDesk)});
            processes.push_back(std::move(p));
        }
        int conflicts = 0, errors = 0;
        for (auto& p : processes) {
            p->waitForFinished(-1);
            const QStringList counts = QString::fromUtf8(p->readAllStandardOutput()).split(' ');
            conflicts += counts.value(0).toInt();
            errors += counts.value(1).toInt() + (p->exitCode() != 0);
        }
        const double seconds = timer.elapsed() / 1000.0;

        DirectConnection connection(shop.databaseName(), "SYSDBA", shop.server.password);
        db::TIBQuery q;
        connection.Bind(q);
        q.SQL()->Assign({"select count(*), count(distinct kind), max(kind) from kolcsonzes where kind > 14"});
        q.Open();
        const int rows = q.Fields(0)->AsInteger(), keys = q.Fields(1)->AsInteger(),
                  top = q.Fields(2)->AsInteger();
        connection.database.Close();
        const int expected = perDesk * desks;
        std::printf(
            "desks %d, rentals %d in %.2f s: %.0f rentals/s; key conflicts retried %d; other errors %d\n",
            desks, rows, seconds, rows / seconds, conflicts, errors);
        std::printf("every rental present once: %s (rows %d, distinct keys %d, keys 15..%d)\n",
                    rows == expected && keys == expected && top == 14 + expected ? "yes" : "NO", rows, keys,
                    top);
        return (rows == expected && keys == expected && errors == 0) ? 0 : 1;
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
