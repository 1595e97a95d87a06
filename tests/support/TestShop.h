#pragma once
// A fresh Quendra shop for each test: a temporary database (TestDatabase) made with Quendra's
// schema, and, as an installation has them, the query files and Qnd.rtf beside it. On the server
// the folder's quendra.ini names the database there, with the password in ISC_PASSWORD, as a desk
// has it.

#include "TestDatabase.h"

class TestShop : public TestDatabase {
public:
    enum Content { Empty, Demo };
    // The schema of this version, or the one the first versions made (old-schema.sql).
    enum Schema { Current, Old };
    explicit TestShop(Content content = Demo, bool withQueryFiles = true, Schema schema = Current);
    ~TestShop() override;
};

// The schema the first versions of the program made, before its indexes and collation.
QString OldSchemaScript();

// Every row of the shop's five tables, in key order, each as TestDatabase::rows gives it.
QStringList ShopRows(const TestDatabase& db);
// The names of the schema's steps the database has not done (SchemaUpgrade.h).
QStringList MissingStepsIn(const TestDatabase& db);
