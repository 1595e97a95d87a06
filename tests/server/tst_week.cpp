// A desk left open for days on a shared server: it holds back neither garbage collection nor the
// oldest active and snapshot transactions while other desks work, and it comes back by itself
// after its server restarts.

#include "../ui/ProgramFixture.h"
#include "ServerFixture.h"
#include "ServerStatistics.h"
#include "Unit11.h"
#include "Unit13.h"
#include "Unit8.h"
#include "Unit9.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace forms;
using namespace dbctrls;

namespace {

// "Új felvétele" in the rentals view, the first customer, film and price, "Felvesz".
void recordRental()
{
    Form1->Button3->Click();
    QTimer::singleShot(0, [] {
        SelectCell(Form9->DBGrid1, 0);
        Form9->Button1->Click();
        if (Form9->isVisible())
            Form9->Close();
    });
    Form1->Button7->Click();
}

// `count` rentals of the first customer, film and price, keys from 1001.
void addRentals(const ServerShop& shop, const TestServer& server, int count)
{
    ExecOn(shop.databaseName,
           {QString("insert into kolcsonzes (kind, tind, find, pind, kdatum, kdlejar) "
                    "select first %1 1000 + row_number() over (), 1, 1, 1, "
                    "'2026-12-01 10:00:00', '2026-12-02 10:00:00' from rdb$types a, rdb$types b")
                .arg(count)},
           server.password);
}

// A server of the case's own, which it stops and restarts, the demo shop on it, and the program at
// a desk of it.
struct DeskOnOwnServer {
    QTemporaryDir dir;
    PrivateServer server{dir.filePath("server")};
    ServerShop shop{server};
    RunningProgram desk;
};

} // namespace

// Each case starts a server of its own: they stop and restart it.
class TestWeek : public QObject {
    Q_OBJECT
private slots:
    void openDeskHoldsNothingBack();
    void deskComesBackAfterServerRestart();
    void editorAndExitAfterServerRestart();
    void newRentalWindowWhileServerAway();
    void listCutByTheRestartSaysSo();
};

void TestWeek::openDeskHoldsNothingBack()
{
    QTemporaryDir dir;
    PrivateServer server(dir.filePath("server"));
    QVERIFY(server.running());
    ServerShop shop(server);
    const QString path = shop.databaseName.section(':', 1);
    addRentals(shop, server, 1000);

    RunningProgram desk;
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    // The desk works a little (a rental, a posted edit), then stays with the rentals editor shown.
    recordRental();
    Form13->Show();
    db::TIBTable* rentals = Form13->IBTable1;
    rentals->Edit();
    rentals->FieldByName("KDLEJAR")->SetAsString("2026.12.20 10:00:00");
    rentals->Post();
    rentals->SetRecNo(500); // part of the table read, its cursor open
    QVERIFY(!rentals->AllFetched());
    Form1->Button11->Click();
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 1008); // the demo shop's 7, the desk's and the 1,000
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));

    // Another desk returns the same 1,000 rentals ten times over, then lists them.
    {
        DirectConnection other(shop.databaseName, "SYSDBA", server.password);
        db::TIBQuery q;
        other.Bind(q);
        for (int round = 0; round < 10; ++round) {
            q.SQL()->Assign({"update kolcsonzes set visszahozva = :stamp where kind between 1001 and 2000"});
            q.ParamByName("stamp")->SetAsString(QString("2026.12.1%1 12:00:00").arg(round));
            q.Open();
        }
        q.SQL()->Assign(
            {"select count(*) from kolcsonzes where visszahozva is not null and kind between 1001 and 2000"});
        q.Open();
        QCOMPARE(q.Fields(0)->AsString(), QString("1000"));
        other.database.Close();
    }

    // The server's collector removes what no transaction needs any more, a moment after the read
    // has shown it where: wait for it (as long as it takes, up to a limit).
    DatabaseStatistics stats;
    try {
        stats = StatisticsAfterCollection(server, path, "KOLCSONZES", 10, std::chrono::seconds(60));
    } catch (const rtl::Exception& e) {
        QFAIL(qPrintable(e.Message()));
    }
    qInfo("open desk: oldest transaction %lld, oldest active %lld, oldest snapshot %lld, next %lld; "
          "KOLCSONZES back versions %lld",
          stats.oldestTransaction, stats.oldestActive, stats.oldestSnapshot, stats.nextTransaction,
          stats.backVersions);
    QVERIFY2(stats.nextTransaction > 0 && stats.backVersions >= 0, qPrintable(stats.report));
    // Nothing of the ten rounds is kept for the open desk, and the markers follow the work.
    QVERIFY2(stats.backVersions <= 10, qPrintable(stats.report));
    QVERIFY2(stats.activeGap() <= 5, qPrintable(stats.report));
    QVERIFY2(stats.snapshotGap() <= 5, qPrintable(stats.report));

    // The open desk still sees the others' work at its next reading, and its editor still writes.
    Form1->Button11->Click();
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 8); // the 1,000 are back
    rentals->Edit();
    rentals->FieldByName("TIND")->SetAsString("2");
    rentals->Post();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    Form13->Close();
}

