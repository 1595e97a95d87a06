#include "IBDatabase.h"

#include "Engine.h"
#include "IBCustomDataSet.h"
#include "rtl/EndRequest.h"

#include "rtl/FileWriter.h"

#include <QScopeGuard>
#include <ibase.h>

namespace db {

using namespace Firebird;

namespace {

// Read committed, record version, wait: what every reading shows is what is committed by then;
// a write waits for another desk's uncommitted change of the same row, `lockTimeout` seconds at
// most, so that a desk never hangs on another's open transaction.
Ref<ITransaction> startTransaction(IAttachment* attachment, bool write, int lockTimeout = 0)
{
    Status st;
    Ref<IXpbBuilder> tpb(Util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
    tpb->insertTag(&st, write ? isc_tpb_write : isc_tpb_read);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_wait);
    if (write)
        tpb->insertInt(&st, isc_tpb_lock_timeout, lockTimeout);
    return Ref<ITransaction>(
        attachment->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st)));
}

// Nothing is left to lose when the connection is gone: every write was committed when it was made.
// A server that stopped answering is still said: it tells the clerk why closing took seconds.
bool lostConnection(const rtl::Exception& e)
{
    const auto* server = dynamic_cast<const EIBError*>(&e);
    return server && server->ConnectionLost() && !server->ServerSilent();
}

// The file of a database the engine in this program opened (a name with no server part), as the
// engine resolved the name (a relative name or an alias); empty for a server's database.
QString localDatabaseFile(IAttachment* attachment, const QString& name)
{
    if (name.indexOf(QLatin1Char(':')) > 1)
        return {};
    Status st;
    const unsigned char items[] = {isc_info_db_id, isc_info_end};
    unsigned char info[1024] = {};
    attachment->getInfo(&st, sizeof items, items, sizeof info, info);
    // isc_info_db_id, its length (2 bytes), the count of texts, then each text's length and bytes:
    // the file first, then the machine.
    const unsigned length = info[1] | unsigned(info[2]) << 8;
    if (info[0] != isc_info_db_id || length < 2 || info[3] < 1 || 5u + info[4] > sizeof info)
        return {};
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(info + 5), info[4]);
}

} // namespace

// ---- TIBDatabase

TIBDatabase::TIBDatabase() : engine_(std::make_unique<Attachment>()) {}

TIBDatabase::~TIBDatabase()
{
    Close();
    for (TIBTransaction* t : std::vector<TIBTransaction*>(transactions_))
        t->SetDefaultDatabase(nullptr);
    for (TIBCustomDataSet* ds : std::vector<TIBCustomDataSet*>(dataSets_))
        ds->SetDatabase(nullptr);
}

bool TIBDatabase::Connected() const { return bool(engine_->handle); }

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
    if (Connected() && !lost_)
        return;
    // Ending must not wait for a server that may not answer.
    if (rtl::EndRequested())
        throw EDatabaseError(QStringLiteral("A program leáll: nem kapcsolódik újra az adatbázishoz."));
    Status st;
    const QByteArray dpb = buildDpb(false, 0);
    const QByteArray name = DatabaseName.toUtf8();
    // A lost connection is let go only once the new one is made: until then the data sets keep
    // what they show.
    auto watch = WatchedConnection::ForAttach(DatabaseName, WaitLimit);
    Ref<IAttachment> attachment(
        Provider()->attachDatabase(&st, name.constData(), unsigned(dpb.size()),
                                   reinterpret_cast<const unsigned char*>(dpb.constData())));
    if (watch)
        watch->Attached(attachment.get());
    if (lost_)
        dropLostConnection();
    engine_->handle = std::move(attachment);
    engine_->watch = std::move(watch);
    // The open database is the shop's own: no list or slip is ever saved over it.
    const QString file = localDatabaseFile(engine_->handle.get(), DatabaseName);
    if (!file.isEmpty())
        rtl::ProtectFromWriters(file, QStringLiteral("adatbázis"));
    if (AfterConnect)
        AfterConnect();
}

void TIBDatabase::CreateDatabase(int pageSize)
{
    if (Connected())
        Close();
    Status st;
    const QByteArray dpb = buildDpb(true, pageSize);
    const QByteArray name = DatabaseName.toUtf8();
    engine_->handle.reset(
        Provider()->createDatabase(&st, name.constData(), unsigned(dpb.size()),
                                   reinterpret_cast<const unsigned char*>(dpb.constData())));
}

