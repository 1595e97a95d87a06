#include "TestDatabase.h"

#include "DatabaseSetup.h"
#include "PrivateServer.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"

#include <QFile>
#include <QtTest>

QString SourceDir() { return QStringLiteral(QUENDRA_SOURCE_DIR); }

namespace {

// Creating a database costs a second or two (forced writes); copying a template costs nothing.
QString templateFor(TestShop::Content content)
{
    static QTemporaryDir templates;
    const QString path = templates.filePath(content == TestShop::Demo ? "demo.gdb" : "empty.gdb");
    if (!QFile::exists(path))
        CreateQuendraDatabase(path, content == TestShop::Demo);
    return path;
}

const TestServer& shopServer()
{
    static const TestServer server = qEnvironmentVariableIsSet("QUENDRA_TEST_SHOP_ON_SERVER")
                                         ? TestServer::FromEnvironment()
                                         : TestServer{};
    return server;
}

} // namespace

TestShop::TestShop(Content content, bool withQueryFiles) : previousDir_(QDir::currentPath())
{
    QVERIFY2(dir_.isValid(), "temporary folder");
    QFile::copy(templateFor(content), databasePath());
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    if (withQueryFiles)
        CopyShopFiles(SourceDir(), dir_.path());
    if (shopServer().running()) {
        writeFile(QStringLiteral("quendra.ini"),
                  QStringLiteral("[Database]\nName=%1\nUser=SYSDBA\n").arg(databaseName()).toUtf8());
        qputenv("ISC_PASSWORD", shopServer().password.toUtf8());
    }
    QDir::setCurrent(dir_.path());
}

TestShop::~TestShop()
{
    QDir::setCurrent(previousDir_);
    if (shopServer().running())
        qunsetenv("ISC_PASSWORD");
}

QString TestShop::databaseName() const
{
    return shopServer().running() ? shopServer().name(databasePath()) : databasePath();
}

void TestShop::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(path(name));
    QDir().mkpath(QFileInfo(f).absolutePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

namespace {
struct Connection : DirectConnection {
    db::TIBQuery query;
    Connection(const QString& name, const QString& password) : DirectConnection(name, "sysdba", password)
    {
        Bind(query);
    }
};
} // namespace

QString TestShop::exec(const QStringList& statements) const
{
    return ExecOn(databaseName(), statements, shopServer().password);
}

QStringList TestShop::rows(const QString& select) const
{
    return RowsOf(databaseName(), select, shopServer().password);
}

QString ExecOn(const QString& databaseName, const QStringList& statements, const QString& password)
{
    Connection c(databaseName, password);
    QString result;
    for (const QString& sql : statements) {
        c.query.SQL()->Assign({sql});
        c.query.Open();
        result = c.query.FieldCount() > 0 && !c.query.IsEmpty() ? c.query.Fields(0)->AsString() : QString();
    }
    c.database.Close();
    return result;
}

QStringList RowsOf(const QString& databaseName, const QString& select, const QString& password)
{
    Connection c(databaseName, password);
    c.query.SQL()->Assign({select});
    c.query.Open();
    QStringList out;
    for (; !c.query.Eof(); c.query.Next()) {
        QStringList fields;
        for (int i = 0; i < c.query.FieldCount(); ++i)
            fields << c.query.Fields(i)->AsString();
        out << fields.join('|');
    }
    c.database.Close();
    return out;
}
