#pragma once
// Creating a Quendra database: the schema, and the demo data when asked.

#include "db/IBDatabase.h"

#include <QString>
#include <QStringList>

namespace db {
class TIBCustomDataSet;
}

// A connection of its own, apart from the program's data module, for setting a database up, and
// for tests and benchmarks: one database and its one transaction; Bind puts a data set on both.
struct DirectConnection {
    db::TIBDatabase database;
    db::TIBTransaction transaction;

    explicit DirectConnection(const QString& name, const QString& user = QStringLiteral("sysdba"),
                              const QString& password = {});
    void Bind(db::TIBCustomDataSet& dataSet);
};

// Statements of a script, split at ';' outside quoted literals ('…', "…") and comments (-- and
// /* */), which are dropped; statements are trimmed, empty ones skipped, a last one without ';' kept.
QStringList SplitSqlScript(const QString& script);

// Creates a new database (dialect 1, UTF8) at `path` with the schema (schema.sql, or `schema` when
// given: an earlier version's, for tests), and the demo data when `withDemo`. Throws rtl::Exception.
void CreateQuendraDatabase(const QString& path, bool withDemo, const QString& user = QStringLiteral("sysdba"),
                           const QString& password = {}, const QString& schema = {});

// Puts beside a shop's database the files the program reads from its current folder: the query
// files (sql-select/*.sql) and Qnd.rtf, copied from `sourceDir` into `shopDir`, replacing older copies.
void CopyShopFiles(const QString& sourceDir, const QString& shopDir);

// The schema and the demo data as they ship.
QString SchemaScript();
QString DemoScript();
