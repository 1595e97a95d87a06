#include "IBTable.h"

#include "IBDatabase.h"
#include "engine/Connection.h"
#include "engine/FieldText.h"
#include "engine/RowBuffer.h"
#include "engine/TableDescription.h"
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

// The rows of a query with `params` (a catalogue query for one table, say), as trimmed texts.
std::vector<QStringList> rowsOf(IStatement* stmt, ITransaction* tra,
                                const std::vector<std::optional<QString>>& params,
                                size_t most = std::numeric_limits<size_t>::max())
{
    Status st;
    InputMessage in(params);
    Ref<IMessageMetadata> out(stmt->getOutputMetadata(&st));
    const std::vector<ColumnLayout> columns = DescribeColumns(out.get());
    std::vector<uint8_t> buffer(out->getMessageLength(&st));
    Ref<IResultSet> cursor(stmt->openCursor(&st, tra, in.Metadata(), in.Buffer(), out.get(), 0));
    std::vector<QStringList> rows;
    while (rows.size() < most && cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
        QStringList row;
        for (const ColumnLayout& c : columns)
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

// What the clerk is told when a write finds its row no longer as read: which it was, and what to
// do. The typed change stays in the row until a refresh (or cancel) drops it.
const QString kPostRowGone = QStringLiteral(
    "A változás nem került az adatbázisba: ezt a sort közben törölték, vagy megváltoztatták a kulcsát "
    "(például egy másik gépen). A frissítés gomb (a sáv utolsó gombja) megmutatja a táblát, ahogy most "
    "van; a begépelt változás ekkor elvész.");
const QString kPostRowChanged = QStringLiteral(
    "A változás nem került az adatbázisba: ezt a sort közben máshol (például egy másik gépen) is "
    "módosították, és a változása felülírná azt. A frissítés gomb (a sáv utolsó gombja) megmutatja a "
    "sort, ahogy most van; a begépelt változás ekkor elvész, utána újra beírhatja.");
const QString kDeleteRowGone = QStringLiteral(
    "Ezt a sort közben már törölték, vagy megváltoztatták a kulcsát (például egy másik gépen). A "
    "frissítés gomb (a sáv utolsó gombja) megmutatja a táblát, ahogy most van.");
const QString kDeleteRowChanged = QStringLiteral(
    "A sor nem törlődött: közben máshol (például egy másik gépen) módosították. A frissítés gomb (a "
    "sáv utolsó gombja) megmutatja a sort, ahogy most van; ha ezután is törölni kell, törölje újra.");

} // namespace

// Each with its text, by which it goes back to the connection's kept statements.
struct TIBTable::WriteStatements {
    struct Prepared {
        QString sql;
        Ref<IStatement> statement;
    };
    Prepared insert, remove;
};

TIBTable::TIBTable(QString name)
    : TIBCustomDataSet(std::move(name)), table_(std::make_unique<TableDescription>()),
      writes_(std::make_unique<WriteStatements>())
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

const QStringList& TIBTable::PrimaryKey() const { return table_->primaryKey; }

void TIBTable::SetTableName(const QString& name)
{
    Close();
    ForgetPlace();
    keptEdit_.reset();
    tableName_ = name.trimmed();
}

// ---- opening and reading

void TIBTable::readCatalogue()
{
    const QString relation = tableName_.toUpper();
    auto& tables = Database()->Engine().tables;
    if (const auto kept = tables.find(relation); kept != tables.end()) {
        *table_ = kept->second;
        return;
    }
    Ref<IStatement> stmt = TakeStatement(*this, kCatalogueSql);
    std::vector<QStringList> rows;
    {
        auto giveBack = qScopeGuard([&] { GiveStatement(*this, kCatalogueSql, stmt); });
        rows = rowsOf(stmt.get(), Transaction()->Engine().handle.get(), {relation});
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
    *table_ = t;
    // A table the catalogue does not have yet may be made by another connection meanwhile.
    if (!rows.empty())
        tables[relation] = t;
}

void TIBTable::InternalOpen()
{
    rtl::BusyScope busy;
    edit_.reset();
    keptEdit_.reset();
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
    for (const TableDescription::Column& c : table_->columns)
        names << c.name;
    // Without a catalogue entry the server's own answer to the plain select says what is wrong
    // (an unknown table); whatever it lists then is shown read-only.
    hasDbKey_ = table_->plainTable && !names.isEmpty() && table_->primaryKey.isEmpty();
    QString sql = QStringLiteral("SELECT ") +
                  (names.isEmpty() ? QStringLiteral("*") : names.join(QStringLiteral(", ")));
    if (hasDbKey_)
        sql += QStringLiteral(", RDB$DB_KEY");
    sql += QStringLiteral(" FROM ") + tableName_;
    if (fromKey_ && table_->primaryKey.size() == 1)
        sql += QStringLiteral(" WHERE ") + table_->primaryKey.front() + QStringLiteral(" >= :FROM_KEY");
    else
        fromKey_.reset();
    fromParam_.SetAsString(fromKey_ ? QString::number(*fromKey_) : QString());
    if (!table_->primaryKey.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + table_->primaryKey.join(QStringLiteral(", "));
    selectSql_ = sql;

    OpenStatement(sql);
    for (int slot = 0; slot < int(Rows().Count()); ++slot)
        order_.push_back(slot);

    // The row identity rides along in each row but is not a field.
    std::vector<ColumnInfo> fields = FieldsOf(Columns());
    if (hasDbKey_)
        fields.pop_back();
    SetFields(std::move(fields));
    const bool described = int(table_->columns.size()) == FieldCount();
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (described) {
            f->SetRequired(table_->columns[size_t(i)].required);
            f->SetReadOnly(table_->columns[size_t(i)].computed || !isWritableKind(f->DataType()));
        }
    }
    if (hasDbKey_) {
        keyColumns_.push_back(int(Columns().size()) - 1);
    } else {
        for (const QString& k : table_->primaryKey)
            if (const TField* f = FindField(k))
                keyColumns_.push_back(f->Index());
    }
    if (table_->plainTable && described && !keyColumns_.empty())
        prepareWrites();
    if (readOnly_)
        for (int i = 0; i < FieldCount(); ++i)
            Fields(i)->SetReadOnly(true);
}

std::vector<int> TIBTable::writableFields() const
{
    std::vector<int> fields;
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i)->ReadOnly())
            fields.push_back(i);
    return fields;
}

