#include "IBDatabase.h"

#include "IBCustomDataSet.h"

#include <ibase.h>

namespace db {

using namespace Firebird;

// ---- TIBDatabase

TIBDatabase::~TIBDatabase()
{
    Close();
    for (TIBTransaction* t : std::vector<TIBTransaction*>(transactions_))
        t->SetDefaultDatabase(nullptr);
    for (TIBCustomDataSet* ds : std::vector<TIBCustomDataSet*>(dataSets_))
        ds->SetDatabase(nullptr);
}

QString TIBDatabase::param(const QString& key) const
{
    for (const QString& p : Params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return {};
}

QByteArray TIBDatabase::buildDpb(bool forCreate, int pageSize) const
{
    Status st;
    Ref<IXpbBuilder> dpb(Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    const QByteArray user = param(QStringLiteral("user_name")).toUtf8();
    const QByteArray password = param(QStringLiteral("password")).toUtf8();
    if (!user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, user.constData());
    if (!password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, password.constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, SQLDialect);
    // Row identities (RDB$DB_KEY) stay valid for the whole attachment, across commits.
    dpb->insertInt(&st, isc_dpb_dbkey_scope, 1);
    if (forCreate) {
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        dpb->insertInt(&st, isc_dpb_set_db_sql_dialect, SQLDialect);
    }
    QByteArray bytes(reinterpret_cast<const char*>(dpb->getBuffer(&st)), int(dpb->getBufferLength(&st)));
    return bytes;
}

void TIBDatabase::Open()
{
    if (Connected())
        return;
    Status st;
    const QByteArray dpb = buildDpb(false, 0);
    const QByteArray name = DatabaseName.toUtf8();
    attachment_.reset(Provider()->attachDatabase(&st, name.constData(), unsigned(dpb.size()),
                                                 reinterpret_cast<const unsigned char*>(dpb.constData())));
}

void TIBDatabase::CreateDatabase(int pageSize)
{
    if (Connected())
        Close();
    Status st;
    const QByteArray dpb = buildDpb(true, pageSize);
    const QByteArray name = DatabaseName.toUtf8();
    attachment_.reset(Provider()->createDatabase(&st, name.constData(), unsigned(dpb.size()),
                                                 reinterpret_cast<const unsigned char*>(dpb.constData())));
}

void TIBDatabase::closeDataSets()
{
    for (TIBCustomDataSet* ds : std::vector<TIBCustomDataSet*>(dataSets_))
        ds->Close();
}

void TIBDatabase::Close()
{
    if (!Connected())
        return;
    closeDataSets();
    for (TIBTransaction* t : std::vector<TIBTransaction*>(transactions_))
        t->EndForced();
    Ref<IAttachment> attachment(attachment_.release());
    try {
        Status st;
        attachment->detach(&st);
        attachment.release(); // detach released it
    } catch (const rtl::Exception& e) {
        rtl::ReportError(e);
    }
}

// ---- TIBTransaction

TIBTransaction::~TIBTransaction()
{
    if (InTransaction())
        EndForced();
    SetDefaultDatabase(nullptr);
    for (TIBCustomDataSet* ds : std::vector<TIBCustomDataSet*>(dataSets_))
        ds->SetTransaction(nullptr);
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* database)
{
    if (database_ == database)
        return;
    if (database_)
        std::erase(database_->transactions_, this);
    database_ = database;
    if (database_)
        database_->transactions_.push_back(this);
}

void TIBTransaction::StartTransaction()
{
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("Transaction is active"));
    if (!database_)
        throw EDatabaseError(QStringLiteral("Transaction has no database"));
    database_->Open();
    Status st;
    Ref<IXpbBuilder> tpb(Util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
    tpb->insertTag(&st, isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_wait);
    transaction_.reset(database_->Handle()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st)));
}

void TIBTransaction::closeDataSets()
{
    for (TIBCustomDataSet* ds : std::vector<TIBCustomDataSet*>(dataSets_))
        ds->Close();
}

void TIBTransaction::Commit()
{
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("Transaction is not active"));
    closeDataSets();
    Status st;
    transaction_->commit(&st);
    transaction_.release(); // commit released it
}

void TIBTransaction::Rollback()
{
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("Transaction is not active"));
    closeDataSets();
    Status st;
    transaction_->rollback(&st);
    transaction_.release();
}

void TIBTransaction::CommitRetaining()
{
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("Transaction is not active"));
    Status st;
    transaction_->commitRetaining(&st);
}

void TIBTransaction::EndForced()
{
    if (!InTransaction())
        return;
    try {
        Commit();
        return;
    } catch (const rtl::Exception& e) {
        // The work is lost: say so rather than end in silence.
        try {
            Status st;
            if (transaction_)
                transaction_->rollback(&st);
            transaction_.release();
        } catch (const rtl::Exception&) {
            transaction_.reset();
        }
        rtl::ReportError(e);
    }
}

} // namespace db
