#include "IBTable.h"

#include "Engine.h"
#include "IBDatabase.h"
#include "rtl/Busy.h"
#include "rtl/SysUtils.h"

#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cstring>
#include <ibase.h>
#include <limits>

namespace db {

using namespace Firebird;

namespace {

// The rows of a catalogue query for one table, as trimmed texts.
std::vector<QStringList> catalogueRows(IStatement* stmt, ITransaction* tra, const QString& table)
{
    Status st;
    InputMessage in({table});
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

// One row per column of the table, in column order: name, NOT NULL (non-zero), a default, computed,
// the column's place in the primary key (0 when not in it), and whether the table is a plain one.
const QString kCatalogueSql = QStringLiteral(
    "SELECT rf.RDB$FIELD_NAME, "
    "COALESCE(rf.RDB$NULL_FLAG, 0) + COALESCE(f.RDB$NULL_FLAG, 0), "
    "CASE WHEN rf.RDB$DEFAULT_VALUE IS NULL AND f.RDB$DEFAULT_VALUE IS NULL "
    "AND rf.RDB$IDENTITY_TYPE IS NULL THEN 0 ELSE 1 END, "
    "CASE WHEN f.RDB$COMPUTED_BLR IS NULL THEN 0 ELSE 1 END, "
    "COALESCE((SELECT s.RDB$FIELD_POSITION + 1 FROM RDB$RELATION_CONSTRAINTS c "
    "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
    "WHERE c.RDB$RELATION_NAME = r.RDB$RELATION_NAME AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
    "AND s.RDB$FIELD_NAME = rf.RDB$FIELD_NAME), 0), "
    "CASE WHEN COALESCE(r.RDB$RELATION_TYPE, 0) = 0 AND r.RDB$VIEW_BLR IS NULL "
    "AND COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 THEN 1 ELSE 0 END "
    "FROM RDB$RELATIONS r "
    "JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = r.RDB$RELATION_NAME "
    "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
    "WHERE r.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION");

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

// Each with its text, by which it goes back to the connection's kept statements.
struct TIBTable::WriteStatements {
    struct Prepared {
        QString sql;
        Ref<IStatement> statement;
    };
    std::array<Prepared, 3> prepared;
    Prepared& operator[](Write which) { return prepared[size_t(which)]; }
};

TIBTable::TIBTable(QString name)
    : TIBCustomDataSet(std::move(name)), writes_(std::make_unique<WriteStatements>())
{
}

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

// ---- opening and reading

void TIBTable::readCatalogue()
{
    const QString relation = tableName_.toUpper();
    auto& tables = Database()->Engine().tables;
    if (const auto kept = tables.find(relation); kept != tables.end()) {
        table_ = kept->second;
        return;
    }
    Ref<IStatement> stmt = TakeStatement(*this, kCatalogueSql);
    std::vector<QStringList> rows;
    {
        auto giveBack = qScopeGuard([&] { GiveStatement(*this, kCatalogueSql, stmt); });
        rows = catalogueRows(stmt.get(), Transaction()->Engine().handle.get(), relation);
    }
    TableDescription t;
    std::vector<std::pair<int, QString>> key;
    for (const QStringList& c : rows) {
        TableDescription::Column col;
        col.name = c[0];
        col.computed = c[3] != QLatin1String("0");
        col.required = !col.computed && c[1] != QLatin1String("0") && c[2] == QLatin1String("0");
        t.columns.push_back(col);
        if (c[4] != QLatin1String("0"))
            key.emplace_back(c[4].toInt(), c[0]);
    }
    std::sort(key.begin(), key.end());
    for (const auto& k : key)
        t.primaryKey << k.second;
    t.plainTable = !rows.empty() && rows.front()[5] == QLatin1String("1");
    table_ = t;
    // A table the catalogue does not have yet may be made by another connection meanwhile.
    if (!rows.empty())
        tables[relation] = t;
}

void TIBTable::InternalOpen()
{
    rtl::BusyScope busy;
    edit_.clear();
    editRow_ = -1;
    modified_ = false;
    if (tableName_.isEmpty())
        throw EDatabaseError(Name() + QStringLiteral(": Table name is not set"));
    EnsureTransaction();
    ReconnectingOnce([&] { openTable(); });
}

void TIBTable::openTable()
{
    order_.clear();
    posted_.clear();
    keyColumns_.clear();
    readOnly_ = true;
    readCatalogue();

    QStringList names;
    for (const TableDescription::Column& c : table_.columns)
        names << c.name;
    // Without a catalogue entry the server's own answer to the plain select says what is wrong
    // (an unknown table); whatever it lists then is shown read-only.
    hasDbKey_ = table_.plainTable && !names.isEmpty() && table_.primaryKey.isEmpty();
    QString sql = QStringLiteral("SELECT ") +
                  (names.isEmpty() ? QStringLiteral("*") : names.join(QStringLiteral(", ")));
    if (hasDbKey_)
        sql += QStringLiteral(", RDB$DB_KEY");
    sql += QStringLiteral(" FROM ") + tableName_;
    if (!table_.primaryKey.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + table_.primaryKey.join(QStringLiteral(", "));
    selectSql_ = sql;

    OpenStatement(sql);
    for (int slot = 0; slot < int(Rows().Count()); ++slot)
        order_.push_back(slot);

    // The row identity rides along in each row but is not a field.
    std::vector<ColumnInfo> fields = Columns();
    if (hasDbKey_)
        fields.pop_back();
    SetFields(std::move(fields));
    const bool described = int(table_.columns.size()) == FieldCount();
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (described) {
            f->SetRequired(table_.columns[size_t(i)].required);
            f->SetReadOnly(table_.columns[size_t(i)].computed || !isWritableKind(f->DataType()));
        }
    }
    if (hasDbKey_) {
        keyColumns_.push_back(int(Columns().size()) - 1);
    } else {
        for (const QString& k : table_.primaryKey)
            if (const TField* f = FindField(k))
                keyColumns_.push_back(f->Index());
    }
    if (table_.plainTable && described && !keyColumns_.empty())
        prepareWrites();
    if (readOnly_)
        for (int i = 0; i < FieldCount(); ++i)
            Fields(i)->SetReadOnly(true);
}

std::vector<ColumnInfo> TIBTable::whereColumns() const
{
    std::vector<ColumnInfo> where;
    for (int k : keyColumns_)
        where.push_back(Columns()[size_t(k)]);
    if (hasDbKey_) {
        for (int i = 0; i < FieldCount(); ++i)
            if (!table_.columns[size_t(i)].computed && isWritableKind(Fields(i)->DataType()))
                where.push_back(Columns()[size_t(i)]);
    }
    return where;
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
    // Every write returns the row as stored, in the layout of the rows read.
    QStringList all;
    for (int i = 0; i < FieldCount(); ++i)
        all << Fields(i)->FieldName();
    if (hasDbKey_)
        all << QStringLiteral("RDB$DB_KEY");
    const QString returning = QStringLiteral(" RETURNING ") + all.join(QStringLiteral(", "));
    // The primary key as read; without one the row identity and every value as read.
    QStringList conditions;
    const std::vector<ColumnInfo> where = whereColumns();
    for (size_t i = 0; i < where.size(); ++i)
        conditions << (!hasDbKey_ ? where[i].name + QStringLiteral(" = ?")
                       : i == 0   ? QStringLiteral("RDB$DB_KEY = ?")
                                  : where[i].name + QStringLiteral(" IS NOT DISTINCT FROM ?"));
    const QString whereClause = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    const QString& t = tableName_;
    WriteStatements& w = *writes_;
    w[Write::Update].sql =
        QStringLiteral("UPDATE %1 SET %2").arg(t, sets.join(QStringLiteral(", "))) + whereClause + returning;
    w[Write::Insert].sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(t, writable.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))) +
        returning;
    w[Write::Delete].sql = QStringLiteral("DELETE FROM ") + t + whereClause + returning;
    try {
        Status st;
        for (WriteStatements::Prepared& p : w.prepared)
            p.statement = TakeStatement(*this, p.sql);
        // The row returned must fit the slots of the rows read.
        for (WriteStatements::Prepared& p : w.prepared) {
            Ref<IMessageMetadata> out(p.statement->getOutputMetadata(&st));
            if (out->getMessageLength(&st) != Rows().RowLength())
                throw EDatabaseError(QStringLiteral("row layout differs"));
        }
        readOnly_ = false;
    } catch (const EIBError& e) {
        dropWrites();
        if (e.ConnectionLost())
            throw;
    } catch (const rtl::Exception&) {
        // Refused (no rights, an unwritable column): the table is shown, not changed.
        dropWrites();
    }
}

void TIBTable::dropWrites()
{
    for (WriteStatements::Prepared& p : writes_->prepared)
        GiveStatement(*this, p.sql, p.statement);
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
    if (ClosedByLostConnection())
        resumeKey_ = keyOfRow(RecNo());
    // A row still being edited or inserted is dropped unsent.
    dropWrites();
    order_.clear();
    posted_.clear();
    keyColumns_.clear();
    edit_.clear();
    editRow_ = -1;
    modified_ = false;
    readOnly_ = false;
    TIBCustomDataSet::InternalClose();
}

QByteArray TIBTable::keyOfSlot(int slot) const
{
    QByteArray key;
    const uint8_t* row = Rows().Row(size_t(slot));
    for (int k : keyColumns_) {
        const ColumnInfo& c = Columns()[size_t(k)];
        if (ColumnIsNull(c, row)) {
            key.append('\0');
            continue;
        }
        key.append('\1');
        // A varying text counts to its length; the rest of its room holds nothing.
        uint16_t length = uint16_t(c.length);
        if (c.type == SQL_VARYING) {
            std::memcpy(&length, row + c.offset, 2);
            length += 2;
        }
        key.append(reinterpret_cast<const char*>(row + c.offset), length);
    }
    return key;
}

QByteArray TIBTable::keyOfRow(int row) const
{
    if (keyColumns_.empty() || row < 0 || row >= HeldRows() || order_[size_t(row)] == kNewRow)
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
    if (Editing())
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
    if (!Editing())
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

bool TIBTable::connectionUsable()
{
    if (!Database() || !Database()->IsConnectionLost())
        return true;
    EnsureTransaction();
    return Active();
}

QString TIBTable::PendingRowLost() const
{
    if (!Editing() || !modified_)
        return {};
    return QStringLiteral("A(z) %1 táblában szerkesztett, el nem mentett sor elveszett, mert megszakadt a "
                          "kapcsolat az adatbázissal. Kérem, vigye be újra.")
        .arg(tableName_);
}

bool TIBTable::write(Write which, InputMessage& in, std::vector<uint8_t>& out)
{
    IStatement* statement = (*writes_)[which].statement.get();
    Status st;
    try {
        Ref<IMessageMetadata> meta(statement->getOutputMetadata(&st));
        WriteTransaction transaction(*Transaction());
        statement->execute(&st, transaction.Handle(), in.Metadata(), in.Buffer(), meta.get(), out.data());
        // A statement that found no row returns nulls, the key's too.
        if (ColumnIsNull(Columns()[size_t(keyColumns_.front())], out.data()))
            return false;
        transaction.Commit();
        return true;
    } catch (const EIBError& e) {
        NoteLostConnection(e);
        throw;
    }
}

int TIBTable::storeRow(const std::vector<uint8_t>& row, int slot)
{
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
    if (!Editing())
        return;
    UpdateRecord();
    for (int c = 0; c < FieldCount(); ++c) {
        TField* f = Fields(c);
        if (f->Required() && edit_[size_t(c)].null) {
            f->FocusControl();
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
        }
    }
    if (!connectionUsable())
        return;
    rtl::BusyScope busy;
    const int row = editRow_;
    std::vector<uint8_t> stored(Rows().RowLength());
    if (State() == TDataSetState::dsEdit) {
        const int slot = order_[size_t(row)];
        InputMessage in(writableValues(), whereColumns(), Rows().Row(size_t(slot)));
        if (!write(Write::Update, in, stored))
            rowGone();
        // The open cursor meets the row again at its new key, if the key changed; not at the old.
        posted_.remove(keyOfSlot(slot));
        storeRow(stored, slot);
        posted_.insert(keyOfSlot(slot));
    } else {
        InputMessage in(writableValues());
        if (!write(Write::Insert, in, stored))
            rowGone();
        order_[size_t(row)] = storeRow(stored, -1);
        posted_.insert(keyOfSlot(order_[size_t(row)]));
    }
    edit_.clear();
    editRow_ = -1;
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    NotifyRecordChanged();
}

void TIBTable::Cancel()
{
    if (!Editing())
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
    if (!Editing())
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
    if (!connectionUsable())
        return;
    {
        rtl::BusyScope busy;
        InputMessage in({}, whereColumns(), Rows().Row(size_t(order_[size_t(row)])));
        std::vector<uint8_t> deleted(Rows().RowLength());
        if (!write(Write::Delete, in, deleted))
            rowGone();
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
    if (!Database()->IsConnectionLost()) {
        checkBrowseMode();
        const QByteArray key = keyOfRow(RecNo());
        QuietControls quiet(*this);
        order_.clear();
        posted_.clear();
        SetCurrent(-1);
        SetEofBof(true, true);
        NotifyDataSetChanged();
        try {
            ReopenCursor();
            // Back to the row that was current, read as far as it lies; else the first row.
            const int found = findRow(key);
            if (HeldRows() == 0)
                FetchMore(1);
            const int current = found >= 0 ? found : (HeldRows() > 0 ? 0 : -1);
            SetCurrent(current);
            SetEofBof(current < 0, current < 0);
            return;
        } catch (const EIBError& e) {
            if (!NoteLostConnection(e) || e.ServerSilent())
                throw;
        }
    }
    // The connection is gone: connect anew, which closes the table, and read it again.
    EnsureTransaction();
    ReopenAfterLostConnection();
}

// The row whose key is `key`, read as far as it lies: one long work, which the user may give up.
// Not found, or given up: -1.
int TIBTable::findRow(const QByteArray& key)
{
    try {
        rtl::LongWork work;
        for (int row = 0; !key.isEmpty(); ++row) {
            if (row >= HeldRows() && FetchMore(row < 64 ? 16 : BufferChunks) == 0)
                break;
            if (keyOfRow(row) == key)
                return row;
        }
    } catch (const rtl::EAbort&) {
    }
    return -1;
}

void TIBTable::ReopenAfterLostConnection()
{
    if (Active() || !ClosedByLostConnection())
        return;
    const QByteArray key = resumeKey_;
    Open();
    QuietControls quiet(*this);
    const int found = findRow(key);
    if (found > 0)
        SetRecNo(found);
}

} // namespace db
