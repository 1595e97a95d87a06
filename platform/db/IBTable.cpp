#include "IBTable.h"

#include "IBDatabase.h"
#include "rtl/Busy.h"
#include "rtl/SysUtils.h"

#include <QLocale>
#include <cstring>
#include <ibase.h>
#include <limits>

namespace db {

using namespace Firebird;

namespace {

// The rows of a catalogue query as trimmed texts.
std::vector<QStringList> catalogueRows(IAttachment* att, ITransaction* tra, const QString& sql,
                                       const QString& table)
{
    Status st;
    Ref<IStatement> stmt = PrepareStatement(att, tra, sql);
    InputMessage in({table}, {});
    Ref<IMessageMetadata> out(stmt->getOutputMetadata(&st));
    const std::vector<ColumnInfo> columns = DescribeColumns(out.get());
    std::vector<uint8_t> buffer(out->getMessageLength(&st));
    Ref<IResultSet> cursor(stmt->openCursor(&st, tra, in.Metadata(), in.Buffer(), out.get(), 0));
    std::vector<QStringList> rows;
    while (cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
        QStringList row;
        for (const ColumnInfo& c : columns)
            row << FieldText(c, buffer.data()).trimmed();
        rows.push_back(row);
    }
    CloseCursor(cursor);
    return rows;
}

bool isWholeNumber(TFieldType t)
{
    return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftLargeint;
}

bool isFraction(TFieldType t) { return t == TFieldType::ftFloat || t == TFieldType::ftBCD; }

bool isDateTime(TFieldType t)
{
    return t == TFieldType::ftDateTime || t == TFieldType::ftDate || t == TFieldType::ftTime;
}

// Kinds whose field text does not give the value back: never written.
bool isWritableKind(TFieldType t)
{
    return t != TFieldType::ftBlob && t != TFieldType::ftMemo && t != TFieldType::ftBytes &&
           t != TFieldType::ftUnknown;
}

QString serverDateTime(const QString& text)
{
    const rtl::DateTimeParts p = rtl::DecodeDateTime(rtl::StrToDateTime(text));
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(p.year, 4, 10, QLatin1Char('0'))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'))
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

} // namespace

TIBTable::TIBTable(QString name) : TIBCustomDataSet(std::move(name)) {}

TIBTable::~TIBTable()
{
    // The base's destructor closes too, but by then this class's part is gone.
    try {
        Close();
    } catch (const rtl::Exception& e) {
        rtl::ReportError(e);
    }
}

void TIBTable::SetTableName(const QString& name)
{
    Close();
    tableName_ = name.trimmed();
}

bool TIBTable::editing() const
{
    return State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert;
}

// ---- opening and reading

void TIBTable::readCatalogue()
{
    const QString relation = tableName_.toUpper();
    catalogue_.clear();
    primaryKey_.clear();
    plainTable_ = false;

    const auto kinds = catalogueRows(Attachment(), TransactionHandle(),
                                     QStringLiteral("SELECT COALESCE(RDB$RELATION_TYPE, 0), "
                                                    "CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END, "
                                                    "COALESCE(RDB$SYSTEM_FLAG, 0) "
                                                    "FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                                     relation);
    if (kinds.empty())
        return;
    const QStringList& kind = kinds.front();
    plainTable_ =
        kind[0] == QLatin1String("0") && kind[1] == QLatin1String("0") && kind[2] == QLatin1String("0");

    const auto columns = catalogueRows(
        Attachment(), TransactionHandle(),
        QStringLiteral(
            "SELECT rf.RDB$FIELD_NAME, "
            "COALESCE(rf.RDB$NULL_FLAG, 0) + COALESCE(f.RDB$NULL_FLAG, 0), "
            "CASE WHEN rf.RDB$DEFAULT_VALUE IS NULL AND f.RDB$DEFAULT_VALUE IS NULL "
            "AND rf.RDB$IDENTITY_TYPE IS NULL THEN 0 ELSE 1 END, "
            "CASE WHEN f.RDB$COMPUTED_BLR IS NULL THEN 0 ELSE 1 END "
            "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"),
        relation);
    for (const QStringList& c : columns) {
        CatalogueColumn col;
        col.name = c[0];
        col.computed = c[3] != QLatin1String("0");
        col.required = !col.computed && c[1] != QLatin1String("0") && c[2] == QLatin1String("0");
        catalogue_.push_back(col);
    }

    const auto key =
        catalogueRows(Attachment(), TransactionHandle(),
                      QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c "
                                     "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                     "WHERE c.RDB$RELATION_NAME = ? "
                                     "AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                     "ORDER BY s.RDB$FIELD_POSITION"),
                      relation);
    for (const QStringList& k : key)
        primaryKey_ << k[0];
}

void TIBTable::InternalOpen()
{
    rtl::BusyScope busy;
    order_.clear();
    posted_.clear();
    edit_.clear();
    editRow_ = -1;
    modified_ = false;
    readOnly_ = true;
    if (tableName_.isEmpty())
        throw EDatabaseError(Name() + QStringLiteral(": Table name is not set"));
    EnsureTransaction();
    readCatalogue();

    QStringList names;
    for (const CatalogueColumn& c : catalogue_)
        names << c.name;
    // Without a catalogue entry the server's own answer to the plain select says what is wrong
    // (an unknown table); whatever it lists then is shown read-only.
    hasDbKey_ = plainTable_ && !names.isEmpty();
    QString sql = QStringLiteral("SELECT ") +
                  (names.isEmpty() ? QStringLiteral("*") : names.join(QStringLiteral(", ")));
    if (hasDbKey_)
        sql += QStringLiteral(", RDB$DB_KEY");
    sql += QStringLiteral(" FROM ") + tableName_;
    if (!primaryKey_.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + primaryKey_.join(QStringLiteral(", "));
    selectSql_ = sql;

    TIBCustomDataSet::InternalOpen();

    // The row identity rides along in each row but is not a field.
    std::vector<ColumnInfo> fields = Columns();
    if (hasDbKey_)
        fields.pop_back();
    SetFields(std::move(fields));
    const bool described = int(catalogue_.size()) == FieldCount();
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (described) {
            f->SetRequired(catalogue_[size_t(i)].required);
            f->SetReadOnly(catalogue_[size_t(i)].computed || !isWritableKind(f->DataType()));
        }
    }
    if (hasDbKey_ && described)
        prepareWrites();
    if (readOnly_)
        for (int i = 0; i < FieldCount(); ++i)
            Fields(i)->SetReadOnly(true);
}

void TIBTable::prepareWrites()
{
    QStringList writable;
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i)->ReadOnly())
            writable << Fields(i)->FieldName();
    if (writable.isEmpty())
        return;
    QStringList sets, marks;
    for (const QString& w : writable) {
        sets << w + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    QStringList all;
    for (int i = 0; i < FieldCount(); ++i)
        all << Fields(i)->FieldName();
    const QString& t = tableName_;
    try {
        Status st;
        update_ =
            PrepareStatement(Attachment(), TransactionHandle(),
                             QStringLiteral("UPDATE %1 SET %2 WHERE RDB$DB_KEY = ?").arg(t, sets.join(", ")));
        insert_ = PrepareStatement(Attachment(), TransactionHandle(),
                                   QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING RDB$DB_KEY")
                                       .arg(t, writable.join(", "), marks.join(", ")));
        delete_ = PrepareStatement(Attachment(), TransactionHandle(),
                                   QStringLiteral("DELETE FROM %1 WHERE RDB$DB_KEY = ?").arg(t));
        reread_ = PrepareStatement(
            Attachment(), TransactionHandle(),
            QStringLiteral("SELECT %1, RDB$DB_KEY FROM %2 WHERE RDB$DB_KEY = ?").arg(all.join(", "), t));
        insertOut_.reset(insert_->getOutputMetadata(&st));
        rereadOut_.reset(reread_->getOutputMetadata(&st));
        // The row read back must fit the slots of the rows read at opening.
        if (rereadOut_->getMessageLength(&st) != Rows().RowLength())
            throw EDatabaseError(QStringLiteral("row layout differs"));
        readOnly_ = false;
    } catch (const rtl::Exception&) {
        // Refused (no rights, an unwritable column): the table is shown, not changed.
        dropWrites();
    }
}

void TIBTable::dropWrites()
{
    insertOut_.reset();
    rereadOut_.reset();
    update_.reset();
    insert_.reset();
    delete_.reset();
    reread_.reset();
}

bool TIBTable::InternalFetch()
{
    for (;;) {
        if (!TIBCustomDataSet::InternalFetch())
            return false;
        const int slot = int(Rows().Count()) - 1;
        if (!posted_.isEmpty() && posted_.contains(keyOfSlot(slot)))
            continue;
        order_.push_back(slot);
        return true;
    }
}

void TIBTable::InternalClose()
{
    // A row still being edited or inserted is dropped unsent.
    dropWrites();
    order_.clear();
    posted_.clear();
    edit_.clear();
    editRow_ = -1;
    modified_ = false;
    readOnly_ = false;
    TIBCustomDataSet::InternalClose();
}

QByteArray TIBTable::keyOfSlot(int slot) const
{
    const ColumnInfo& key = Columns().back();
    return QByteArray(reinterpret_cast<const char*>(Rows().Row(size_t(slot)) + key.offset), int(key.length));
}

QByteArray TIBTable::keyOfRow(int row) const
{
    if (!hasDbKey_ || row < 0 || row >= HeldRows() || order_[size_t(row)] == kNewRow)
        return {};
    return keyOfSlot(order_[size_t(row)]);
}

const uint8_t* TIBTable::RowMessage(int row) const
{
    const int slot = order_[size_t(row)];
    return row == editRow_ || slot == kNewRow ? nullptr : Rows().Row(size_t(slot));
}

// A new row read while it is being dropped (the controls are told before it goes) is empty.
QString TIBTable::CellText(int row, int column) const
{
    if (row == editRow_)
        return edit_[size_t(column)].null ? QString() : edit_[size_t(column)].text;
    return RowMessage(row) ? TIBCustomDataSet::CellText(row, column) : QString();
}

bool TIBTable::CellIsNull(int row, int column) const
{
    if (row == editRow_)
        return edit_[size_t(column)].null;
    return !RowMessage(row) || TIBCustomDataSet::CellIsNull(row, column);
}

// ---- editing

void TIBTable::Edit()
{
    CheckActive();
    if (!CanModify())
        return TDataSet::Edit();
    if (editing())
        return;
    if (RecNo() < 0)
        return Insert();
    const int row = RecNo();
    edit_.assign(size_t(FieldCount()), {});
    for (int c = 0; c < FieldCount(); ++c)
        edit_[size_t(c)] = {CellText(row, c), CellIsNull(row, c)};
    editRow_ = row;
    modified_ = false;
    SetState(TDataSetState::dsEdit);
}

void TIBTable::beginNewRow(int position)
{
    NotifyRowInserting(position);
    order_.insert(order_.begin() + position, kNewRow);
    edit_.assign(size_t(FieldCount()), {});
    editRow_ = position;
    modified_ = false;
    SetCurrent(position);
    SetEofBof(false, false);
    NotifyRowInserted(position);
    SetState(TDataSetState::dsInsert);
    NotifyScrolled();
}

void TIBTable::Insert()
{
    CheckActive();
    if (!CanModify())
        return TDataSet::Insert();
    checkBrowseMode();
    beginNewRow(std::max(RecNo(), 0));
}

void TIBTable::Append()
{
    CheckActive();
    if (!CanModify())
        return TDataSet::Append();
    checkBrowseMode();
    FetchAll();
    beginNewRow(HeldRows());
}

void TIBTable::SetCellText(int column, const QString& text, bool isNull)
{
    CheckActive();
    const QString prefix = Name().isEmpty() ? QString() : Name() + QStringLiteral(": ");
    if (!editing())
        throw EDatabaseError(prefix + QStringLiteral("Dataset not in edit or insert mode"));
    TField* field = Fields(column);
    if (field->ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));

    // Only an empty text is null: blanks are a text like any other, and a number or a date-time
    // of blanks alone is refused like any text that is none.
    CellValue value;
    const QString trimmed = text.trimmed();
    if (!isNull && !text.isEmpty()) {
        value.null = false;
        const TFieldType type = field->DataType();
        if (isWholeNumber(type)) {
            bool ok = false;
            const qlonglong n = trimmed.toLongLong(&ok);
            const qlonglong low = type == TFieldType::ftSmallint  ? std::numeric_limits<int16_t>::min()
                                  : type == TFieldType::ftInteger ? std::numeric_limits<int32_t>::min()
                                                                  : std::numeric_limits<qlonglong>::min();
            const qlonglong high = type == TFieldType::ftSmallint  ? std::numeric_limits<int16_t>::max()
                                   : type == TFieldType::ftInteger ? std::numeric_limits<int32_t>::max()
                                                                   : std::numeric_limits<qlonglong>::max();
            if (!ok || n < low || n > high)
                throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                                             .arg(text, field->FieldName()));
            value.text = QString::number(n);
        } else if (isFraction(type)) {
            // The regional separator only, as the cell shows it.
            const QChar separator = rtl::FormatSettings().DecimalSeparator;
            bool ok = separator == QLatin1Char('.') || !trimmed.contains(QLatin1Char('.'));
            QString c = trimmed;
            c.replace(separator, QLatin1Char('.'));
            const double v = ok ? QLocale::c().toDouble(c, &ok) : 0.0;
            if (!ok)
                throw rtl::EConvertError(
                    QStringLiteral("'%1' is not a valid floating point value for field '%2'")
                        .arg(text, field->FieldName()));
            value.text = rtl::FloatToStr(v);
        } else if (isDateTime(type)) {
            try {
                value.text = rtl::DateTimeToStr(rtl::StrToDateTime(trimmed));
            } catch (const rtl::EConvertError&) {
                throw rtl::EConvertError(
                    QStringLiteral("'%1' is not a valid date and time value for field '%2'")
                        .arg(text, field->FieldName()));
            }
        } else {
            value.text = text;
        }
    }
    edit_[size_t(column)] = value;
    modified_ = true;
    NotifyRecordChanged();
}

std::optional<QString> TIBTable::serverValue(int column) const
{
    const CellValue& v = edit_[size_t(column)];
    if (v.null)
        return std::nullopt;
    const TFieldType type = Fields(column)->DataType();
    if (isFraction(type)) {
        QString t = v.text;
        return t.replace(rtl::FormatSettings().DecimalSeparator, QLatin1Char('.'));
    }
    if (isDateTime(type))
        return serverDateTime(v.text);
    return v.text;
}

std::vector<std::optional<QString>> TIBTable::writableValues() const
{
    std::vector<std::optional<QString>> values;
    for (int c = 0; c < FieldCount(); ++c)
        if (!Fields(c)->ReadOnly())
            values.push_back(serverValue(c));
    return values;
}

void TIBTable::rowGone() const
{
    throw EDatabaseError(QStringLiteral("A sor időközben törlődött az adatbázisból; frissítse a táblát."));
}

int TIBTable::readRow(const QByteArray& key, int slot)
{
    Status st;
    InputMessage in({}, key);
    std::vector<uint8_t> row(Rows().RowLength());
    Ref<IResultSet> cursor(
        reread_->openCursor(&st, TransactionHandle(), in.Metadata(), in.Buffer(), rereadOut_.get(), 0));
    const bool found = cursor->fetchNext(&st, row.data()) == IStatus::RESULT_OK;
    CloseCursor(cursor);
    if (!found)
        rowGone();
    if (slot < 0) {
        std::memcpy(Rows().Next(), row.data(), row.size());
        Rows().Commit();
        return int(Rows().Count()) - 1;
    }
    std::memcpy(Rows().Row(size_t(slot)), row.data(), row.size());
    return slot;
}

void TIBTable::Post()
{
    CheckActive();
    if (!editing())
        return;
    UpdateRecord();
    for (int c = 0; c < FieldCount(); ++c) {
        TField* f = Fields(c);
        if (f->Required() && edit_[size_t(c)].null) {
            f->FocusControl();
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
        }
    }
    rtl::BusyScope busy;
    Status st;
    const int row = editRow_;
    if (State() == TDataSetState::dsEdit) {
        const QByteArray key = keyOfRow(row);
        InputMessage in(writableValues(), key);
        update_->execute(&st, TransactionHandle(), in.Metadata(), in.Buffer(), nullptr, nullptr);
        if (update_->getAffectedRecords(&st) == 0)
            rowGone();
        Transaction()->CommitRetaining();
        readRow(key, order_[size_t(row)]);
        posted_.insert(key);
    } else {
        InputMessage in(writableValues(), {});
        std::vector<uint8_t> out(insertOut_->getMessageLength(&st));
        insert_->execute(&st, TransactionHandle(), in.Metadata(), in.Buffer(), insertOut_.get(), out.data());
        Transaction()->CommitRetaining();
        const QByteArray key(reinterpret_cast<const char*>(out.data() + insertOut_->getOffset(&st, 0)),
                             int(insertOut_->getLength(&st, 0)));
        order_[size_t(row)] = readRow(key, -1);
        posted_.insert(key);
    }
    edit_.clear();
    editRow_ = -1;
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    NotifyRecordChanged();
}

void TIBTable::Cancel()
{
    if (!editing())
        return;
    const int row = editRow_;
    const bool inserting = State() == TDataSetState::dsInsert;
    edit_.clear();
    editRow_ = -1;
    modified_ = false;
    if (!inserting) {
        SetState(TDataSetState::dsBrowse);
        NotifyRecordChanged();
        return;
    }
    removeRow(row);
}

int TIBTable::checkBrowseMode()
{
    if (!editing())
        return -1;
    UpdateRecord();
    if (modified_) {
        Post();
        return -1;
    }
    const int dropped = State() == TDataSetState::dsInsert ? editRow_ : -1;
    Cancel();
    return dropped;
}

int TIBTable::BeforeScroll(int target)
{
    const int dropped = checkBrowseMode();
    return dropped >= 0 && target > dropped ? target - 1 : target;
}

void TIBTable::Delete()
{
    CheckActive();
    if (!CanModify())
        return TDataSet::Delete();
    if (State() == TDataSetState::dsInsert)
        return Cancel();
    const int row = RecNo();
    if (row < 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    {
        rtl::BusyScope busy;
        Status st;
        InputMessage in({}, keyOfRow(row));
        delete_->execute(&st, TransactionHandle(), in.Metadata(), in.Buffer(), nullptr, nullptr);
        if (delete_->getAffectedRecords(&st) == 0)
            rowGone();
        Transaction()->CommitRetaining();
    }
    edit_.clear();
    editRow_ = -1;
    modified_ = false;
    removeRow(row);
}

void TIBTable::removeRow(int row)
{
    // The current row is valid before anyone is told: the row that followed, else the last.
    NotifyRowRemoving(row);
    order_.erase(order_.begin() + row);
    SetCurrent(std::min(row, HeldRows() - 1));
    SetEofBof(RecNo() < 0, RecNo() < 0);
    NotifyRowRemoved(row);
    // A row that followed may not have been fetched yet (or a control fetched it meanwhile).
    if (row >= HeldRows() && !AllFetched())
        FetchMore(1);
    const int current = std::min(row, HeldRows() - 1);
    SetCurrent(current);
    SetEofBof(current < 0, current < 0);
    SetState(TDataSetState::dsBrowse);
    NotifyScrolled();
}

void TIBTable::Refresh()
{
    CheckActive();
    checkBrowseMode();
    const QByteArray key = keyOfRow(RecNo());
    QuietControls quiet(*this);
    order_.clear();
    posted_.clear();
    SetCurrent(-1);
    SetEofBof(true, true);
    NotifyDataSetChanged();
    ReopenCursor();
    // Back to the row that was current, read as far as it lies: one long work, which the user may
    // give up. Not found, or given up, the first row.
    int found = -1;
    try {
        rtl::LongWork work;
        for (int row = 0; !key.isEmpty() && found < 0; ++row) {
            if (row >= HeldRows() && FetchMore(row < 64 ? 16 : BufferChunks) == 0)
                break;
            if (keyOfRow(row) == key)
                found = row;
        }
    } catch (const rtl::EAbort&) {
    }
    if (HeldRows() == 0)
        FetchMore(1);
    const int current = found >= 0 ? found : (HeldRows() > 0 ? 0 : -1);
    SetCurrent(current);
    SetEofBof(current < 0, current < 0);
}

} // namespace db
