#include "TestDatabase.h"

#include <QFile>
#include <QtTest>

QString SourceDir() { return QStringLiteral(QUENDRA_SOURCE_DIR); }

namespace {

// Creating a database costs a second or two (forced writes); copying a template costs nothing.
QString templateFor(const QString& kind, const std::function<void(const QString&)>& create)
{
    static QTemporaryDir templates;
    const QString path = templates.filePath(kind + QStringLiteral(".gdb"));
    if (!QFile::exists(path))
        create(path);
    return path;
}

} // namespace

const TestServer& TestDatabase::server()
{
    static const TestServer server =
        qEnvironmentVariableIsSet("QUENDRA_TEST_ON_SERVER") ? TestServer::FromEnvironment() : TestServer{};
    return server;
}

TestDatabase::TestDatabase(const QString& kind, const std::function<void(const QString& path)>& create)
    : previousDir_(QDir::currentPath())
{
    QVERIFY2(dir_.isValid(), "temporary folder");
    QFile::copy(templateFor(kind, create), databasePath());
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    QDir::setCurrent(dir_.path());
}

TestDatabase::~TestDatabase() { QDir::setCurrent(previousDir_); }

QString TestDatabase::databaseName() const
{
    return server().running() ? server().name(databasePath()) : databasePath();
}

void TestDatabase::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(path(name));
    QDir().mkpath(QFileInfo(f).absolutePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString TestDatabase::exec(const QStringList& statements) const
{
    return ExecOn(databaseName(), statements, password());
}

QStringList TestDatabase::rows(const QString& select) const
{
    return RowsOf(databaseName(), select, password());
}

TestConnection::TestConnection(const QString& databaseName, const QString& password, const QString& queryName)
    : query(queryName)
{
    database.DatabaseName = databaseName;
    // An empty password is not sent (the embedded engine needs none).
    database.Params = {QStringLiteral("user_name=sysdba"), QStringLiteral("password=") + password};
    transaction.SetDefaultDatabase(&database);
    database.SetDefaultTransaction(&transaction);
    Bind(query);
}

void TestConnection::Bind(db::TIBCustomDataSet& dataSet)
{
    dataSet.SetDatabase(&database);
    dataSet.SetTransaction(&transaction);
}

QString ExecOn(const QString& databaseName, const QStringList& statements, const QString& password)
{
    TestConnection c(databaseName, password);
    QString result;
    for (const QString& sql : statements) {
        c.query.SQL()->Assign({sql});
        c.query.Open();
        result = c.query.FieldCount() > 0 && !c.query.IsEmpty() ? c.query.Fields(0)->AsString() : QString();
    }
    c.database.Close();
    return result;
}

QStringList TestConnection::rows(const QString& select)
{
    query.Close();
    query.SQL()->Assign({select});
    query.Open();
    QStringList out;
    for (; !query.Eof(); query.Next()) {
        QStringList fields;
        for (int i = 0; i < query.FieldCount(); ++i)
            fields << query.Fields(i)->AsString();
        out << fields.join('|');
    }
    return out;
}

QStringList RowsOf(const QString& databaseName, const QString& select, const QString& password)
{
    TestConnection c(databaseName, password);
    const QStringList out = c.rows(select);
    c.database.Close();
    return out;
}
