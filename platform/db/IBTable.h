#pragma once
// A whole table as a writable data set. The columns and the primary key come from the server's
// catalogue (read once per table and connection); the rows are read ordered by the primary key
// (in the server's order without one).
//
// Several desks may change the same table, and the rows held may no longer be as the server has
// them. So a write states what it read: an update sets only the columns changed in the row and
// finds the row by its primary key as read and by the value as read of each column it sets; a
// delete finds it by its key and every value as read. A row changed meanwhile in other columns is
// updated without undoing that change; a row gone, or changed in what the write would overwrite,
// is not written, and the clerk is told which. A table without a primary key finds its rows by
// the server's row identity (RDB$DB_KEY, not a field) together with every value as read: the
// identity alone could by then name another row in the same place. A change to the key column
// itself still lands on the right row.
//
//   IBTable1->SetDatabase(DataModule3->IBDatabase1);
//   IBTable1->SetTableName("FILMEK");
//   IBTable1->Open();
//
// A view, a system table, or a table whose write statements the server refuses to prepare is
// opened read-only.
//
// A table of years (a shop's rentals) is not read through to reach a row deep in it: returned to
// a row that lies more than a thousand rows past the first held (ReadAgainAt), a table whose key
// is one whole-number column reads its rows from a few rows before that row on, and the rows
// before those as a move reaches them, a thousand at a time.

#include "IBCustomDataSet.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

namespace Firebird {
class IStatement;
}

namespace db {

class InputMessage;
struct TableDescription;

class TIBTable : public TIBCustomDataSet {
public:
    explicit TIBTable(QString name = {});
    ~TIBTable() override;

    // An unquoted name, as the catalogue holds it in upper case. Changing it closes the table.
    void SetTableName(const QString& name);

    // Opened read-only (see above); false while closed.
    bool ReadOnly() const { return readOnly_; }
    // The primary key's columns in key order; empty without a primary key.
    const QStringList& PrimaryKey() const;

    QString CellText(int row, int column) const override;
    bool CellIsNull(int row, int column) const override;

    bool CanModify() const override { return Active() && !readOnly_; }
    // Edit on an empty table inserts, as typing into an empty grid means a new row.
    void Edit() override;
    // A new empty row before the current one (Insert) or after the last (Append).
    void Insert() override;
    void Append() override;
    // Checks the required fields, then writes the row (an UPDATE of the columns changed, or an
    // INSERT), which the server returns as stored. A row gone or changed elsewhere (see above)
    // raises an error that says which and what to do; the row stays as typed, and a refresh drops
    // it. A row whose changed columns hold the typed values already (a post whose answer the
    // connection lost on its way) counts as posted.
    void Post() override;
    void Cancel() override;
    // Deletes the current row; a new row not yet posted is dropped instead.
    void Delete() override;
    // Posts a changed row (drops an unchanged edit, or one whose post found the row gone or
    // changed), reads the table again and returns to the same row by its key, else to the first.
    // A table closed keeping its place is opened again there.
    void Refresh() override;
    // A table closed keeping its place comes back with the row that was being edited or inserted,
    // as typed; the row being edited is found by its key (left where it was, as read, when it is
    // gone: its post then says so).
    void Resume() override;
    // Reads the table again as ReadAgain does, but returns to the row whose primary key (one
    // column of whole numbers) has the text `key`, where there is one; a row being edited stays
    // current.
    void ReadAgainAt(const QString& key);
    // The rows are read from a row in the middle on (see above).
    bool RowsBeforeHeld() const override { return Active() && fromKey_.has_value(); }
    // The thousand rows before the first held (or all of them, when fewer) are read; the current
    // row, and a row being edited, stay.
    void ReadRowsBefore() override;
    // The text is checked against the column's kind (EConvertError naming text and field); an
    // empty text is null.
    void SetCellText(int column, const QString& text, bool isNull) override;
    bool Modified() const override { return edit_ && edit_->modified; }

protected:
    QString StatementText() const override { return selectSql_; }
    const TParam* ParamValue(const QString& name) const override;
    void InternalOpen() override;
    bool InternalFetch() override;
    void InternalClose() override;
    int HeldRows() const override { return int(order_.size()); }
    const uint8_t* RowMessage(int row) const override;
    int BeforeScroll(int target) override;
    QByteArray RowIdentity(int row) const override { return keyOfRow(row); }
    // Rows are read in the order of the primary key: with a key of whole numbers, a row whose key
    // is greater lies past the one sought (which is then gone), and the search need not read on.
    bool RowIsPast(int row, const QByteArray& identity) const override;
    // Posts or drops a row being edited, then reads the table from its first row.
    void ReadFromFirst() override;

private:
    struct CellValue {
        QString text;
        bool null = true;
    };
    // The row being edited or inserted.
    struct RowEdit {
        int row = -1;                  // its place among the held rows
        std::vector<CellValue> values; // as shown: as read, then as typed
        std::vector<bool> changed;     // typed, and no longer the value as read
        std::vector<uint8_t> asRead;   // a row being edited as read: what its write checks
        bool modified = false;         // typed into
        bool refused = false;          // its post found the row gone or changed elsewhere
        bool inserting() const { return asRead.empty(); }
    };

