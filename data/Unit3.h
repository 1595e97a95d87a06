#pragma once
// The data module: the program's one connection, its one transaction, and the query that the main
// window and the entry windows share.

#include "db/DB.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"

#include <QStringList>
#include <functional>
#include <memory>

class TDataModule3 {
public:
    TDataModule3();
    ~TDataModule3();
    TDataModule3(const TDataModule3&) = delete;
    TDataModule3& operator=(const TDataModule3&) = delete;

    // Run once as the program creates the module: puts the regional settings into force; a setting
    // refused there or among the connection settings is reported like any error at start-up, and
    // start-up goes on.
    void DataModuleCreate();

    db::TIBDatabase* IBDatabase1;
    db::TIBTransaction* IBTransaction1;
    db::TIBQuery* IBQuery1;
    db::TDataSource* DataSource1;

    // The collation by which text columns sort in Hungarian order; empty while the database has
    // none (a database of an earlier version that this user may not bring up to date).
    const QString& TextCollation() const { return textCollation_; }
    // Told once in a run, when the database lacks part of the schema and this user may not add it:
    // what to ask the administrator to run.
    std::function<void(const QString& text)> OnSchemaNotice;

private:
    // Once in a run, when the connection is first made: the schema this version needs is added
    // where the database lacks it and the user may change it.
    void CheckSchema();
    bool schemaChecked_ = false;
    QString textCollation_;

    std::unique_ptr<db::TIBDatabase> database_;
    std::unique_ptr<db::TIBTransaction> transaction_;
    std::unique_ptr<db::TIBQuery> query_;
    std::unique_ptr<db::TDataSource> source_;
    QStringList settingsRefused_;
};

extern TDataModule3* DataModule3;