std::vector<ColumnLayout> TIBTable::whereColumns(const std::vector<int>& compared) const
{
    std::vector<ColumnLayout> where;
    for (int k : keyColumns_)
        where.push_back(Columns()[size_t(k)]);
    for (int c : compared)
        where.push_back(Columns()[size_t(c)]);
    return where;
}

QString TIBTable::whereClause(const std::vector<int>& compared) const
{
    QStringList conditions;
    for (int k : keyColumns_)
        conditions << (hasDbKey_ ? QStringLiteral("RDB$DB_KEY = ?")
                                 : Columns()[size_t(k)].name + QStringLiteral(" = ?"));
    for (int c : compared)
        conditions << Fields(c)->FieldName() + QStringLiteral(" IS NOT DISTINCT FROM ?");
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

namespace {

// The fields that are not part of the key: the key is compared on its own.
std::vector<int> withoutKey(std::vector<int> fields, const std::vector<int>& key)
{
    std::erase_if(fields, [&](int f) { return std::ranges::find(key, f) != key.end(); });
    return fields;
}

QString updateSql(const QString& table, const QStringList& set, const QString& where,
                  const QString& returning)
{
    QStringList sets;
    for (const QString& column : set)
        sets << column + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", "))) + where + returning;
}

} // namespace

void TIBTable::prepareWrites()
{
    const std::vector<int> writable = writableFields();
    if (writable.empty())
        return;
    QStringList names, marks;
    for (int f : writable) {
        names << Fields(f)->FieldName();
        marks << QStringLiteral("?");
    }
    // Every write returns the row as stored, in the layout of the rows read.
    QStringList all;
    for (int i = 0; i < FieldCount(); ++i)
        all << Fields(i)->FieldName();
    if (hasDbKey_)
        all << QStringLiteral("RDB$DB_KEY");
    returning_ = QStringLiteral(" RETURNING ") + all.join(QStringLiteral(", "));
    // A delete checks every value as read.
    const QString everyValue = whereClause(withoutKey(writable, keyColumns_));
    const QString& t = tableName_;
    WriteStatements& w = *writes_;
    w.insert.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(t, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))) +
                   returning_;
    w.remove.sql = QStringLiteral("DELETE FROM ") + t + everyValue + returning_;
    // The update of every writable column is prepared here too, to learn whether the table may be
    // changed at all; it then waits among the connection's kept statements for a post that changes
    // every column.
    const QString updateAll = updateSql(t, names, everyValue, returning_);
    Ref<IStatement> update;
    try {
        Status st;
        w.insert.statement = TakeStatement(*this, w.insert.sql);
        w.remove.statement = TakeStatement(*this, w.remove.sql);
        update = TakeStatement(*this, updateAll);
        // The row returned must fit the slots of the rows read.
        for (IStatement* s : {w.insert.statement.get(), w.remove.statement.get(), update.get()}) {
            Ref<IMessageMetadata> out(s->getOutputMetadata(&st));
            if (out->getMessageLength(&st) != Rows().RowLength())
                throw EDatabaseError(QStringLiteral("row layout differs"));
        }
        GiveStatement(*this, updateAll, update);
        readOnly_ = false;
    } catch (const EIBError& e) {
        GiveStatement(*this, updateAll, update);
        dropWrites();
        if (e.ConnectionLost())
            throw;
    } catch (const rtl::Exception&) {
        // Refused (no rights, an unwritable column): the table is shown, not changed.
        GiveStatement(*this, updateAll, update);
        dropWrites();
    }
}