    // Posts a changed row or drops an unchanged one; returns the position of a dropped new row
    // (-1 when none was dropped).
    int checkBrowseMode();
    // Runs a write; a lost connection is made anew first (known lost), or once the write met it
    // before its commit: the table comes back as it was, and the write runs again.
    template <class F> void writeReconnecting(F write);
    void reconnect();
    void readCatalogue();
    void openTable();
    void prepareWrites();
    void dropWrites();
    // The key that finds a row again: its primary key, else its row identity, as bytes to compare.
    QByteArray keyOf(const uint8_t* row) const;
    QByteArray keyOfSlot(int slot) const;
    QByteArray keyOfRow(int row) const;
    // A key of whole numbers as its numbers; empty for any other key.
    std::vector<int64_t> wholeNumbers(const QByteArray& key) const;
    // Where to read from to reach the row whose key is `key` (a key of one whole-number column):
    // the rows read from now, unless the row lies more than kNearRows past the first of them; then
    // from the first row, when the row is that near it, else from kLeadRows rows before the row.
    std::optional<int64_t> readFromFor(int64_t key);
    // The key of the row `skip` rows into those before the row whose key is `key` (those from
    // `from` on), counted from the nearest or from the furthest; none where there are not as many.
    std::optional<int64_t> keyBefore(int64_t key, int skip, bool nearestFirst, std::optional<int64_t> from);
    // The columns a write finds its row by: the key, then each of `compared` (field indexes).
    std::vector<ColumnLayout> whereColumns(const std::vector<int>& compared) const;
    QString whereClause(const std::vector<int>& compared) const;
    // The fields whose value as read a write checks: for a delete, or an update of a table without
    // a primary key, every writable field; for an update, the fields it sets.
    std::vector<int> writableFields() const;
    std::vector<int> changedFields() const;
    bool sameAsRead(int column, const CellValue& value) const;
    // Server-side text of an edited value (the decimal point, an ISO date-time).
    std::optional<QString> serverValue(int column) const;
    void postRow();
    void deleteRow(const std::vector<uint8_t>& asRead);
    // Runs one write with `in`; the row the server returns (all columns, as the rows are read)
    // goes to `out`. False when the statement found no row.
    bool write(Firebird::IStatement* statement, InputMessage& in, std::vector<uint8_t>& out);
    enum class Refused { Post, Delete };
    // The row as the server has it now, read by the key in `asRead`; false when it is gone.
    bool readByKey(const uint8_t* asRead, std::vector<uint8_t>& now);
    // A write found no row as read: raises the error that says whether the row is gone or was
    // changed, and what to do.
    [[noreturn]] void refused(Refused what, bool gone) const;
    // Stores a row the server returned in a new slot (or over `slot`); returns the slot.
    int storeRow(const std::vector<uint8_t>& row, int slot);
    void endEdit();
    void beginNewRow(int position);
    // Puts back a row being edited or inserted, kept while the rows were read again.
    void restoreEdit(RowEdit edit);
    // Drops a held row from the order and makes the row after it current.
    void removeRow(int row);

    QString tableName_;
    QString selectSql_;
    // The key from which the rows are read (a table of one whole-number key column); none: from
    // the first. Kept while the table closes keeping its place.
    std::optional<int64_t> fromKey_;
    TParam fromParam_{QStringLiteral("FROM_KEY")};
    static constexpr int kNearRows = 1000;
    static constexpr int kLeadRows = 20;      // read before the row it is read for
    std::unique_ptr<TableDescription> table_; // as the catalogue describes it
    bool readOnly_ = false;
    // Columns of the read rows (indexes into Columns()) that make the key: the primary key's, else
    // the row identity riding along after the fields.
    std::vector<int> keyColumns_;
    bool hasDbKey_ = false;

    // The insert and the delete, prepared as the table opens (IBTable.cpp); an update's statement
    // depends on the columns it sets, and is taken from the connection's kept statements.
    struct WriteStatements;
    std::unique_ptr<WriteStatements> writes_;
    QString returning_;

    // Held rows in the order shown: each a slot of the row buffer, or kNewRow for the row being
    // inserted. Slots of deleted rows are simply no longer referred to.
    static constexpr int kNewRow = -1;
    std::vector<int> order_;
    // Keys of the rows posted since the rows were read: the open cursor may meet them again
    // further on (a changed key), and they are held already.
    QSet<QByteArray> posted_;

    std::optional<RowEdit> edit_;
    // The row being edited or inserted when the table was closed keeping its place.
    std::optional<RowEdit> keptEdit_;
};

} // namespace db
