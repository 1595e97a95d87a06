/*
 * Tests the script that starts, reports on and stops a Firebird test server, by running it under
 * bash and connecting to the server it launches. initTestCase starts one server in a temporary
 * directory and loads server.env into env_, from which the tests take the host, port, password and
 * process id. All tests share that server and Qt Test runs them in declaration order, so the one
 * that stops it has to stay last.
 */
#include "BareConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// An exitCode of -1 stands for a run that timed out, did not start or crashed.
struct ScriptRun {
    int exitCode;
    QByteArray output;
};

ScriptRun runScript(const QString& command, const QString& dir)
{
    QProcess p;
    // Merging both channels puts error messages into the failure text and lets the password check
    // in settingsFileIsPrivate cover standard error too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", {FB_TEST_SERVER_SCRIPT, command, dir});
    if (!p.waitForFinished(60'000)) {
        p.kill();
        // Waits once more after the kill so that the process is reaped and its last output can be
        // read.
        p.waitForFinished();
        return {-1, p.readAll()};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// A stopped server may linger as a zombie until its new parent reaps it: that counts as gone.
bool isRunning(int pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    // toInt gives 0 for text that is no number, and such a pid counts as not running.
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the command name, which stands in parentheses and may itself hold
    // spaces or ')', hence the search from the end. In "123 (firebird) S 1" the last ')' is at 13
    // and the state at 15.
    const auto close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

} // namespace

class TestFbTestServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void settingsFileIsPrivate();
    void databaseThroughServer();
    void wrongPasswordIsRefused();
    void secondStartIsRefused();
    void stopEndsTheServer();

private:
    // Builds HOST/PORT:/folder/file, the form that makes the client go over the network instead of
    // opening the file itself.
    std::string remote(const char* file) const
    {
        return QString("%1/%2:%3/%4")
            .arg(env_["FB_TEST_HOST"], env_["FB_TEST_PORT"], dir_.path(), file)
            .toStdString();
    }

    QTemporaryDir dir_;
    // Kept from the start command so that a later test can search it for the password.
    QByteArray startOutput_;
    // Empty until server.env has been read; cleanupTestCase takes that as having no server to
    // stop.
    QMap<QString, QString> env_;
};

void TestFbTestServer::initTestCase()
{
    // A skip in initTestCase skips every test of the class.
    if (!QFileInfo::exists("/usr/sbin/firebird"))
        QSKIP("/usr/sbin/firebird is missing (scripts/install-deps installs firebird3.0-server)");
    QVERIFY(dir_.isValid());
    const auto run = runScript("start", dir_.path());
    startOutput_ = run.output;
    QVERIFY2(run.exitCode == 0, run.output.constData());

    QFile f(dir_.filePath("server.env"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Splits at the first '=' only, so a value may contain more of them: "A=b=c" gives "b=c".
    for (const auto& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        env_.insert(line.section('=', 0, 0), line.section('=', 1));
    for (const char* key : {"FB_TEST_HOST", "FB_TEST_PORT", "FB_TEST_PASSWORD", "FB_TEST_PID", "FB_TEST_DIR"})
        QVERIFY2(!env_.value(key).isEmpty(), key);
}

void TestFbTestServer::cleanupTestCase()
{
    // Also runs after stopEndsTheServer, and then the result of the second stop is ignored. It
    // matters when an earlier failure left the server up.
    if (!env_.isEmpty())
        runScript("stop", dir_.path());
}

void TestFbTestServer::settingsFileIsPrivate()
{
    // Qt reports the owner's rights twice, as owner and as current user. The exact comparison
    // fails on any right for group or others.
    QCOMPARE(QFile::permissions(dir_.filePath("server.env")),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QString password = env_["FB_TEST_PASSWORD"];
    QVERIFY(QRegularExpression("^[A-Za-z0-9]{20}$").match(password).hasMatch());
    QVERIFY(!startOutput_.contains(password.toUtf8()));
    QCOMPARE(env_["FB_TEST_HOST"], QString("127.0.0.1"));
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link.
    QCOMPARE(QFileInfo(env_["FB_TEST_DIR"]).canonicalFilePath(), QFileInfo(dir_.path()).canonicalFilePath());
}

void TestFbTestServer::databaseThroughServer()
{
    const auto password = env_["FB_TEST_PASSWORD"].toStdString();
    {
        // The inner block closes this connection before the next attach, so the final count shows
        // that the row outlived the connection that wrote it.
        auto c = BareConnection::create(remote("test.fdb"), "SYSDBA", password.c_str());
        c.execute("create table t (d date, s varchar(20))");
        // Dialect 1: a double-quoted text is a literal, and DATE keeps the time of day.
        c.execute("insert into t values (\"2026.12.15 13:05:09\", 'Árvíztűrő')");
        QCOMPARE(c.text("select s from t"), QString("Árvíztűrő"));
        // Packs the parts into one integer: 2026 * 10000 + 12 * 100 + 15 = 20261215. The time
        // below works alike, 13:05:09 giving 130509.
        QCOMPARE(
            c.number(
                "select extract(year from d) * 10000 + extract(month from d) * 100 + extract(day from d) "
                "from t"),
            20261215);
        QCOMPARE(
            c.number(
                "select extract(hour from d) * 10000 + extract(minute from d) * 100 + extract(second from d) "
                "from t"),
            130509);
        QCOMPARE(c.number("select mon$sql_dialect from mon$database"), 1);
        QCOMPARE(c.text("select trim(rdb$character_set_name) from rdb$database"), QString("UTF8"));
        // Proves that the connection went over TCP and not through an embedded engine.
        QCOMPARE(c.text("select trim(mon$remote_protocol) from mon$attachments where mon$attachment_id = "
                        "current_connection"),
                 QString("TCPv4"));
    }
    auto again = BareConnection::attach(remote("test.fdb"), "SYSDBA", password.c_str());
    QCOMPARE(again.number("select count(*) from t"), 1);
}

void TestFbTestServer::wrongPasswordIsRefused()
{
    try {
        BareConnection::attach(remote("test.fdb"), "SYSDBA", "wrong");
        QFAIL("attached with a wrong password");
    } catch (const std::runtime_error& e) {
        // The text is checked as well, since an unreachable server would also throw a
        // runtime_error.
        QVERIFY2(QString(e.what()).contains("Your user name and password are not defined"), e.what());
    }
}

void TestFbTestServer::secondStartIsRefused()
{
    const auto run = runScript("start", dir_.path());
    QVERIFY(run.exitCode != 0);
    QCOMPARE(runScript("status", dir_.path()).exitCode, 0);
    QFile f(dir_.filePath("server.env"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The refused start must leave the running server's settings in place. The closing newline
    // keeps process id 12 from matching 123.
    QVERIFY(f.readAll().contains("FB_TEST_PID=" + env_["FB_TEST_PID"].toUtf8() + "\n"));
}

void TestFbTestServer::stopEndsTheServer()
{
    // Establishes that the server is up, so the failing status after the stop shows a change.
    QCOMPARE(runScript("status", dir_.path()).exitCode, 0);
    QCOMPARE(runScript("stop", dir_.path()).exitCode, 0);
    QVERIFY(runScript("status", dir_.path()).exitCode != 0);
    // Asks the system itself instead of relying on the script's own status.
    QVERIFY(!isRunning(env_["FB_TEST_PID"].toInt()));
}

QTEST_GUILESS_MAIN(TestFbTestServer)
#include "tst_fbtestserver.moc"