void TIBTable::dropWrites()
{
    GiveStatement(*this, writes_->insert.sql, writes_->insert.statement);
    GiveStatement(*this, writes_->remove.sql, writes_->remove.statement);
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
    if (!ClosingKeepingPlace())
        fromKey_.reset();
    // A row being edited or inserted goes with the table, unsent, unless the table keeps its place.
    keptEdit_.reset();
    if (ClosingKeepingPlace() && edit_)
        keptEdit_ = std::move(edit_);
    dropWrites();
    order_.clear();
    posted_.clear();
    keyColumns_.clear();
    edit_.reset();
    readOnly_ = false;
    TIBCustomDataSet::InternalClose();
}

QByteArray TIBTable::keyOf(const uint8_t* row) const
{
    QByteArray key;
    for (int k : keyColumns_)
        AppendColumnValue(key, Columns()[size_t(k)], row);
    return key;
}

QByteArray TIBTable::keyOfSlot(int slot) const { return keyOf(Rows().Row(size_t(slot))); }

QByteArray TIBTable::keyOfRow(int row) const
{
    if (keyColumns_.empty() || row < 0 || row >= HeldRows() || order_[size_t(row)] == kNewRow)
        return {};
    return keyOfSlot(order_[size_t(row)]);
}

std::vector<int64_t> TIBTable::wholeNumbers(const QByteArray& key) const
{
    std::vector<int64_t> numbers;
    qsizetype at = 0;
    for (int k : keyColumns_) {
        const ColumnLayout& c = Columns()[size_t(k)];
        // A value as AppendColumnValue puts it: a marker, then its bytes.
        if (hasDbKey_ || !isWholeNumber(c.fieldType) || at + 1 + qsizetype(c.length) > key.size() ||
            key[at] != '\1')
            return {};
        // The bytes follow a one-byte marker, so they are copied out rather than read in place.
        const char* bytes = key.constData() + at + 1;
        const auto read = [bytes](auto value) {
            std::memcpy(&value, bytes, sizeof value);
            return int64_t(value);
        };
        int64_t n = 0;
        if (c.length == 2)
            n = read(int16_t());
        else if (c.length == 4)
            n = read(int32_t());
        else if (c.length == 8)
            n = read(int64_t());
        else
            return {};
        numbers.push_back(n);
        at += 1 + qsizetype(c.length);
    }
    return numbers;
}