void TIBDatabase::closeDataSets()
{
    for (TIBCustomDataSet* ds : std::vector<TIBCustomDataSet*>(dataSets_))
        ds->Close();
}

void TIBDatabase::ConnectionLost() { lost_ = Connected(); }

void TIBDatabase::dropLostConnection()
{
    // Each data set keeps its place (a table its row being edited) and comes back there.
    for (TIBCustomDataSet* ds : std::vector<TIBCustomDataSet*>(dataSets_))
        ds->closeKeepingPlace();
    // Nothing more can be said to the server: the handles are only let go.
    for (TIBTransaction* t : transactions_)
        t->engine_->handle.reset();
    engine_->DropKept();
    engine_->handle.reset();
    engine_->watch.reset();
    lost_ = false;
}

void TIBDatabase::Close()
{
    if (!Connected())
        return;
    // Known to be gone: there is nothing to commit on it (every write was committed as it was
    // made) and nothing more to say to the server. Its data sets are closed for good, not kept to
    // come back: the connection is closed on purpose.
    if (lost_) {
        closeDataSets();
        return dropLostConnection();
    }
    if (engine_->watch)
        engine_->watch->Closing();
    closeDataSets();
    for (TIBTransaction* t : std::vector<TIBTransaction*>(transactions_))
        t->EndForced();
    engine_->DropKept();
    lost_ = false;
    Ref<IAttachment> attachment(engine_->handle.release());
    // Watching until the detach is over; a connection the watchdog has cut is only let go.
    const std::unique_ptr<WatchedConnection> watch = std::move(engine_->watch);
    if (watch && watch->Cut())
        return;
    try {
        Status st;
        attachment->detach(&st);
        attachment.release(); // detach released it
    } catch (const rtl::Exception& e) {
        if (!lostConnection(e))
            rtl::ReportError(e);
    }
}

// ---- TIBTransaction

TIBTransaction::TIBTransaction() : engine_(std::make_unique<ReadTransaction>()) {}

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

bool TIBTransaction::InTransaction() const { return bool(engine_->handle); }

void TIBTransaction::StartTransaction()
{
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("Transaction is active"));
    if (!database_)
        throw EDatabaseError(QStringLiteral("Transaction has no database"));
    database_->Open();
    engine_->handle = startTransaction(database_->Engine().handle.get(), false);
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
    engine_->handle->commit(&st);
    engine_->handle.release(); // commit released it
}

void TIBTransaction::EndForced()
{
    if (!InTransaction())
        return;
    try {
        Commit();
        return;
    } catch (const rtl::Exception& e) {
        // Said unless the connection is gone, when there is nothing to say: the transaction only
        // read, and every write was committed as it was made.
        Ref<ITransaction>& transaction = engine_->handle;
        try {
            Status st;
            if (transaction)
                transaction->rollback(&st);
            transaction.release();
        } catch (const rtl::Exception&) {
            transaction.reset();
        }
        if (!lostConnection(e))
            rtl::ReportError(e);
    }
}

// ---- WriteTransaction

WriteTransaction::WriteTransaction(TIBTransaction& owner)
{
    TIBDatabase* database = owner.DefaultDatabase();
    if (!database)
        throw EDatabaseError(QStringLiteral("Transaction has no database"));
    database->Open();
    transaction_ = startTransaction(database->Engine().handle.get(), true, database->LockTimeout);
}

WriteTransaction::~WriteTransaction()
{
    if (!transaction_)
        return;
    try {
        Status st;
        transaction_->rollback(&st);
        transaction_.release(); // rollback released it
    } catch (const rtl::Exception&) {
        // The write's error is the one to report; the server rolls back what it cannot finish.
    }
}

void WriteTransaction::Execute(IStatement* statement, InputMessage& in, IMessageMetadata* outMeta, void* out)
{
    Status st;
    try {
        statement->execute(&st, transaction_.get(), in.Metadata(), in.Buffer(), outMeta, out);
    } catch (const EIBError& e) {
        if (!e.RowLocked())
            throw;
        throw EIBError(
            QStringLiteral("Ezt a sort egy másik gépen éppen módosítják, ezért a változás most nem "
                           "került az adatbázisba. Kérem, próbálja újra egy kicsit később."),
            EIBError::Kind::RowLocked);
    }
}

void WriteTransaction::Commit()
{
    Status st;
    transaction_->commit(&st);
    transaction_.release(); // commit released it
}

} // namespace db
