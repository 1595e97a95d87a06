/*
 * Gives each test its own copy of a database that is built once per kind, with connections to work
 * on it. The constructor copies the template into a temporary folder and makes that folder
 * current; the destructor goes back to the earlier one. exec and rows open a TestConnection for a
 * single call and close it again, apart from any connection the program under test holds.
 * UncommittedChange uses the raw Firebird interface instead, because it must hold a transaction
 * open and end it at a chosen moment, on the caller's thread or on a second one.
 */
#include "TestDatabase.h"

#include "db/engine/Connection.h"

#include <QFile>
#include <QtTest>
#include <cstring>
#include <thread>

QString SourceDir() { return QStringLiteral(QUENDRA_SOURCE_DIR); }

namespace {

// Creating a database costs a second or two (forced writes); copying a template costs nothing.
QString templateFor(const QString& kind, const std::function<void(const QString&)>& create)
{
    // Static, so the templates last until the test program exits. The kind alone picks the file:
    // two creators under one kind would share the database of whichever ran first.
    static QTemporaryDir templates;
    const QString path = templates.filePath(kind + QStringLiteral(".gdb"));
    if (!QFile::exists(path))
        create(path);
    return path;
}

} // namespace

const TestServer& TestDatabase::server()
{
    // Decided at the first call and kept for the run. The variable counts as set even when its
    // value is empty.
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

// The body runs before dir_ is destroyed, so the folder is no longer current when QTemporaryDir
// removes it.
TestDatabase::~TestDatabase() { QDir::setCurrent(previousDir_); }

QString TestDatabase::databaseName() const
{
    return server().running() ? server().name(databasePath()) : databasePath();
}

void TestDatabase::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(path(name));
    // The name may hold folders, as in sql-select/filmek.sql; opening the file would fail without
    // them.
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
        // Each pass replaces the result, so a SELECT counts only as the last statement. No columns
        // and no rows both give an empty string.
        result = c.query.FieldCount() > 0 && !c.query.IsEmpty() ? c.query.Fields(0)->AsString() : QString();
    }
    c.database.Close();
    return result;
}

QStringList TestConnection::rows(const QString& select)
{
    // An earlier call leaves the query open, so it is closed before its SQL changes.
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

// Members are destroyed in reverse order, the database last, after the thread and the transaction
// that use it.
struct UncommittedChange::Engine {
    db::TIBDatabase database;
    db::Ref<Firebird::ITransaction> transaction;
    std::thread committer;
};

UncommittedChange::UncommittedChange(const QString& databaseName, const QString& statement,
                                     const QString& password)
    : engine_(std::make_unique<Engine>())
{
    engine_->database.DatabaseName = databaseName;
    engine_->database.Params = {QStringLiteral("user_name=sysdba"), QStringLiteral("password=") + password};
    engine_->database.Open();
    db::Status st;
    Firebird::IAttachment* attachment = engine_->database.Engine().handle.get();
    engine_->transaction.reset(attachment->startTransaction(&st, 0, nullptr));
    const QByteArray sql = statement.toUtf8();
    // Length 0 means the text ends at its null byte.
    attachment->execute(&st, engine_->transaction.get(), 0, sql.constData(), 1, nullptr, nullptr, nullptr,
                        nullptr);
}

UncommittedChange::~UncommittedChange()
{
    // Joined before the transaction is looked at: the thread's commit empties that handle, and a
    // thread destroyed while joinable would end the program.
    if (engine_->committer.joinable())
        engine_->committer.join();
    if (engine_->transaction) {
        db::Status st;
        engine_->transaction->rollback(&st);
        engine_->transaction.release(); // rollback released it
    }
    engine_->database.Close();
}

void UncommittedChange::commit()
{
    db::Status st;
    engine_->transaction->commit(&st);
    engine_->transaction.release(); // commit released it
}

void UncommittedChange::commitOnceAnotherWaits()
{
    engine_->committer = std::thread([this] {
        db::Status st;
        Firebird::IAttachment* attachment = engine_->database.Engine().handle.get();
        // State 1 is a statement being executed. This query is itself one, so its own connection
        // is left out.
        const char* running = "select count(*) from mon$statements "
                              "where mon$state = 1 and mon$attachment_id <> current_connection";
        // Ends only when such a statement appears, so the test must go on to start one.
        for (bool waits = false; !waits;) {
            // Each look in a transaction of its own: the monitoring tables are a snapshot of it.
            db::Ref<Firebird::ITransaction> look(attachment->startTransaction(&st, 0, nullptr));
            db::Ref<Firebird::IResultSet> cursor(attachment->openCursor(
                &st, look.get(), 0, running, 3, nullptr, nullptr, nullptr, nullptr, 0));
            db::Ref<Firebird::IMessageMetadata> meta(cursor->getMetadata(&st));
            std::vector<unsigned char> row(meta->getMessageLength(&st));
            if (cursor->fetchNext(&st, row.data()) == Firebird::IStatus::RESULT_OK) {
                int64_t count = 0;
                // The count is a 64-bit integer at the offset the metadata gives; memcpy is used
                // because the byte buffer need not be aligned for it.
                std::memcpy(&count, row.data() + meta->getOffset(&st, 0), sizeof count);
                waits = count > 0;
            }
            db::CloseCursor(cursor);
            look->commit(&st);
            look.release(); // commit released it
        }
        commit();
    });
}
