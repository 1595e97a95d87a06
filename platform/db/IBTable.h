#pragma once
// A whole table as a writable data set. The columns and the primary key come from the server's
// catalogue (read once per table and connection); the rows are read ordered by the primary key
// (in the server's order without one). A row is found again by its primary key as it was read, so
// a change to the key column itself still lands on the right row. A table without a primary key
// finds its rows by the server's row identity (RDB$DB_KEY, not a field) together with every value
// as read: the identity alone could by then name another row in the same place.
//
//   IBTable1->SetDatabase(DataModule3->IBDatabase1);
//   IBTable1->SetTableName("FILMEK");
//   IBTable1->Open();
//
// A view, a system table, or a table whose write statements the server refuses to prepare is
// opened read-only.

#include "IBCustomDataSet.h"
#include "TableDescription.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

namespace db {

class InputMessage;

class TIBTable : public TIBCustomDataSet {
public:
    explicit TIBTable(QString name = {});
    ~TIBTable() override;

    // An unquoted name, as the catalogue holds it in upper case. Changing it closes the table.
    void SetTableName(const QString& name);

    // Opened read-only (see above); false while closed.
    bool ReadOnly() const { return readOnly_; }
    // The primary key's columns in key order; empty without a primary key.
    const QStringList& PrimaryKey() const { return table_.primaryKey; }

    QString CellText(int row, int column) const override;
    bool CellIsNull(int row, int column) const override;

    bool CanModify() const override { return Active() && !readOnly_; }
    // Edit on an empty table inserts, as typing into an empty grid means a new row.
    void Edit() override;
    // A new empty row before the current one (Insert) or after the last (Append).
    void Insert() override;
    void Append() override;
    // Checks the required fields, then writes the row (one UPDATE of the row as read, or one
    // INSERT), which the server returns as stored. A statement that finds its row gone elsewhere
    // raises an error and leaves the row in its state.
    void Post() override;
    void Cancel() override;
    // Deletes the current row; a new row not yet posted is dropped instead.
    void Delete() override;
    // Posts a changed row (drops an unchanged edit), reads the table again and returns to the
    // same row by its key, else to the first row.
    void Refresh() override;
    // Opens a table that its lost connection closed, back at the row that was current then.
    void ReopenAfterLostConnection();
    QString PendingRowLost() const override;
    // The text is checked against the column's kind (EConvertError naming text and field); an
    // empty text is null.
    void SetCellText(int column, const QString& text, bool isNull) override;
    bool Modified() const override { return modified_; }

protected:
    QString StatementText() const override { return selectSql_; }
    const TParam* ParamValue(const QString&) const override { return nullptr; }
    void InternalOpen() override;
    bool InternalFetch() override;
    void InternalClose() override;
    int HeldRows() const override { return int(order_.size()); }
    const uint8_t* RowMessage(int row) const override;
    int BeforeScroll(int target) override;

private:
    struct CellValue {
        QString text;
        bool null = true;
    };

    // Posts a changed row or drops an unchanged one; returns the position of a dropped new row
    // (-1 when none was dropped).
    int checkBrowseMode();
    // A connection known to be lost is made anew before the table writes; that closes the table
    // (a changed row is reported lost), and the write has nothing left to do: false then.
    bool connectionUsable();
    void readCatalogue();
    void openTable();
    void prepareWrites();
    void dropWrites();
    // The key that finds a row again: its primary key, else its row identity, as bytes to compare.
    QByteArray keyOfSlot(int slot) const;
    QByteArray keyOfRow(int row) const;
    // The values that find the row in `slot` in a write's WHERE clause.
    std::vector<ColumnInfo> whereColumns() const;
    // Server-side text of an edited value (the decimal point, an ISO date-time).
    std::optional<QString> serverValue(int column) const;
    std::vector<std::optional<QString>> writableValues() const;
    enum class Write { Update, Insert, Delete };
    // Runs one write with `in`; the row the server returns (all columns, as the rows are read) goes
    // to `out`. False when the statement found no row.
    bool write(Write which, InputMessage& in, std::vector<uint8_t>& out);
    // Stores a row the server returned in a new slot (or over `slot`); returns the slot.
    int storeRow(const std::vector<uint8_t>& row, int slot);
    void beginNewRow(int position);
    // Drops a held row from the order and makes the row after it current.
    void removeRow(int row);
    // Fetches until the row with `key` is held; its position, or -1.
    int findRow(const QByteArray& key);
    [[noreturn]] void rowGone() const;

    QString tableName_;
    QString selectSql_;
    TableDescription table_;
    bool readOnly_ = false;
    // Columns of the read rows (indexes into Columns()) that make the key: the primary key's, else
    // the row identity riding along after the fields.
    std::vector<int> keyColumns_;
    bool hasDbKey_ = false;

    // The writes, prepared as the table opens (IBTable.cpp).
    struct WriteStatements;
    std::unique_ptr<WriteStatements> writes_;

    // Held rows in the order shown: each a slot of the row buffer, or kNewRow for the row being
    // inserted. Slots of deleted rows are simply no longer referred to.
    static constexpr int kNewRow = -1;
    std::vector<int> order_;
    // Keys of the rows posted since the rows were read: the open cursor may meet them again
    // further on (a changed key), and they are held already.
    QSet<QByteArray> posted_;
    // The current row's key when the lost connection closed the table.
    QByteArray resumeKey_;

    std::vector<CellValue> edit_;
    int editRow_ = -1;
    bool modified_ = false;
};

} // namespace db