void TIBTable::ReadAgainAt(const QString& key)
{
    // A table its lost connection closed comes back first: the kind of its key is known once open.
    if (!Active() && CanResume())
        Resume();
    QByteArray row;
    bool ok = false;
    const qlonglong n = key.trimmed().toLongLong(&ok);
    if (ok && keyColumns_.size() == 1 && !hasDbKey_) {
        const ColumnLayout& c = Columns()[size_t(keyColumns_.front())];
        const auto append = [&](auto value) {
            row.append('\1');
            row.append(reinterpret_cast<const char*>(&value), sizeof value);
        };
        if (isWholeNumber(c.fieldType) && c.length == 2 && n == int16_t(n))
            append(int16_t(n));
        else if (isWholeNumber(c.fieldType) && c.length == 4 && n == int32_t(n))
            append(int32_t(n));
        else if (isWholeNumber(c.fieldType) && c.length == 8)
            append(int64_t(n));
        // A row being edited stays current: the rows are read from where they are read now.
        if (!row.isEmpty() && !Editing())
            ReconnectingOnce([&] { fromKey_ = readFromFor(n); });
    }
    readAgainAt(row);
}

const TParam* TIBTable::ParamValue(const QString& name) const
{
    return name == fromParam_.Name() ? &fromParam_ : nullptr;
}

std::optional<int64_t> TIBTable::keyBefore(int64_t key, int skip, bool nearestFirst,
                                           std::optional<int64_t> from)
{
    const QString& k = table_->primaryKey.front();
    QString sql =
        QStringLiteral("SELECT FIRST 1 SKIP %1 %2 FROM %3 WHERE %2 < ?").arg(skip).arg(k, tableName_);
    std::vector<std::optional<QString>> params{QString::number(key)};
    if (from) {
        sql += QStringLiteral(" AND %1 >= ?").arg(k);
        params.emplace_back(QString::number(*from));
    }
    // Nearest first, the rows are read through a descending index of the key, where the table has
    // one (the rentals do).
    sql += QStringLiteral(" ORDER BY ") + k + (nearestFirst ? QStringLiteral(" DESC") : QString());
    Ref<IStatement> stmt = TakeStatement(*this, sql);
    auto giveBack = qScopeGuard([&] { GiveStatement(*this, sql, stmt); });
    const std::vector<QStringList> rows = rowsOf(stmt.get(), Transaction()->Engine().handle.get(), params, 1);
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(0).toLongLong();
}

std::optional<int64_t> TIBTable::readFromFor(int64_t key)
{
    // Whether kNearRows rows or more lie between `from` (or the first row) and the key: read in
    // key order, no more than kNearRows of them.
    const auto far = [&](std::optional<int64_t> from) {
        return keyBefore(key, kNearRows - 1, false, from).has_value();
    };
    if ((!fromKey_ || key >= *fromKey_) && !far(fromKey_))
        return fromKey_;
    if (fromKey_ && !far(std::nullopt))
        return std::nullopt;
    // A few rows before it, so that the rows above it show too.
    return keyBefore(key, kLeadRows - 1, true, std::nullopt).value_or(key);
}

