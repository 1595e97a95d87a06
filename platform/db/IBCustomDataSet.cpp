#include "IBCustomDataSet.h"

#include "IBDatabase.h"
#include "TextMatch.h"
#include "rtl/Busy.h"

#include <cstring>
#include <ibase.h>

namespace db {

using namespace Firebird;

// ---- InputMessage

namespace {
constexpr qsizetype kMaxBoundBytes = 65535;
}

InputMessage::InputMessage(const std::vector<std::optional<QString>>& values, const QByteArray& rowKey)
{
    const unsigned n = unsigned(values.size()) + (rowKey.isEmpty() ? 0 : 1);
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
    if (!rowKey.isEmpty()) {
        builder->setType(&st, n - 1, SQL_TEXT);
        builder->setLength(&st, n - 1, unsigned(rowKey.size()));
        builder->setCharSet(&st, n - 1, kCharsetOctets);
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
    if (!rowKey.isEmpty())
        std::memcpy(buffer_.data() + meta_->getOffset(&st, n - 1), rowKey.constData(), size_t(rowKey.size()));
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
    const ParsedStatement parsed = ParseParams(text);
    Status st;
    Ref<IStatement> stmt = PrepareStatement(Attachment(), TransactionHandle(), parsed.text);
    InputMessage input(valuesFor(parsed.markers, [this](const QString& n) { return ParamValue(n); }));

    if (!isSelect(stmt->getType(&st))) {
        stmt->execute(&st, TransactionHandle(), input.Metadata(), input.Buffer(), nullptr, nullptr);
        rowsAffected_ = int(stmt->getAffectedRecords(&st));
        transaction_->CommitRetaining();
        columns_.clear();
        rows_.Reset(0, 1);
        SetFields({});
        SetAllFetched(true);
        return;
    }

    Ref<IMessageMetadata> out(stmt->getOutputMetadata(&st));
    std::vector<ColumnInfo> columns = DescribeColumns(out.get());
    Ref<IResultSet> cursor(stmt->openCursor(&st, TransactionHandle(), input.Metadata(), input.Buffer(), out.get(), 0));
    rows_.Reset(out->getMessageLength(&st), size_t(BufferChunks));
    columns_ = columns;
    statement_ = std::move(stmt);
    cursor_ = std::move(cursor);
    SetFields(std::move(columns));
    rowsAffected_ = 0;
}

bool TIBCustomDataSet::InternalFetch()
{
    if (!cursor_)
        return false;
    if (!fetchStatus_)
        fetchStatus_ = std::make_unique<Status>();
    int result = IStatus::RESULT_NO_DATA;
    try {
        result = cursor_->fetchNext(fetchStatus_.get(), rows_.Next());
    } catch (const rtl::Exception&) {
        // A further fetch would only report a request synchronization error.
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
    const ParsedStatement parsed = ParseParams(StatementText());
    InputMessage input(valuesFor(parsed.markers, [this](const QString& n) { return ParamValue(n); }));
    Ref<IMessageMetadata> out(statement_->getOutputMetadata(&st));
    cursor_.reset(
        statement_->openCursor(&st, TransactionHandle(), input.Metadata(), input.Buffer(), out.get(), 0));
}

void TIBCustomDataSet::InternalClose()
{
    // Handles are let go even when the server cannot be told (a lost connection).
    cursor_.reset();
    statement_.reset();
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
