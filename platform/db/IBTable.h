#pragma once
// A whole table as a writable data set. The columns and the primary key come from the server's
// catalogue; the rows are read ordered by the primary key (in the server's order without one),
// each with its row identity (RDB$DB_KEY), which is not a field. A post writes one row by that
// identity, so a change to the key column itself still lands on the right row; the connection
// keeps identities valid for the whole attachment, across the commits after each change.
//
//   IBTable1->SetDatabase(DataModule3->IBDatabase1);
//   IBTable1->SetTableName("FILMEK");
//   IBTable1->Open();
//
// A view, a system table, or a table whose write statements the server refuses to prepare is
// opened read-only.

#include "IBCustomDataSet.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

namespace db {

class TIBTable : public TIBCustomDataSet {
public:
    explicit TIBTable(QString name = {});
    ~TIBTable() override;

    // An unquoted name, as the catalogue holds it in upper case. Changing it closes the table.
    void SetTableName(const QString& name);
    const QString& TableName() const { return tableName_; }

    // Opened read-only (see above); false while closed.
    bool ReadOnly() const { return readOnly_; }
    // The primary key's columns in key order; empty without a primary key.
    const QStringList& PrimaryKey() const { return primaryKey_; }

    QString CellText(int row, int column) const override;
    bool CellIsNull(int row, int column) const override;

    bool CanModify() const override { return Active() && !readOnly_; }
    // Edit on an empty table inserts, as typing into an empty grid means a new row.
    void Edit() override;
    // A new empty row before the current one (Insert) or after the last (Append).
    void Insert() override;
    void Append() override;
    // Checks the required fields, then writes the row (one UPDATE by row identity, or one INSERT)
    // and reads it back. A statement that finds its row gone elsewhere raises an error and leaves
    // the row in its state.
    void Post() override;
    void Cancel() override;
    // Deletes the current row by its identity; a new row not yet posted is dropped instead.
    void Delete() override;
    // Posts a changed row (drops an unchanged edit), reads the table again and returns to the
    // same row by its identity, else to the first row.
    void Refresh() override;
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
    struct CatalogueColumn {
        QString name;
        bool required = false;
        bool computed = false;
    };
    struct CellValue {
        QString text;
        bool null = true;
    };

    bool editing() const;
    // Posts a changed row or drops an unchanged one; returns the position of a dropped new row
    // (-1 when none was dropped).
    int checkBrowseMode();
    void readCatalogue();
    void prepareWrites();
    void dropWrites();
    QByteArray keyOfSlot(int slot) const;
    QByteArray keyOfRow(int row) const;
    // Server-side text of an edited value (the decimal point, an ISO date-time).
    std::optional<QString> serverValue(int column) const;
    std::vector<std::optional<QString>> writableValues() const;
    // Reads the row with `key` into a new slot (or over `slot`); returns the slot.
    int readRow(const QByteArray& key, int slot);
    void beginNewRow(int position);
    // Drops a held row from the order and makes the row after it current.
    void removeRow(int row);
    [[noreturn]] void rowGone() const;

    QString tableName_;
    QString selectSql_;
    std::vector<CatalogueColumn> catalogue_;
    QStringList primaryKey_;
    bool plainTable_ = false;
    bool hasDbKey_ = false;
    bool readOnly_ = false;

    Ref<Firebird::IStatement> update_, insert_, delete_, reread_;
    Ref<Firebird::IMessageMetadata> insertOut_, rereadOut_;

    // Held rows in the order shown: each a slot of the row buffer, or kNewRow for the row being
    // inserted. Slots of deleted rows are simply no longer referred to.
    static constexpr int kNewRow = -1;
    std::vector<int> order_;
    // Identities of the rows posted since the rows were read: the open cursor may meet them again
    // further on (a changed key), and they are held already.
    QSet<QByteArray> posted_;

    std::vector<CellValue> edit_;
    int editRow_ = -1;
    bool modified_ = false;
};

} // namespace db
