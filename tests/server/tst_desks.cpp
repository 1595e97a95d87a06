// Several desks on one database on a Firebird server (the private one CTest starts on loopback):
// what one desk commits, the others list at their next reading; two desks recording a rental at
// the same moment lose nothing, double no key and see no error; a killed desk loses nothing; a
// wrong password or an unreachable server at start-up leaves a usable program; a desk whose server
// goes silent gives the action up after its limit and stays usable; a desk asked to end (the
// session logging out) ends, whatever window is open and even with its server gone or silent; a
// desk whose user may not change the schema works on a database of an earlier version, and says
// once what to run.

#include "../ui/ProgramFixture.h"
#include "Forwarder.h"
#include "OtherDesk.h"
#include "ServerFixture.h"
#include "Unit9.h"

#include <QProcess>
#include <QScopeGuard>
#include <csignal>
#include <unistd.h>

using namespace forms;

namespace {

// The desk's limit on one wait for the server's answer, in its quendra.ini.
void setServerTimeout(const QString& folder, int seconds)
{
    QFile ini(folder + "/quendra.ini");
    QVERIFY(ini.open(QIODevice::Append));
    ini.write(QString("ServerTimeout=%1\n").arg(seconds).toUtf8());
}

} // namespace

class TestDesks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        server_ = TestServer::FromEnvironment();
        if (!server_.running())
            QSKIP("no test server (run through ctest, which starts scripts/fb-test-server)");
    }

    void rentalAppearsAtOtherDesk();
    void returnLeavesOtherDesksFilmsOut();
    void concurrentRentalsDoubleNoKey();
    void killedDeskLosesNothing();
    void wrongPassword();
    void serverBackAfterStartUp();
    void exitAfterLostConnectionSaysNothing();
    void silentServerGivesUp_data();
    void silentServerGivesUp();
    void longReadOfShortWaitsGoesOn();
    void endRequestEndsProgram_data();
    void endRequestEndsProgram();
    void userWithoutSchemaRights();

private:
    TestServer server_;
};

void TestDesks::rentalAppearsAtOtherDesk()
{
    ServerShop shop(server_);
    RunningProgram deskB; // the program at this desk
    QVERIFY2(deskB.errors.isEmpty(), qPrintable(deskB.errors.join('\n')));
    Form1->Button3->Click();
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 14);
    Form1->Button10->Click();
    const int overdue = GridRows(Form1->DBGrid1).size();

    // Desk A records an overdue rental while desk B's transaction is running.
    ExecOn(
        shop.databaseName,
        {"insert into kolcsonzes values (15, 1, 2, 1, '2026-01-01 10:00:00', '2026-01-02 10:00:00', null)"},
        server_.password);
    Form1->Button3->Click();
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 15);
    Form1->Button10->Click();
    QCOMPARE(GridRows(Form1->DBGrid1).size(), overdue + 1);
}

void TestDesks::returnLeavesOtherDesksFilmsOut()
{
    ServerShop shop(server_);
    RunningProgram deskB;
    Form1->Button11->Click();
    const QStringList before = GridRows(Form1->DBGrid1);
    QVERIFY(before.join('\n').contains("Üvegtigris"));
    ExecOn(shop.databaseName, {"update kolcsonzes set visszahozva = 'now' where kind = 6"}, server_.password);
    Form1->Button11->Click();
    const QStringList after = GridRows(Form1->DBGrid1);
    QCOMPARE(after.size(), before.size() - 1);
    QVERIFY(!after.join('\n').contains("Üvegtigris"));
}

void TestDesks::concurrentRentalsDoubleNoKey()
{
    ServerShop shop(server_);
    RunningProgram desk;
    Form1->Button3->Click();
    std::unique_ptr<OtherDeskRental> other;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        SelectCell(Form9->DBGrid1, 1);
        // The other desk has computed key 15 and holds it uncommitted when this desk presses
        // "Felvesz": this one waits for it, is refused the key, and runs again with the next.
        other = std::make_unique<OtherDeskRental>(shop.databaseName, server_.password, 1);
        Form9->Button1->Click();
        if (Form9->isVisible())
            Form9->Close();
    });
    Form1->Button7->Click();
    QVERIFY(ran);
    QVERIFY(other->SawWaiting());
    other.reset();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QCOMPARE(RowsOf(shop.databaseName, "select kind, tind from kolcsonzes where kind > 14 order by kind",
                    server_.password),
             (QStringList{"15|1", "16|2"}));
    QCOMPARE(
        RowsOf(shop.databaseName, "select count(*), count(distinct kind) from kolcsonzes", server_.password),
        QStringList{"16|16"});
}

