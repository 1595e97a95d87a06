#include "IBCustomDataSet.h"

#include "Engine.h"
#include "IBDatabase.h"
#include "TextMatch.h"
#include "rtl/Busy.h"

#include <QScopeGuard>
#include <cstring>
#include <ibase.h>

namespace db {

using namespace Firebird;

namespace {

// A cursor the server has failed: it is of no more use, and telling the server may fail too.
void DropFailedCursor(Ref<IResultSet>& cursor) noexcept
{
    try {
        CloseCursor(cursor);
    } catch (const rtl::Exception&) {
    }
    cursor.reset();
}

} // namespace

// ---- TIBCustomDataSet

struct TIBCustomDataSet::ServerStatement {
    Ref<IStatement> statement;
    QString sql;
    bool wrote = false;
    Ref<IResultSet> cursor;
    // One status for every fetch of the cursor: making one costs more than the fetch.
    std::unique_ptr<Status> fetchStatus;
};

TIBCustomDataSet::TIBCustomDataSet(QString name)
    : TDataSet(std::move(name)), server_(std::make_unique<ServerStatement>())
{
}

TIBCustomDataSet::~TIBCustomDataSet()
{
    try {
        Close();
    } catch (const rtl::Exception& e) {
        rtl::ReportError(e);
    }
    SetDatabase(nullptr);
    SetTransaction(nullptr);
}

void TIBCustomDataSet::SetDatabase(TIBDatabase* database)
{
    if (database_ == database)
        return;
    Close();
    if (database_)
        std::erase(database_->dataSets_, this);
    database_ = database;
    if (database_) {
        database_->dataSets_.push_back(this);
        if (!transaction_ && database_->DefaultTransaction())
            SetTransaction(database_->DefaultTransaction());
    }
}

void TIBCustomDataSet::SetTransaction(TIBTransaction* transaction)
{
    if (transaction_ == transaction)
        return;
    Close();
    if (transaction_)
        std::erase(transaction_->dataSets_, this);
    transaction_ = transaction;
    if (transaction_)
        transaction_->dataSets_.push_back(this);
}

void TIBCustomDataSet::EnsureTransaction()
{
    if (!database_)
        throw EDatabaseError(Name() + QStringLiteral(": Database not assigned"));
    if (!transaction_)
        throw EDatabaseError(Name() + QStringLiteral(": Transaction not assigned"));
    database_->Open();
    if (!transaction_->InTransaction())
        transaction_->StartTransaction();
}

bool TIBCustomDataSet::NoteLostConnection(const EIBError& e)
{
    if (!e.ConnectionLost() || !database_)
        return false;
    database_->ConnectionLost();
    return true;
}

namespace {

ITransaction* readTransaction(const TIBTransaction* transaction)
{
    return transaction ? transaction->Engine().handle.get() : nullptr;
}

} // namespace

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
    Attachment& attachment = dataSet.Database()->Engine();
    return attachment.statements.Take(attachment.handle.get(), readTransaction(dataSet.Transaction()), sql);
}

void GiveStatement(const TIBCustomDataSet& dataSet, const QString& sql, Ref<IStatement>& statement)
{
    TIBDatabase* database = dataSet.Database();
    if (database && !database->IsConnectionLost())
        database->Engine().statements.Give(sql, std::move(statement));
    statement.reset();
}

void TIBCustomDataSet::closeKeepingPlace()
{
    if (!Active())
        return;
    const bool select = server_->statement && !server_->wrote;
    resumeRow_ = select && RecNo() >= 0 ? RowIdentity(RecNo()) : QByteArray();
    // Set before the controls are told it closed: one that shows it brings it back.
    resumable_ = select;
    closingKeepingPlace_ = true;
    auto done = qScopeGuard([this] { closingKeepingPlace_ = false; });
    Close();
}

void TIBCustomDataSet::Resume()
{
    if (!CanResume())
        return;
    const QByteArray row = resumeRow_;
    Open();
    QuietControls quiet(*this);
    const int found = FindRow(row);
    if (found > 0)
        SetRecNo(found);
}

void TIBCustomDataSet::readAgainAt(const QByteArray& row)
{
    if (!Active())
        return Resume();
    const bool editing = Editing();
    // Text a control holds for the row being edited goes to its field first.
    if (editing)
        UpdateRecord();
    QuietControls quiet(*this);
    closeKeepingPlace();
    if (!editing && !row.isEmpty())
        resumeRow_ = row;
    Resume();
}