void TIBTable::ReadRowsBefore()
{
    if (!RowsBeforeHeld())
        return;
    rtl::BusyScope busy;
    // A new row keeps its place among the rows held, which moves: it is posted (or dropped) first,
    // as a move would. A row being edited is found again by its key.
    if (State() == TDataSetState::dsInsert)
        checkBrowseMode();
    const int64_t first = *fromKey_;
    ReconnectingOnce([&] { fromKey_ = keyBefore(first, kNearRows - 1, true, std::nullopt); });
    ReadAgain();
}

void TIBTable::ReadFromFirst()
{
    checkBrowseMode();
    fromKey_.reset();
    ReadAgainFromFirst();
}

bool TIBTable::RowIsPast(int row, const QByteArray& identity) const
{
    const std::vector<int64_t> sought = wholeNumbers(identity);
    const std::vector<int64_t> here = wholeNumbers(keyOfRow(row));
    return !sought.empty() && here.size() == sought.size() && here > sought;
}

const uint8_t* TIBTable::RowMessage(int row) const
{
    const int slot = order_[size_t(row)];
    return (edit_ && row == edit_->row) || slot == kNewRow ? nullptr : Rows().Row(size_t(slot));
}

// A new row read while it is being dropped (the controls are told before it goes) is empty.
QString TIBTable::CellText(int row, int column) const
{
    if (edit_ && row == edit_->row)
        return edit_->values[size_t(column)].null ? QString() : edit_->values[size_t(column)].text;
    return RowMessage(row) ? TIBCustomDataSet::CellText(row, column) : QString();
}

bool TIBTable::CellIsNull(int row, int column) const
{
    if (edit_ && row == edit_->row)
        return edit_->values[size_t(column)].null;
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
    RowEdit edit;
    edit.row = row;
    for (int c = 0; c < FieldCount(); ++c)
        edit.values.push_back({CellText(row, c), CellIsNull(row, c)});
    edit.changed.assign(size_t(FieldCount()), false);
    const uint8_t* read = Rows().Row(size_t(order_[size_t(row)]));
    edit.asRead.assign(read, read + Rows().RowLength());
    edit_ = std::move(edit);
    SetState(TDataSetState::dsEdit);
}