void TestDesks::killedDeskLosesNothing()
{
    ServerShop shop(server_);
    QProcess desk;
    desk.setProgram(QCoreApplication::applicationFilePath());
    desk.setArguments({"--record-rentals-and-wait"});
    desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desk.start();
    QVERIFY(desk.waitForReadyRead(60000));
    QCOMPARE(desk.readLine().trimmed(), QByteArray("recorded"));
    ::kill(pid_t(desk.processId()), SIGKILL);
    QVERIFY(desk.waitForFinished());
    QCOMPARE(RowsOf(shop.databaseName, "select count(*) from kolcsonzes where kind > 14", server_.password),
             QStringList{"5"});
}

void TestDesks::wrongPassword()
{
    ServerShop shop(server_);
    qputenv("ISC_PASSWORD", "rossz-jelszo-123");
    RunningProgram desk;
    QVERIFY(!desk.errors.isEmpty());
    for (const QString& e : desk.errors) {
        QVERIFY2(e.contains("Your user name and password are not defined"), qPrintable(e));
        QVERIFY(!e.contains("rossz-jelszo-123") && !e.contains(server_.password));
    }
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), 0);
    desk.errors.clear();
    Form1->Button2->Click(); // still usable: it tries again and says why
    QCOMPARE(desk.errors.size(), 1);
    QVERIFY(Form1->isEnabled());
}

void TestDesks::serverBackAfterStartUp()
{
    Forwarder forwarder(server_.port.toInt());
    ServerShop shop(server_, true, QString::number(forwarder.port()));
    RunningProgram desk;
    QVERIFY(!desk.errors.isEmpty());
    QVERIFY2(desk.errors.first().contains("Unable to complete network request"),
             qPrintable(desk.errors.first()));
    desk.errors.clear();
    QVERIFY(forwarder.start()); // the server can be reached again
    Form1->Button1->Click();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 20);
    DataModule3->IBDatabase1->Close(); // before the forwarder goes
}

void TestDesks::exitAfterLostConnectionSaysNothing()
{
    Forwarder forwarder(server_.port.toInt());
    QVERIFY(forwarder.start());
    ServerShop shop(server_, true, QString::number(forwarder.port()));
    RunningProgram desk;
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    Form1->Button3->Click();
    SelectCell(Form1->DBGrid1, 5); // rental 6, out
    Form1->Button14->Click();      // returned, stored at once
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    forwarder.stop(); // the connection is lost before the end of the day
    Form1->Button4->Click();
    // Every change was stored as it was made: nothing is lost, and nothing is said.
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QVERIFY(!DataModule3->IBDatabase1->Connected());
    QVERIFY(forms::Application->Terminated());
    QCOMPARE(RowsOf(shop.databaseName,
                    "select count(*) from kolcsonzes where kind = 6 and visszahozva is not null",
                    server_.password),
             QStringList{"1"});
}

void TestDesks::silentServerGivesUp_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("said");
    QTest::newRow("listing a view") << "listing a view" << 2 << "2 másodperc alatt sem válaszolt";
    QTest::newRow("returning a rental") << "returning a rental" << 2 << "2 másodperc alatt sem válaszolt";
    // The connection the silence cut is made anew by the next action, through the silence.
    QTest::newRow("connecting anew") << "connecting anew" << 2 << "2 másodperc alatt sem válaszolt";
    // Closing gives the server a few seconds, whatever the limit; a connection already cut is
    // only let go.
    QTest::newRow("Kilép") << "Kilép" << 600
                           << "Kilépéskor az adatbázis-szerver 5 másodperc alatt sem válaszolt";
    QTest::newRow("Kilép after a cut") << "Kilép after a cut" << 2 << "2 másodperc alatt sem válaszolt";
}