void TestWeek::deskComesBackAfterServerRestart()
{
    DeskOnOwnServer d;
    auto& [dir, server, shop, desk] = d;
    QVERIFY(server.running());
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    recordRental();
    // A customer's address typed in the editor and not posted when the window was closed.
    Form11->Show();
    SelectCell(Form11->DBGrid1, 1, 4);
    TypeIntoCell(Form11->DBGrid1, "Debrecen");
    QTest::keyClick(Form11->DBGrid1->Editor(), Qt::Key_Return); // the row is left in edit state
    QCOMPARE(Form11->IBTable1->State(), db::TDataSetState::dsEdit);
    Form11->Close();

    QVERIFY(server.restart());
    // The next view reconnects and lists; the row the editor holds is kept as typed.
    Form1->Button3->Click();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 15);

    // A rental recorded after the restart is stored once, beside the one before it.
    recordRental();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 16);
    QCOMPARE(RowsOf(shop.databaseName, "select count(*), count(distinct kind), max(kind) from kolcsonzes",
                    server.password),
             QStringList{"16|16|16"});

    // "Módosítás" on a rental: the rentals editor, which the new connection closed, opens at it.
    SelectCell(Form1->DBGrid1, 12, 0);
    const QString rental = Form1->DBGrid1->FirstColumnText();
    QString shown;
    QTimer::singleShot(0, [&] {
        shown = Form13->IBTable1->Active() ? Form13->IBTable1->Fields(0)->AsString() : QString();
        Form13->Close();
    });
    Form1->Button8->Click();
    QCOMPARE(shown, rental);
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));

    // The editor reads its table again when shown, the row still being edited as typed; posted, it
    // is stored.
    Form11->Show();
    QVERIFY(Form11->IBTable1->Active());
    QCOMPARE(Form11->IBTable1->State(), db::TDataSetState::dsEdit);
    QCOMPARE(Form11->IBTable1->RecNo(), 1);
    QCOMPARE(Form11->IBTable1->FieldByName("TLAKCIM")->AsString(), QString("Debrecen"));
    QCOMPARE(GridRows(Form11->DBGrid1).size(), 10);
    Form11->DBNavigator1->BtnClick(nbPost);
    Form11->Close();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QCOMPARE(
        RowsOf(shop.databaseName, "select count(*) from tagok where tlakcim = 'Debrecen'", server.password),
        QStringList{"1"});

    // While the server is down a view says why; once it is back, the next view lists.
    server.stop();
    Form1->Button1->Click();
    QCOMPARE(desk.errors.size(), 1);
    desk.errors.clear();
    QVERIFY(server.restart());
    Form1->Button1->Click();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 20);
    DataModule3->IBDatabase1->Close(); // before the server goes
}