void TIBTable::beginNewRow(int position)
{
    NotifyRowInserting(position);
    order_.insert(order_.begin() + position, kNewRow);
    RowEdit edit;
    edit.row = position;
    edit.values.assign(size_t(FieldCount()), {});
    edit.changed.assign(size_t(FieldCount()), false);
    edit_ = std::move(edit);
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

bool TIBTable::sameAsRead(int column, const CellValue& value) const
{
    if (!edit_ || edit_->inserting())
        return false;
    const ColumnLayout& c = Columns()[size_t(column)];
    const uint8_t* read = edit_->asRead.data();
    if (ColumnIsNull(c, read) || value.null)
        return ColumnIsNull(c, read) == value.null;
    return FieldText(c, read) == value.text;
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
    // A value typed back to what was read is no change.
    edit_->changed[size_t(column)] = edit_->inserting() || !sameAsRead(column, value);
    edit_->values[size_t(column)] = value;
    edit_->modified = true;
    NotifyRecordChanged();
}

std::optional<QString> TIBTable::serverValue(int column) const
{
    const CellValue& v = edit_->values[size_t(column)];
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

std::vector<int> TIBTable::changedFields() const
{
    std::vector<int> fields;
    for (int c : writableFields())
        if (edit_->changed[size_t(c)])
            fields.push_back(c);
    return fields;
}

void TIBTable::refused(Refused what, bool gone) const
{
    if (what == Refused::Post)
        throw EDatabaseError(gone ? kPostRowGone : kPostRowChanged);
    throw EDatabaseError(gone ? kDeleteRowGone : kDeleteRowChanged);
}

bool TIBTable::readByKey(const uint8_t* asRead, std::vector<uint8_t>& now)
{
    const QString sql = selectSql_.section(QStringLiteral(" ORDER BY "), 0, 0) + whereClause({});
    Ref<IStatement> statement = TakeStatement(*this, sql);
    auto giveBack = qScopeGuard([&] { GiveStatement(*this, sql, statement); });
    Status st;
    InputMessage in({}, whereColumns({}), asRead);
    Ref<IMessageMetadata> out(statement->getOutputMetadata(&st));
    now.assign(out->getMessageLength(&st), 0);
    Ref<IResultSet> cursor(statement->openCursor(&st, Transaction()->Engine().handle.get(), in.Metadata(),
                                                 in.Buffer(), out.get(), 0));
    const bool found = cursor->fetchNext(&st, now.data()) == IStatus::RESULT_OK;
    CloseCursor(cursor);
    return found;
}

bool TIBTable::write(IStatement* statement, InputMessage& in, std::vector<uint8_t>& out)
{
    Status st;
    try {
        Ref<IMessageMetadata> meta(statement->getOutputMetadata(&st));
        WriteTransaction transaction(*Transaction());
        transaction.Execute(statement, in, meta.get(), out.data());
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

void TIBTable::reconnect()
{
    // Connecting anew closes the table keeping its place and its row being edited; it comes back.
    EnsureTransaction();
    Resume();
}

template <class F> void TIBTable::writeReconnecting(F write)
{
    ReconnectingOnce(write, [this] { reconnect(); });
}

void TIBTable::Post()
{
    CheckActive();
    if (!Editing())
        return;
    UpdateRecord();
    for (int c = 0; c < FieldCount(); ++c) {
        TField* f = Fields(c);
        if (f->Required() && edit_->values[size_t(c)].null) {
            f->FocusControl();
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
        }
    }
    rtl::BusyScope busy;
    writeReconnecting([this] { postRow(); });
}

void TIBTable::postRow()
{
    const int row = edit_->row;
    std::vector<uint8_t> stored(Rows().RowLength());
    if (edit_->inserting()) {
        std::vector<std::optional<QString>> values;
        for (int c : writableFields())
            values.push_back(serverValue(c));
        InputMessage in(values);
        if (!write(writes_->insert.statement.get(), in, stored))
            throw EDatabaseError(QStringLiteral("The server returned no row for the insert"));
        order_[size_t(row)] = storeRow(stored, -1);
        posted_.insert(keyOfSlot(order_[size_t(row)]));
        return endEdit();
    }
    const std::vector<int> changed = changedFields();
    if (changed.empty())
        return endEdit(); // every value typed back as it was read: nothing to write
    // The row as read, by its key and by what this write overwrites (without a primary key, by
    // every value: its row identity alone could name another row by now).
    const std::vector<int> compared =
        hasDbKey_ ? withoutKey(writableFields(), keyColumns_) : withoutKey(changed, keyColumns_);
    std::vector<std::optional<QString>> values;
    QStringList names;
    for (int c : changed) {
        values.push_back(serverValue(c));
        names << Fields(c)->FieldName();
    }
    const QString sql = updateSql(tableName_, names, whereClause(compared), returning_);
    const uint8_t* asRead = edit_->asRead.data();
    InputMessage in(values, whereColumns(compared), asRead);
    Ref<IStatement> statement = TakeStatement(*this, sql);
    bool written = false;
    {
        auto giveBack = qScopeGuard([&] { GiveStatement(*this, sql, statement); });
        written = write(statement.get(), in, stored);
    }
    if (!written) {
        // Gone, or changed: which, and whether the row holds what was typed already (a post whose
        // commit was made, but whose answer was lost with the connection).
        const bool present = readByKey(asRead, stored);
        const bool typedAlready = present && std::ranges::all_of(changed, [&](int c) {
                                      const ColumnLayout& column = Columns()[size_t(c)];
                                      const CellValue& v = edit_->values[size_t(c)];
                                      return ColumnIsNull(column, stored.data()) == v.null &&
                                             (v.null || FieldText(column, stored.data()) == v.text);
                                  });
        if (!typedAlready) {
            edit_->refused = true;
            refused(Refused::Post, !present);
        }
    }
    // The open cursor meets the row again at its new key, if the key changed; not at the old.
    const int slot = order_[size_t(row)];
    posted_.remove(keyOfSlot(slot));
    storeRow(stored, slot);
    posted_.insert(keyOfSlot(slot));
    endEdit();
}

void TIBTable::endEdit()
{
    edit_.reset();
    SetState(TDataSetState::dsBrowse);
    NotifyRecordChanged();
}

void TIBTable::Cancel()
{
    if (!Editing())
        return;
    const int row = edit_->row;
    const bool inserting = State() == TDataSetState::dsInsert;
    edit_.reset();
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
    if (edit_->modified) {
        Post();
        return -1;
    }
    const int dropped = State() == TDataSetState::dsInsert ? edit_->row : -1;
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
    if (RecNo() < 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // The row as shown: checked against every value as read, even after connecting anew.
    const uint8_t* read = Rows().Row(size_t(order_[size_t(RecNo())]));
    const std::vector<uint8_t> asRead(read, read + Rows().RowLength());
    {
        rtl::BusyScope busy;
        writeReconnecting([&] { deleteRow(asRead); });
    }
    edit_.reset();
    removeRow(RecNo());
}

void TIBTable::deleteRow(const std::vector<uint8_t>& asRead)
{
    // Read again after a lost connection, the row may be gone from where it was.
    if (keyOfRow(RecNo()) != keyOf(asRead.data()))
        refused(Refused::Delete, true);
    InputMessage in({}, whereColumns(withoutKey(writableFields(), keyColumns_)), asRead.data());
    std::vector<uint8_t> deleted(Rows().RowLength());
    if (!write(writes_->remove.statement.get(), in, deleted)) {
        std::vector<uint8_t> now;
        refused(Refused::Delete, !readByKey(asRead.data(), now));
    }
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
    if (CanResume())
        return Resume();
    CheckActive();
    // A row whose post found it gone or changed is dropped, as the clerk was told.
    if (edit_ && edit_->refused)
        Cancel();
    checkBrowseMode();
    ReadAgain();
}

void TIBTable::Resume()
{
    if (!CanResume())
        return;
    std::optional<RowEdit> kept = std::move(keptEdit_);
    try {
        TIBCustomDataSet::Resume();
    } catch (...) {
        keptEdit_ = std::move(kept); // still closed: kept for the next try
        throw;
    }
    if (kept) {
        QuietControls quiet(*this);
        restoreEdit(std::move(*kept));
    }
}

void TIBTable::restoreEdit(RowEdit edit)
{
    int row = -1;
    if (edit.inserting()) {
        if (edit.row > HeldRows() && !AllFetched())
            FetchMore(edit.row - HeldRows());
        row = std::min(edit.row, HeldRows());
        order_.insert(order_.begin() + row, kNewRow);
    } else {
        row = FindRow(keyOf(edit.asRead.data()));
        if (row >= 0) {
            // What others changed meanwhile shows in the columns not typed into.
            for (int c = 0; c < FieldCount(); ++c)
                if (!edit.changed[size_t(c)])
                    edit.values[size_t(c)] = {CellText(row, c), CellIsNull(row, c)};
        } else {
            // Gone meanwhile: left where it was, as read, so that its post says so.
            row = std::min(edit.row, HeldRows());
            const int slot = storeRow(edit.asRead, -1);
            order_.insert(order_.begin() + row, slot);
            posted_.insert(keyOfSlot(slot));
        }
    }
    const bool inserting = edit.inserting();
    edit.row = row;
    edit_ = std::move(edit);
    SetCurrent(row);
    SetEofBof(false, false);
    SetState(inserting ? TDataSetState::dsInsert : TDataSetState::dsEdit);
    NotifyScrolled();
}

} // namespace db