void TestDesks::silentServerGivesUp()
{
    QFETCH(QString, action);
    QFETCH(int, limit);
    QFETCH(QString, said);
    Forwarder forwarder(server_.port.toInt());
    QVERIFY(forwarder.start());
    ServerShop shop(server_, true, QString::number(forwarder.port()));
    setServerTimeout(shop.folder.dir(), limit);
    RunningProgram desk;
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    Form1->Button3->Click();
    const QStringList rentals = GridRows(Form1->DBGrid1);
    const int out = int(rentals.indexOf(QRegularExpression("^6\\|.*\\|$"))); // rental 6, not returned
    QVERIFY(out >= 0);
    const auto act = [&] {
        if (action == "returning a rental") {
            SelectCell(Form1->DBGrid1, out);
            Form1->Button14->Click();
        } else if (action.startsWith("Kilép")) {
            if (action == "Kilép after a cut")
                Form1->Button3->Click();
            Form1->Button4->Click();
        } else {
            Form1->Button3->Click();
        }
    };

    forwarder.hold(true);
    if (action == "connecting anew") {
        Form1->Button3->Click(); // cut: the connection is let go
        QCOMPARE(desk.errors.size(), 1);
        desk.errors.clear();
    }
    act();
    QVERIFY(forwarder.heldFromClients() > 0);
    QCOMPARE(desk.errors.size(), 1);
    QVERIFY2(desk.errors.first().contains(said), qPrintable(desk.errors.first()));
    if (action.startsWith("Kilép")) {
        QVERIFY(forms::Application->Terminated()); // and the program ends
        return;
    }

    // Nothing was changed; once the server answers again, the same action works.
    QCOMPARE(RowsOf(shop.databaseName, "select count(*) from kolcsonzes where visszahozva is null",
                    server_.password),
             QStringList{"7"});
    forwarder.hold(false);
    desk.errors.clear();
    Form1->Button3->Click();
    act();
    QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
    QCOMPARE(GridRows(Form1->DBGrid1).size(), rentals.size());
    QCOMPARE(RowsOf(shop.databaseName, "select count(*) from kolcsonzes where visszahozva is null",
                    server_.password),
             QStringList{action == "returning a rental" ? "6" : "7"});
    DataModule3->IBDatabase1->Close(); // before the forwarder goes
}

// The limit is on one wait, not on a long read: every round trip here takes 0.2 s, and reading
// 20,000 rows takes about twenty of them, longer than the limit of 2 s together.
void TestDesks::longReadOfShortWaitsGoesOn()
{
    ServerShop shop(server_);
    ExecOn(shop.databaseName,
           {"create table sok (n integer, t varchar(20))",
            "insert into sok select first 20000 row_number() over (), 'sor' from rdb$types a, rdb$types b"},
           server_.password);
    Forwarder forwarder(server_.port.toInt(), std::chrono::milliseconds(100));
    QVERIFY(forwarder.start());
    TestConnection desk(server_.name(shop.databaseName.section(':', 1), QString::number(forwarder.port())),
                        server_.password);
    desk.database.WaitLimit = std::chrono::seconds(2);
    desk.query.SQL()->Assign({"SELECT n, t FROM sok"});
    desk.query.Open();
    forwarder.resetCount();
    desk.query.Last();
    QCOMPARE(desk.query.RecordCount(), 20000);
    QVERIFY2(forwarder.roundTrips() > 10, qPrintable(QString::number(forwarder.roundTrips())));
    desk.database.Close();
}

void TestDesks::endRequestEndsProgram_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("request");
    QTest::newRow("entry window open, SIGTERM") << "entry window open"
                                                << "SIGTERM";
    QTest::newRow("entry window open, SIGINT") << "entry window open"
                                               << "SIGINT";
    QTest::newRow("entry window open, logout") << "entry window open"
                                               << "logout";
    QTest::newRow("close handler failing, its error box open, SIGTERM") << "close handler failing"
                                                                        << "SIGTERM";
    QTest::newRow("server gone, entry window open, SIGTERM") << "server gone"
                                                             << "SIGTERM";
    // Waiting inside the database client for a server that does not answer.
    QTest::newRow("server silent while listing, SIGTERM") << "server silent while listing"
                                                          << "SIGTERM";
    QTest::newRow("server silent while listing, SIGINT") << "server silent while listing"
                                                         << "SIGINT";
    QTest::newRow("server silent at start-up, SIGTERM") << "server silent at start-up"
                                                        << "SIGTERM";
}

