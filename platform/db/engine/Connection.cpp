/*
 * Runs reads and writes over one Firebird attachment, reusing prepared statements and recovering
 * from a lost connection. Data sets borrow a statement through TakeStatement and hand it back
 * through GiveStatement, both working on the cache held by their database's Connection. A write
 * opens its own server transaction there, and its Commit raises a counter that RunReconnectingOnce
 * compares to decide whether failed work may run again.
 */
#include "Connection.h"

#include "db/IBCustomDataSet.h"
#include "db/IBDatabase.h"

#include <ibase.h>

namespace db {

using namespace Firebird;

// A match leaves kept_ while it is lent, so a second request for the same text meanwhile finds
// nothing and prepares another. Both may later be kept side by side under one text.
Ref<IStatement> StatementCache::Take(IAttachment* att, ITransaction* tra, const QString& sql)
{
    Ref<IStatement> statement;
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->sql == sql) {
            statement = std::move(it->statement);
            kept_.erase(it);
            break;
        }
    }
    if (!statement)
        statement = PrepareStatement(att, tra, sql);
    // Recorded only after preparing succeeded; Give accepts no pointer that is absent here.
    lent_.insert(statement.get());
    return statement;
}

void StatementCache::Give(const QString& sql, Ref<IStatement> statement)
{
    if (!statement || lent_.erase(statement.get()) == 0)
        return; // lent before a clear: it belongs to an older schema or connection
    // With 64 kept, the 65th goes in front and the one at the back, returned longest ago, is
    // dropped.
    kept_.push_front({sql, std::move(statement)});
    if (kept_.size() > kCapacity)
        kept_.pop_back();
}

void StatementCache::Clear()
{
    kept_.clear();
    // Forgetting the lent pointers is what makes Give turn away statements still out at this
    // moment.
    lent_.clear();
}

// ---- Connection

bool Connection::NoteLost(const EIBError& e)
{
    if (!e.ConnectionLost())
        return false;
    MarkLost();
    return true;
}

void Connection::LetGo()
{
    // Statements go before the attachment they were prepared on, and the watch goes after it.
    DropKept();
    handle.reset();
    watch.reset();
    lost_ = false;
}

// Read committed, record version, wait: what every reading shows is what is committed by then;
// a write waits for another desk's uncommitted change of the same row, `lockTimeout` seconds at
// most, so that a desk never hangs on another's open transaction.
Ref<ITransaction> Connection::StartTransaction(bool write, int lockTimeout)
{
    Status st;
    Ref<IXpbBuilder> tpb(Util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
    tpb->insertTag(&st, write ? isc_tpb_write : isc_tpb_read);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_wait);
    if (write)
        tpb->insertInt(&st, isc_tpb_lock_timeout, lockTimeout);
    return Ref<ITransaction>(handle->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st)));
}

void Connection::RunReconnectingOnce(const std::function<void()>& work,
                                     const std::function<void()>& reconnect)
{
    if (lost_)
        reconnect();
    // Read after any reconnect, so a difference means that this run of `work` sent a commit.
    const unsigned commitsBefore = commitsSent_;
    try {
        work();
    } catch (const EIBError& e) {
        // NoteLost stands first so that the connection is marked lost even when the error is
        // rethrown. With the counter at 3 before and 4 now, a commit went out and the work is not
        // repeated. An error from the second run goes straight to the caller.
        if (!NoteLost(e) || commitsSent_ != commitsBefore || e.ServerSilent())
            throw;
        reconnect();
        work();
    }
}

// ---- WriteTransaction

namespace {

TIBDatabase& databaseOf(TIBTransaction& transaction)
{
    if (!transaction.DefaultDatabase())
        throw EDatabaseError(QStringLiteral("Transaction has no database"));
    return *transaction.DefaultDatabase();
}

} // namespace

WriteTransaction::WriteTransaction(TIBTransaction& owner) : connection_(databaseOf(owner).Engine())
{
    TIBDatabase* database = owner.DefaultDatabase();
    database->Open();
    transaction_ = connection_.StartTransaction(true, database->LockTimeout);
}

WriteTransaction::~WriteTransaction()
{
    if (!transaction_)
        return;
    // An exception leaving a destructor would end the program, so a failed rollback stays here.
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
        // Other errors pass unchanged, so a lost connection is still recognised by
        // RunReconnectingOnce. The replacement keeps the RowLocked kind for callers that test it.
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
    // Counted before the call: if the commit fails midway, its outcome is unknown and the count
    // must already show it.
    connection_.CommitSending();
    Status st;
    transaction_->commit(&st);
    transaction_.release(); // commit released it
}

// ---- kept statements

ITransaction* ReadHandle(const TIBTransaction* transaction)
{
    return transaction ? transaction->Engine().handle.get() : nullptr;
}

namespace {
std::function<void(const QString&)> statementObserver;
}

void SetStatementObserver(std::function<void(const QString& sql)> observer)
{
    statementObserver = std::move(observer);
}

Ref<IStatement> TakeStatement(const TIBCustomDataSet& dataSet, const QString& sql)
{
    if (statementObserver)
        statementObserver(sql);
    Connection& attachment = dataSet.Database()->Engine();
    return attachment.statements.Take(attachment.handle.get(), ReadHandle(dataSet.Transaction()), sql);
}

void GiveStatement(const TIBCustomDataSet& dataSet, const QString& sql, Ref<IStatement>& statement)
{
    TIBDatabase* database = dataSet.Database();
    if (database && !database->IsConnectionLost())
        database->Engine().statements.Give(sql, std::move(statement));
    // The caller's reference ends up empty on both paths, whether the statement was given back or
    // just let go.
    statement.reset();
}

} // namespace db
