#pragma once
// The data module: the program's one connection, its one transaction, and the query that the main
// window and the entry windows share.

#include "db/DB.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"

#include <QStringList>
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

private:
    std::unique_ptr<db::TIBDatabase> database_;
    std::unique_ptr<db::TIBTransaction> transaction_;
    std::unique_ptr<db::TIBQuery> query_;
    std::unique_ptr<db::TDataSource> source_;
    QStringList settingsRefused_;
};

extern TDataModule3* DataModule3;