void TestDesks::endRequestEndsProgram()
{
    QFETCH(QString, scenario);
    QFETCH(QString, request);
    Forwarder forwarder(server_.port.toInt());
    std::unique_ptr<TestShop> embedded;
    std::unique_ptr<ServerShop> remote;
    const bool silent = scenario.startsWith("server silent");
    if (scenario == "server gone" || silent) {
        forwarder.start();
        remote = std::make_unique<ServerShop>(server_, true, QString::number(forwarder.port()));
        setServerTimeout(remote->folder.dir(), 600); // only the request can end the wait
    } else {
        embedded = std::make_unique<TestShop>();
    }
    QProcess desk;
    desk.setProgram(QCoreApplication::applicationFilePath());
    desk.setArguments({"--wait-in-modal-window", scenario, request});
    desk.setWorkingDirectory(remote ? remote->folder.dir() : embedded->dir());
    forwarder.hold(scenario == "server silent at start-up");
    desk.start();
    QVERIFY(desk.waitForReadyRead(60000));
    QCOMPARE(desk.readLine().trimmed(), QByteArray("ready"));
    if (scenario == "server gone")
        forwarder.stop();
    if (scenario == "server silent while listing") {
        forwarder.hold(true);
        desk.write("list\n");
    }
    if (silent) // the desk waits for the server's answer
        QTRY_VERIFY_WITH_TIMEOUT(forwarder.heldFromClients() > 0, 30000);
    if (request != "logout") // the desk asks itself, as the session manager would
        ::kill(pid_t(desk.processId()), request == "SIGINT" ? SIGINT : SIGTERM);
    const bool ended = desk.waitForFinished(30000);
    if (!ended) {
        desk.kill();
        desk.waitForFinished();
    }
    QVERIFY2(ended, "the desk is still running");
    QCOMPARE(desk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desk.exitCode(), 0);
    // Nothing is reported: every change was stored as it was made, even with the server gone.
    const QString said = QString::fromUtf8(desk.readAllStandardError());
    const QString reported = said.split('\n').filter(QRegularExpression("^tst_desks: ")).join('\n');
    if (silent)
        QVERIFY2(reported.contains("A program leállítását kérték, ezért nem vár tovább"), qPrintable(said));
    else
        QVERIFY2(reported.isEmpty(), qPrintable(said));
}

