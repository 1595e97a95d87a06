#include "PrivateServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

TestServer TestServer::FromEnvironment() { return FromFolder(qEnvironmentVariable("FB_TEST_SERVER_DIR")); }

TestServer TestServer::FromFolder(const QString& dir)
{
    TestServer s;
    s.dir = dir;
    QFile env(dir + "/server.env");
    if (dir.isEmpty() || !env.open(QIODevice::ReadOnly))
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

QString TestServer::name(const QString& path, const QString& viaPort) const
{
    return QString("%1/%2:%3").arg(host, viaPort.isEmpty() ? port : viaPort, path);
}

void SetUpServerDesk(const QString& folder, const QString& databaseName, const QString& password)
{
    QFile ini(folder + QStringLiteral("/quendra.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(QStringLiteral("[Database]\nName=%1\nUser=SYSDBA\n").arg(databaseName).toUtf8());
    qputenv("ISC_PASSWORD", password.toUtf8());
}

PrivateServer::PrivateServer(const QString& folder)
{
    dir = folder;
    if (run("start"))
        static_cast<TestServer&>(*this) = FromFolder(folder);
}

PrivateServer::~PrivateServer() { stop(); }

bool PrivateServer::run(const QString& command) const
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    // The server goes with this process, even when it does not end well.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FB_TEST_SERVER_OWNER"), QString::number(QCoreApplication::applicationPid()));
    // Its databases are the test's own: no need to wait long for a server that ignores TERM.
    env.insert(QStringLiteral("FB_TEST_STOP_TIMEOUT"), QStringLiteral("3"));
    // Ports apart from the servers of the other tests (from 30500), so that none of them takes
    // this one's port while it restarts.
    env.insert(QStringLiteral("FB_TEST_FIRST_PORT"),
               QString::number(31000 + QCoreApplication::applicationPid() % 64 * 8));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral(QUENDRA_SOURCE_DIR "/scripts/fb-test-server"), {command, dir});
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

bool PrivateServer::restart()
{
    stopped_ = !(running() && run("restart"));
    return !stopped_;
}

void PrivateServer::stop()
{
    if (running() && !stopped_)
        run("stop");
    stopped_ = true;
}