void TestWeek::editorAndExitAfterServerRestart()
{
    DeskOnOwnServer d;
    auto& [dir, server, shop, desk] = d;
    QVERIFY(server.running());
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    const auto title = [&] {
        return RowsOf(shop.databaseName, "select fcim from filmek where find = 2", server.password);
    };

    // A film's title typed in the films and categories editor; the server restarts; the first post
    // connects anew and stores it.
    Form8->Show();
    SelectCell(Form8->DBGrid1, 1, 1);
    TypeIntoCell(Form8->DBGrid1, "Uj kopia");
    QVERIFY(server.restart());
    Form8->DBNavigator1->BtnClick(nbPost);
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QCOMPARE(title(), QStringList{"Uj kopia"});
    // The editor stays usable: its table at the row that was current, the navigator live, and the
    // categories, which the new connection closed, back while the window is shown.
    QVERIFY(Form8->IBTable1->Active());
    QCOMPARE(Form8->IBTable1->RecNo(), 1);
    QVERIFY(Form8->DBNavigator1->ButtonEnabled(nbEdit));
    QTRY_VERIFY(Form8->IBTable2->Active());
    QVERIFY(Form8->DBNavigator2->ButtonEnabled(nbRefresh));

    // Refresh after another restart: the first press reads the table again.
    QVERIFY(server.restart());
    Form8->DBNavigator1->BtnClick(nbRefresh);
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QVERIFY(Form8->IBTable1->Active());
    QCOMPARE(Form8->IBTable1->RecNo(), 1);
    Form8->Close();

    // "Kilép" after a restart: every change is stored already, and nothing is said.
    QVERIFY(server.restart());
    Form1->Button4->Click();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QVERIFY(forms::Application->Terminated());
}

void TestWeek::newRentalWindowWhileServerAway()
{
    DeskOnOwnServer d;
    auto& [dir, server, shop, desk] = d;
    QVERIFY(server.running());
    Form1->Button3->Click();
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        auto close = qScopeGuard([] {
            if (Form9->isVisible())
                Form9->Close();
        });
        SelectCell(Form9->DBGrid1, 1); // the second customer
        const QString customer = Form9->DBGrid1->FirstColumnText();
        const int customers = GridRows(Form9->DBGrid1).size();
        server.stop();
        Form9->Button1->Click(); // the server is away: its message, and the lists stay
        QCOMPARE(desk.errors.size(), 1);
        QVERIFY(Form9->isVisible());
        QCOMPARE(GridRows(Form9->DBGrid1).size(), customers);
        QCOMPARE(Form9->DBGrid1->FirstColumnText(), customer);
        desk.errors.clear();
        QVERIFY(server.restart());
        Form9->Button1->Click(); // back: recorded once, for the customer picked
        QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
        QVERIFY(!Form9->isVisible());
        QCOMPARE(RowsOf(shop.databaseName, "select count(*), max(tind) from kolcsonzes where kind = 15",
                        server.password),
                 QStringList{"1|" + customer});
    });
    Form1->Button7->Click();
    QVERIFY(ran);
    QCOMPARE(RowsOf(shop.databaseName, "select count(*) from kolcsonzes", server.password),
             QStringList{"15"});
    DataModule3->IBDatabase1->Close();
}

void TestWeek::listCutByTheRestartSaysSo()
{
    QTemporaryDir dir;
    PrivateServer server(dir.filePath("server"));
    QVERIFY(server.running());
    ServerShop shop(server);
    addRentals(shop, server, 5000);
    RunningProgram desk;
    Form1->Button3->Click(); // the rentals listed, a part of them read
    db::TIBQuery* rentals = DataModule3->IBQuery1;
    QVERIFY(!rentals->AllFetched());
    const int read = rentals->RecordCount();

    QVERIFY(server.restart());
    // The search needs every row: the first time the server's message, from then on that the list
    // is not whole; the rows read before stay.
    Form1->Edit1->SetText("nincs ilyen");
    Form1->Button13->Click();
    QCOMPARE(desk.errors.size(), 1);
    QVERIFY2(desk.errors.first().contains("connection", Qt::CaseInsensitive),
             qPrintable(desk.errors.first()));
    Form1->Button13->Click();
    QCOMPARE(desk.errors.size(), 2);
    QCOMPARE(desk.errors.last(),
             QString("A lista nem teljes: olvasása közben megszakadt a kapcsolat az adatbázissal. "
                     "Kérem, listázza újra."));
    QVERIFY(rentals->RecordCount() >= read);
    QVERIFY(rentals->RecordCount() < 5014);
    desk.errors.clear();
    Form1->Button3->Click(); // listed again: whole
    rentals->FetchAll();
    QCOMPARE(rentals->RecordCount(), 5014);
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    DataModule3->IBDatabase1->Close();
}

QTEST_MAIN(TestWeek)
#include "tst_week.moc"