// The shop's desks log in as a user of their own, with the rights to read and write the rows and
// no more; the database was made by an earlier version.
void TestDesks::userWithoutSchemaRights()
{
    ServerShop shop(server_, true, {}, TestShop::Old);
    const QString user = QString("KASSZA_%1").arg(QCoreApplication::applicationPid());
    const QString password = "Kassza-jelszo-1";
    QStringList setUp{QString("create user %1 password '%2'").arg(user, password)};
    for (const char* table : {"FKATEGORIA", "FILMEK", "TAGOK", "PENZUGY", "KOLCSONZES"})
        setUp << QString("grant select, insert, update, delete on %1 to user %2").arg(table, user);
    ExecOn(shop.databaseName, setUp, server_.password);
    const auto dropUser =
        qScopeGuard([&] { ExecOn(shop.databaseName, {"drop user " + user}, server_.password); });
    shop.folder.writeFile("quendra.ini",
                          QString("[Database]\nName=%1\nUser=%2\n").arg(shop.databaseName, user).toUtf8());
    qputenv("ISC_PASSWORD", password.toUtf8());
    {
        RunningProgram desk;
        MessageDlgSetNextAnswer(mrOk);
        QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
        // Told once the start is over, in Hungarian, with the command for the administrator.
        QTRY_COMPARE(MessageDlgHistory().size(), size_t(1));
        QCOMPARE(MessageDlgHistory()[0].type, mtWarning);
        QVERIFY2(MessageDlgHistory()[0].msg.contains("nem egészítheti ki") &&
                     MessageDlgHistory()[0].msg.endsWith("quendra-createdb --upgrade " + shop.databaseName),
                 qPrintable(MessageDlgHistory()[0].msg));

        // The desk works as before: the lists, a sort, a rental.
        QCOMPARE(GridRows(Form1->DBGrid1).size(), 20);
        Form1->Button10->Click();
        QVERIFY(GridRows(Form1->DBGrid1).size() > 0);
        Form1->Button2->Click();
        Form1->DBGrid1TitleClick(1);
        QCOMPARE(DataModule3->TextCollation(), QString());
        Form1->Button3->Click();
        QTimer::singleShot(0, [] {
            Form9->Button1->Click();
            if (Form9->isVisible())
                Form9->Close();
        });
        Form1->Button7->Click();
        QVERIFY2(desk.errors.isEmpty(), qPrintable(desk.errors.join('\n')));
        QCOMPARE(GridRows(Form1->DBGrid1).size(), 15);
        QCoreApplication::processEvents();
        QCOMPARE(MessageDlgHistory().size(), size_t(1));
    }
    // Nothing was added: only the first versions' own index.
    QCOMPARE(RowsOf(shop.databaseName,
                    "select count(*) from rdb$indices where rdb$index_name starting with 'IX_KOLCSONZES_'",
                    server_.password),
             QStringList{"1"});
}

// A desk that opens the new-rental window, says "ready" and waits for a request to end. With a
// failing close handler, the window's close box has failed and the error box waits for OK. With a
// silent server it lists the rentals when told to, or it says "ready" as it starts, and waits.
static int waitInModalWindow(const QString& scenario, const QString& request)
{
    int argc = 1;
    char name[] = "tst_desks";
    char* argv[] = {name, nullptr};
    Application->Initialize(argc, argv);
    if (scenario == "server silent at start-up") {
        std::printf("ready\n");
        std::fflush(stdout);
        CreateProgram();
        return Application->Run();
    }
    CreateProgram();
    if (scenario == "server silent while listing") {
        QTimer::singleShot(0, [] {
            std::printf("ready\n");
            std::fflush(stdout);
            char line[16];
            if (std::fgets(line, sizeof line, stdin))
                Form1->Button3->Click();
        });
        return Application->Run();
    }
    const auto ready = [request] {
        std::printf("ready\n");
        std::fflush(stdout);
        if (request == "logout")
            QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    };
    QTimer::singleShot(0, [=] {
        Form1->Button3->Click(); // the rentals view: "Új felvétele" shows the new-rental window
        QTimer::singleShot(0, [=] {
            if (scenario != "close handler failing")
                return ready();
            QFile::remove("sql-select/kolcsonzes.sql"); // closing lists the rentals again, which fails
            QTimer::singleShot(0, ready);
            Form9->close();
        });
        Form1->Button7->Click();
    });
    return Application->Run();
}

// A desk that records five rentals through the data module's shared query, then waits to be killed.
static int recordRentalsAndWait()
{
    TDataModule3 desk;
    for (int i = 0; i < 5; ++i) {
        db::TIBQuery* q = desk.IBQuery1;
        q->Close();
        q->SQL()->Assign(TForm9::RentalInsertSql());
        for (const char* key : {"tind", "find", "pind"})
            q->ParamByName(key)->SetAsString("1");
        q->ParamByName("kdatum")->SetAsString("2026.12.15 10:00:00");
        q->ParamByName("kdlejar")->SetAsString("2026.12.16 10:00:00");
        q->ParamByName("visszahozva")->Clear();
        q->Open();
    }
    std::printf("recorded\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--record-rentals-and-wait") == 0)
        return recordRentalsAndWait();
    if (argc == 4 && std::strcmp(argv[1], "--wait-in-modal-window") == 0)
        return waitInModalWindow(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    QApplication app(argc, argv);
    TestDesks t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_desks.moc"