void TIBCustomDataSet::ReadAgainFromFirst()
{
    if (!Active())
        return;
    QuietControls quiet(*this);
    closeKeepingPlace();
    resumeRow_.clear();
    Resume();
}

QByteArray TIBCustomDataSet::RowIdentity(int row) const
{
    const uint8_t* msg = RowMessage(row);
    QByteArray identity;
    if (msg)
        for (const ColumnInfo& c : columns_)
            AppendColumnValue(identity, c, msg);
    return identity;
}

int TIBCustomDataSet::FindRow(const QByteArray& identity)
{
    try {
        rtl::LongWork work;
        for (int row = 0; !identity.isEmpty(); ++row) {
            if (row >= HeldRows() && FetchMore(row < 64 ? 16 : BufferChunks) == 0)
                break;
            if (RowIdentity(row) == identity)
                return row;
            if (RowIsPast(row, identity))
                break;
        }
    } catch (const rtl::EAbort&) {
    }
    return -1;
}

namespace {

bool isSelect(unsigned type)
{
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

std::vector<std::optional<QString>> valuesFor(const QStringList& markers,
                                              const std::function<const TParam*(const QString&)>& lookup)
{
    std::vector<std::optional<QString>> values;
    values.reserve(markers.size());
    for (const QString& m : markers) {
        const TParam* p = lookup(m);
        if (p && !p->IsNull())
            values.emplace_back(p->AsString());
        else
            values.emplace_back(std::nullopt);
    }
    return values;
}

} // namespace

void TIBCustomDataSet::InternalOpen()
{
    rtl::BusyScope busy;
    EnsureTransaction();
    const QString text = StatementText();
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Empty query"));
    ReconnectingOnce([&] { OpenStatement(text); });
}

void TIBCustomDataSet::OpenStatement(const QString& text)
{
    cutByLostConnection_ = false;
    const ParsedStatement parsed = ParseParams(text);
    Status st;
    Ref<IStatement> stmt = TakeStatement(*this, parsed.text);
    // A statement that failed is as good as before for its next use.
    auto giveBack = qScopeGuard([&] { GiveStatement(*this, parsed.text, stmt); });
    InputMessage input(valuesFor(parsed.markers, [this](const QString& n) { return ParamValue(n); }));
    const unsigned type = stmt->getType(&st);

    if (!isSelect(type)) {
        // The program's own change of the schema: what is kept for the connection may no longer
        // fit it (and a kept statement would hold the table the change is about).
        if (type == isc_info_sql_stmt_ddl)
            database_->Engine().DropKept();
        for (int retries = duplicateKeyRetries_;; --retries) {
            try {
                WriteTransaction write(*transaction_);
                write.Execute(stmt.get(), input, nullptr, nullptr);
                CommitSent();
                write.Commit();
                break;
            } catch (const EIBError& e) {
                // The refused run wrote nothing; run again, it computes its key anew.
                if (retries <= 0 || e.Refusal() != EIBError::Kind::DuplicateKey ||
                    e.Table().compare(duplicateKeyTable_, Qt::CaseInsensitive) != 0)
                    throw;
            }
        }
        // Kept until the data set closes: RowsAffected asks it.
        server_->statement = std::move(stmt);
        server_->sql = parsed.text;
        server_->wrote = true;
        columns_.clear();
        rows_.Reset(0, 1);
        SetFields({});
        SetAllFetched(true);
        resumable_ = false;
        return;
    }

    Ref<IMessageMetadata> out(stmt->getOutputMetadata(&st));
    std::vector<ColumnInfo> columns = DescribeColumns(out.get());
    Ref<IResultSet> cursor(
        stmt->openCursor(&st, readTransaction(transaction_), input.Metadata(), input.Buffer(), out.get(), 0));
    giveBack.dismiss(); // a cursor that fails from here on may leave its statement unfit to reuse
    rows_.Reset(out->getMessageLength(&st), size_t(BufferChunks));
    // The client sends the statement's execution with the first fetch: a server that cannot run it,
    // or a connection that is gone, answers here, and the data set is not opened.
    if (cursor->fetchNext(&st, rows_.Next()) == IStatus::RESULT_OK)
        rows_.Commit();
    else
        CloseCursor(cursor);
    columns_ = columns;
    server_->statement = std::move(stmt);
    server_->sql = parsed.text;
    server_->wrote = false;
    server_->cursor = std::move(cursor);
    SetFields(std::move(columns));
    resumable_ = false;
}

void TIBCustomDataSet::RetryDuplicateKeyOf(const QString& table, int times)
{
    duplicateKeyTable_ = table;
    duplicateKeyRetries_ = times;
}

QString TIBCustomDataSet::Plan()
{
    EnsureTransaction();
    const ParsedStatement parsed = ParseParams(StatementText());
    Ref<IStatement> stmt = TakeStatement(*this, parsed.text);
    auto giveBack = qScopeGuard([&] { GiveStatement(*this, parsed.text, stmt); });
    Status st;
    const char* plan = stmt->getPlan(&st, false);
    return plan ? QString::fromUtf8(plan).trimmed() : QString();
}

int TIBCustomDataSet::RowsAffected() const
{
    if (!server_->statement || !server_->wrote)
        return 0;
    Status st;
    return int(server_->statement->getAffectedRecords(&st));
}

void TIBCustomDataSet::CheckRowsComplete() const
{
    if (cutByLostConnection_)
        throw EDatabaseError(QStringLiteral("A lista nem teljes: olvasása közben megszakadt a kapcsolat az "
                                            "adatbázissal. Kérem, listázza újra."));
}

bool TIBCustomDataSet::InternalFetch()
{
    if (!server_->cursor)
        return false;
    if (!server_->fetchStatus)
        server_->fetchStatus = std::make_unique<Status>();
    int result = IStatus::RESULT_NO_DATA;
    try {
        result = server_->cursor->fetchNext(server_->fetchStatus.get(), rows_.Next());
    } catch (const EIBError& e) {
        // The rows so far stay. A lost connection took the cursor with it; any other failed cursor
        // would only answer a further fetch with a request synchronization error.
        if (NoteLostConnection(e)) {
            cutByLostConnection_ = true;
            server_->cursor.reset();
        } else {
            DropFailedCursor(server_->cursor);
        }
        throw;
    } catch (const rtl::Exception&) {
        DropFailedCursor(server_->cursor);
        throw;
    }
    if (result == IStatus::RESULT_OK) {
        rows_.Commit();
        return true;
    }
    // The result is exhausted: give the server its cursor back, keep the rows.
    CloseCursor(server_->cursor);
    return false;
}

void TIBCustomDataSet::InternalClose()
{
    // With the connection lost the handles are only let go; else the cursor is closed and the
    // statement kept for the next use of its text.
    const bool lost = !database_ || database_->IsConnectionLost() || !database_->Connected();
    if (server_->cursor && !lost) {
        try {
            CloseCursor(server_->cursor);
        } catch (const EIBError& e) {
            NoteLostConnection(e);
            server_->cursor.reset();
            server_->statement.reset();
        }
    }
    server_->cursor.reset();
    if (server_->statement && !lost)
        GiveStatement(*this, server_->sql, server_->statement);
    server_->statement.reset();
    server_->sql.clear();
    columns_.clear();
    rows_.Reset(0, 1);
}

QString TIBCustomDataSet::CellText(int row, int column) const
{
    return FieldText(columns_[size_t(column)], RowMessage(row));
}

bool TIBCustomDataSet::CellIsNull(int row, int column) const
{
    return ColumnIsNull(columns_[size_t(column)], RowMessage(row));
}

class TIBCustomDataSet::NativeTextMatch : public TTextMatch {
public:
    NativeTextMatch(const TIBCustomDataSet& ds, const QString& text) : ds_(ds), text_(text)
    {
        columns_.reserve(ds.columns_.size());
        for (const ColumnInfo& c : ds.columns_)
            columns_.emplace_back(c, text);
    }

protected:
    bool matches(int row, int column) const override
    {
        // A row's fields are compared one after another: its message is looked up once.
        if (row != row_) {
            msg_ = ds_.RowMessage(row);
            row_ = row;
        }
        return msg_ ? columns_[size_t(column)].Matches(msg_) : ds_.CellText(row, column) == text_;
    }

private:
    const TIBCustomDataSet& ds_;
    QString text_;
    std::vector<ColumnTextMatch> columns_;
    mutable int row_ = -1;
    mutable const uint8_t* msg_ = nullptr;
};

std::unique_ptr<TTextMatch> TIBCustomDataSet::PrepareTextMatch(const QString& text) const
{
    return std::make_unique<NativeTextMatch>(*this, text);
}

} // namespace db
