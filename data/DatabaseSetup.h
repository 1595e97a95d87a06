#pragma once
// Creating a Quendra database: the schema, and the demo data when asked.

#include <QString>
#include <QStringList>

// Statements of a script, split at ';' outside quoted literals ('…', "…") and comments (-- and
// /* */), which are dropped; statements are trimmed, empty ones skipped, a last one without ';' kept.
QStringList SplitSqlScript(const QString& script);

// Creates a new database (dialect 1, UTF8) at `path` with the five tables, and the demo data
// when `withDemo`. Throws rtl::Exception.
void CreateQuendraDatabase(const QString& path, bool withDemo, const QString& user = QStringLiteral("sysdba"),
                           const QString& password = {});

// The schema and the demo data as they ship.
QString SchemaScript();
QString DemoScript();
