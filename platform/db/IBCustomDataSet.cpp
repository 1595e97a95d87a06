#include "IBCustomDataSet.h"

#include "ConnectionCache.h"
#include "IBDatabase.h"
#include "TextMatch.h"
#include "rtl/Busy.h"

#include <QScopeGuard>
#include <cstring>
#include <ibase.h>

namespace db {

using namespace Firebird;

// ---- InputMessage

namespace {
constexpr qsizetype kMaxBoundBytes = 65535;
}

InputMessage::InputMessage(const std::vector<std::optional<QString>>& values,
                           const std::vector<ColumnInfo>& native, const uint8_t* row)
{
    const unsigned texts = unsigned(values.size());
    const unsigned n = texts + unsigned(native.size());
    if (n == 0)
        return;
    Status st;
    std::vector<QByteArray> bytes;
    bytes.reserve(values.size());
    for (const auto& v : values) {
        bytes.push_back(v ? v->toUtf8() : QByteArray());
        // A text travels as a VARCHAR whose length field holds two bytes: a longer one would arrive
        // cut, and a part of a value must never be stored.
        if (bytes.back().size() > kMaxBoundBytes)
            throw EDatabaseError(QStringLiteral("Value too long: %1 bytes, at most %2 bytes can be sent")
                                     .arg(bytes.back().size())
                                     .arg(kMaxBoundBytes));
    }
    Ref<IMetadataBuilder> builder(Master()->getMetadataBuilder(&st, n));
    for (unsigned i = 0; i < values.size(); ++i) {
        builder->setType(&st, i, SQL_VARYING + 1); // nullable
        builder->setLength(&st, i, unsigned(std::max<qsizetype>(bytes[i].size(), 1)));
        builder->setCharSet(&st, i, kCharsetUtf8);
    }
    for (unsigned i = 0; i < native.size(); ++i) {
        const ColumnInfo& c = native[i];
        builder->setType(&st, texts + i, c.type + 1);
        builder->setSubType(&st, texts + i, c.subType);
        builder->setLength(&st, texts + i, c.length);
        builder->setScale(&st, texts + i, c.scale);
        builder->setCharSet(&st, texts + i, c.charSet);
    }
    meta_.reset(builder->getMetadata(&st));
    buffer_.assign(meta_->getMessageLength(&st), 0);
    for (unsigned i = 0; i < values.size(); ++i) {
        unsigned char* field = buffer_.data() + meta_->getOffset(&st, i);
        const int16_t null = values[i] ? 0 : -1;
        std::memcpy(buffer_.data() + meta_->getNullOffset(&st, i), &null, 2);
        const uint16_t len = uint16_t(bytes[i].size());
        std::memcpy(field, &len, 2);
        std::memcpy(field + 2, bytes[i].constData(), len);
    }
    for (unsigned i = 0; i < native.size(); ++i) {
        const ColumnInfo& c = native[i];
        std::memcpy(buffer_.data() + meta_->getNullOffset(&st, texts + i), row + c.nullOffset, 2);
        std::memcpy(buffer_.data() + meta_->getOffset(&st, texts + i), row + c.offset, c.length);
    }
}

Ref<IStatement> PrepareStatement(IAttachment* att, ITransaction* tra, const QString& sql)
{
    Status st;
    const QByteArray text = sql.toUtf8();
    return Ref<IStatement>(att->prepare(&st, tra, unsigned(text.size()), text.constData(), SQL_DIALECT_V5,
                                        IStatement::PREPARE_PREFETCH_METADATA));
}

void CloseCursor(Ref<IResultSet>& cursor)
{
    if (!cursor)
        return;
    Ref<IResultSet> closing = std::move(cursor);
    Status st;
    closing->close(&st);
    closing.release(); // close released it
}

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

TIBCustomDataSet::TIBCustomDataSet(QString name) : TDataSet(std::move(name)) {}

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

IAttachment* TIBCustomDataSet::Attachment() const { return database_ ? database_->Handle() : nullptr; }

ITransaction* TIBCustomDataSet::TransactionHandle() const
{
    return transaction_ ? transaction_->Handle() : nullptr;
}

ConnectionCache& TIBCustomDataSet::Cache() const { return database_->cache(); }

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

Ref<IStatement> TIBCustomDataSet::TakeStatement(const QString& sql)
{
    return Cache().statements.Take(Attachment(), TransactionHandle(), sql);
}

void TIBCustomDataSet::GiveStatement(const QString& sql, Ref<IStatement>& statement)
{
    if (database_ && !database_->IsConnectionLost())
        Cache().statements.Give(sql, std::move(statement));
    statement.reset();
}

void TIBCustomDataSet::closeWithLostConnection()
{
    if (!Active())
        return;
    closedByLostConnection_ = true;
    Close();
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
    closedByLostConnection_ = false;
    cutByLostConnection_ = false;
    const ParsedStatement parsed = ParseParams(text);
    Status st;
    Ref<IStatement> stmt = TakeStatement(parsed.text);
    // A statement that failed is as good as before for its next use.
    auto giveBack = qScopeGuard([&] { GiveStatement(parsed.text, stmt); });
    InputMessage input(valuesFor(parsed.markers, [this](const QString& n) { return ParamValue(n); }));
    const unsigned type = stmt->getType(&st);

    if (!isSelect(type)) {
        // The program's own change of the schema: what is kept for the connection may no longer
        // fit it (and a kept statement would hold the table the change is about).
        if (type == isc_info_sql_stmt_ddl)
            Cache().Clear();
        WriteTransaction write(*transaction_);
        WriteSent();
        stmt->execute(&st, write.Handle(), input.Metadata(), input.Buffer(), nullptr, nullptr);
        write.Commit();
        // Kept until the data set closes: RowsAffected asks it.
        statement_ = std::move(stmt);
        statementSql_ = parsed.text;
        statementWrote_ = true;
        columns_.clear();
        rows_.Reset(0, 1);
        SetFields({});
        SetAllFetched(true);
        return;
    }

    Ref<IMessageMetadata> out(stmt->getOutputMetadata(&st));
    std::vector<ColumnInfo> columns = DescribeColumns(out.get());
    Ref<IResultSet> cursor(
        stmt->openCursor(&st, TransactionHandle(), input.Metadata(), input.Buffer(), out.get(), 0));
    giveBack.dismiss(); // a cursor that fails from here on may leave its statement unfit to reuse
    rows_.Reset(out->getMessageLength(&st), size_t(BufferChunks));
    // The client sends the statement's execution with the first fetch: a server that cannot run it,
    // or a connection that is gone, answers here, and the data set is not opened.
    if (cursor->fetchNext(&st, rows_.Next()) == IStatus::RESULT_OK)
        rows_.Commit();
    else
        CloseCursor(cursor);
    columns_ = columns;
    statement_ = std::move(stmt);
    statementSql_ = parsed.text;
    statementWrote_ = false;
    cursor_ = std::move(cursor);
    SetFields(std::move(columns));
}

int TIBCustomDataSet::RowsAffected() const
{
    if (!statement_ || !statementWrote_)
        return 0;
    Status st;
    return int(statement_->getAffectedRecords(&st));
}

void TIBCustomDataSet::CheckRowsComplete() const
{
    if (cutByLostConnection_)
        throw EDatabaseError(QStringLiteral("A lista nem teljes: olvasása közben megszakadt a kapcsolat az "
                                            "adatbázissal. Kérem, listázza újra."));
}

bool TIBCustomDataSet::InternalFetch()
{
    CheckRowsComplete();
    if (!cursor_)
        return false;
    if (!fetchStatus_)
        fetchStatus_ = std::make_unique<Status>();
    int result = IStatus::RESULT_NO_DATA;
    try {
        result = cursor_->fetchNext(fetchStatus_.get(), rows_.Next());
    } catch (const EIBError& e) {
        // The rows so far stay. A lost connection took the cursor with it; any other failed cursor
        // would only answer a further fetch with a request synchronization error.
        if (NoteLostConnection(e)) {
            cutByLostConnection_ = true;
            cursor_.reset();
        } else {
            DropFailedCursor(cursor_);
        }
        throw;
    } catch (const rtl::Exception&) {
        DropFailedCursor(cursor_);
        throw;
    }
    if (result == IStatus::RESULT_OK) {
        rows_.Commit();
        return true;
    }
    // The result is exhausted: give the server its cursor back, keep the rows.
    CloseCursor(cursor_);
    return false;
}

void TIBCustomDataSet::ReopenCursor()
{
    CheckActive();
    if (!statement_)
        return;
    rtl::BusyScope busy;
    Status st;
    CloseCursor(cursor_);
    rows_.Reset(rows_.RowLength(), size_t(BufferChunks));
    SetAllFetched(false);
    cutByLostConnection_ = false;
    const ParsedStatement parsed = ParseParams(StatementText());
    InputMessage input(valuesFor(parsed.markers, [this](const QString& n) { return ParamValue(n); }));
    Ref<IMessageMetadata> out(statement_->getOutputMetadata(&st));
    try {
        cursor_.reset(
            statement_->openCursor(&st, TransactionHandle(), input.Metadata(), input.Buffer(), out.get(), 0));
    } catch (const EIBError& e) {
        NoteLostConnection(e);
        throw;
    }
}

void TIBCustomDataSet::InternalClose()
{
    // With the connection lost the handles are only let go; else the cursor is closed and the
    // statement kept for the next use of its text.
    const bool lost = !database_ || database_->IsConnectionLost() || !database_->Connected();
    if (cursor_ && !lost) {
        try {
            CloseCursor(cursor_);
        } catch (const EIBError& e) {
            NoteLostConnection(e);
            cursor_.reset();
            statement_.reset();
        }
    }
    cursor_.reset();
    if (statement_ && !lost)
        GiveStatement(statementSql_, statement_);
    statement_.reset();
    statementSql_.clear();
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

namespace {

class NativeTextMatch : public TTextMatch {
public:
    NativeTextMatch(const TIBCustomDataSet& ds, const std::vector<ColumnInfo>& columns, const QString& text,
                    std::function<const uint8_t*(int)> rowMessage)
        : ds_(ds), text_(text), rowMessage_(std::move(rowMessage))
    {
        columns_.reserve(columns.size());
        for (const ColumnInfo& c : columns)
            columns_.emplace_back(c, text);
    }

protected:
    bool matches(int row, int column) const override
    {
        // A row's fields are compared one after another: its message is looked up once.
        if (row != row_) {
            msg_ = rowMessage_(row);
            row_ = row;
        }
        return msg_ ? columns_[size_t(column)].Matches(msg_) : ds_.CellText(row, column) == text_;
    }

private:
    const TIBCustomDataSet& ds_;
    QString text_;
    std::function<const uint8_t*(int)> rowMessage_;
    std::vector<ColumnTextMatch> columns_;
    mutable int row_ = -1;
    mutable const uint8_t* msg_ = nullptr;
};

} // namespace

std::unique_ptr<TTextMatch> TIBCustomDataSet::PrepareTextMatch(const QString& text) const
{
    return std::make_unique<NativeTextMatch>(*this, columns_, text,
                                             [this](int row) { return RowMessage(row); });
}

} // namespace db
