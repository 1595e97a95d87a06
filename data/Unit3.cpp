#include "Unit3.h"

#include "ConnectionSettings.h"
#include "SchemaUpgrade.h"
#include "rtl/Exception.h"

#include <algorithm>

TDataModule3* DataModule3 = nullptr;

TDataModule3::TDataModule3()
    : database_(std::make_unique<db::TIBDatabase>()), transaction_(std::make_unique<db::TIBTransaction>()),
      query_(std::make_unique<db::TIBQuery>(QStringLiteral("IBQuery1"))),
      source_(std::make_unique<db::TDataSource>())
{
    IBDatabase1 = database_.get();
    IBTransaction1 = transaction_.get();
    IBQuery1 = query_.get();
    DataSource1 = source_.get();

    const ConnectionSettings settings = ConnectionSettings::Load();
    IBDatabase1->DatabaseName = settings.databaseName;
    // The password goes in as set, empty or not: the connection leaves an empty one out of its
    // attachment, as the embedded engine needs none.
    IBDatabase1->Params = {QStringLiteral("user_name=") + settings.userName,
                           QStringLiteral("password=") + settings.password};
    IBDatabase1->SQLDialect = 1;
    IBDatabase1->WaitLimit = std::chrono::seconds(settings.serverTimeout);
    settingsRefused_ = settings.refused;
    IBDatabase1->SetDefaultTransaction(IBTransaction1);
    IBDatabase1->AfterConnect = [this] { CheckSchema(); };

    IBTransaction1->SetDefaultDatabase(IBDatabase1);

    IBQuery1->SetDatabase(IBDatabase1);
    IBQuery1->SetTransaction(IBTransaction1);
    IBQuery1->BufferChunks = 1000;
    // A new rental's key is the greatest plus one, computed by its insert: another desk's rental
    // may take the same key a moment earlier, and the insert then runs again with the next one.
    IBQuery1->RetryDuplicateKeyOf(QStringLiteral("KOLCSONZES"), 3);

    DataSource1->SetDataSet(IBQuery1);
}

void TDataModule3::DataModuleCreate()
{
    QStringList refused = settingsRefused_;
    try {
        LoadRegionalSettings();
    } catch (const rtl::Exception& e) {
        refused << e.Message();
    }
    if (!refused.isEmpty())
        throw rtl::Exception(refused.join(QLatin1Char('\n')));
}

void TDataModule3::CheckSchema()
{
    if (schemaChecked_)
        return;
    schemaChecked_ = true;
    // The desk works as before whatever happens here: the error is told, the start goes on.
    try {
        db::TIBQuery catalogue(QStringLiteral("Schema"));
        catalogue.SetDatabase(IBDatabase1);
        catalogue.SetTransaction(IBTransaction1);
        SchemaState state = ReadSchemaState(catalogue);
        const SchemaUpgrade upgrade = BringSchemaUpToDate(*IBDatabase1, catalogue, state);
        if (upgrade.outcome == SchemaUpgrade::NotPermitted && OnSchemaNotice)
            OnSchemaNotice(SchemaNotPermittedNotice(IBDatabase1->DatabaseName));
        const bool hungarian =
            std::none_of(state.missing.begin(), state.missing.end(),
                         [](const SchemaStep& s) { return s.name == kHungarianCollation; });
        textCollation_ = hungarian ? kHungarianCollation : QString();
    } catch (const db::EIBError& e) {
        // Statistics this user may not count, or that another desk is counting, wait for a later start.
        if (e.Refusal() != db::EIBError::Kind::NoPermission && !e.HeldElsewhere())
            rtl::ReportError(e);
    } catch (const rtl::EAbort&) {
    } catch (const rtl::Exception& e) {
        rtl::ReportError(e);
    }
}

TDataModule3::~TDataModule3()
{
    // The controls go first, then the query; closing the connection commits the run's work.
    source_.reset();
    query_.reset();
    IBDatabase1->Close();
    transaction_.reset();
    database_.reset();
}
