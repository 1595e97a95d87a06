/*
 * Builds the test database from the schema script: the constructor hands createTestTables to
 * TestDatabase, and that function creates the database and runs the statements in script order.
 */
#include "TestTables.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// schema.sql: comment lines dropped, statements split at the ';' that ends a line.
QStringList schemaStatements()
{
    QFile file(QStringLiteral(QUENDRA_TEST_SCHEMA));
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("Cannot read ") + file.fileName());
    QString script = QString::fromUtf8(file.readAll());
    // Comment lines go before the split, since one ending in ';' would otherwise cut a statement
    // in two.
    script.remove(
        QRegularExpression(QStringLiteral("^\\s*--[^\\n]*\\n"), QRegularExpression::MultilineOption));
    QStringList statements;
    // The text after the last ';' can be blank, and opening a blank statement throws.
    for (const QString& s : script.split(QRegularExpression(QStringLiteral(";\\s*\\n"))))
        if (!s.trimmed().isEmpty())
            statements << s.trimmed();
    return statements;
}

void createTestTables(const QString& path)
{
    TestConnection connection(path);
    connection.database.CreateDatabase();
    for (const QString& sql : schemaStatements()) {
        connection.query.SQL()->Assign({sql});
        connection.query.Open();
        connection.query.Close();
    }
    connection.database.Close();
}

} // namespace

TestTables::TestTables() : TestDatabase(QStringLiteral("tables"), createTestTables) {}
