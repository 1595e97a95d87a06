#pragma once
// A data set whose rows come from a Firebird statement: prepared in dialect 1, parameters bound as
// text, rows fetched as they are needed into a buffer of native rows.

#include "DB.h"
#include "Errors.h"
#include "Params.h"

#include <functional>

namespace db {

class TIBDatabase;
class TIBTransaction;
// The engine's side: the rows in the server's message layout and their columns (engine/).
class RowBuffer;
struct ColumnLayout;

class TIBCustomDataSet : public TDataSet {
public:
    explicit TIBCustomDataSet(QString name = {});
    ~TIBCustomDataSet() override;

    void SetDatabase(TIBDatabase* database);
    TIBDatabase* Database() const { return database_; }
    void SetTransaction(TIBTransaction* transaction);
    TIBTransaction* Transaction() const { return transaction_; }

    // Rows by which the buffer grows.
    int BufferChunks = 1000;

    QString CellText(int row, int column) const override;
    bool CellIsNull(int row, int column) const override;
    // Compares in the rows' native form: the text is turned once into each column's value.
    std::unique_ptr<TTextMatch> PrepareTextMatch(const QString& text) const override;

    // A statement that computes a new row's key itself (the greatest key plus one) can compute the
    // key another connection has just written. When such a write is refused for a duplicate key of
    // `table`, it runs again, up to `times` more times: the refused run wrote nothing, and each run
    // computes its key anew. Any other refusal is raised at once.
    void RetryDuplicateKeyOf(const QString& table, int times);

    // The server's plan for the statement, prepared but not run (SET PLAN's text).
    QString Plan();

    // Rows the last non-SELECT statement changed (asked of the server when asked for).
    int RowsAffected() const;
    // Bytes the row buffer holds.
    size_t BufferBytes() const;
    // Bytes of the rows themselves, in the server's message layout.
    size_t RawRowBytes() const;

    // A result closed keeping its place (its connection was lost) opens again at the row that was
    // current then, found by its values (a table's by its key); where that row is gone, at the first.
    // Only a SELECT's result comes back: a statement that wrote is never run again.
    bool CanResume() const override { return !Active() && resumable_; }
    void Resume() override;
    // Reads the rows again and returns to the current row, as after a lost connection (a table
    // keeps its row being edited); a result closed keeping its place is opened again.
    void ReadAgain() { readAgainAt({}); }

protected:
    // The statement to run and the value of each parameter name.
    virtual QString StatementText() const = 0;
    virtual const TParam* ParamValue(const QString& name) const = 0;

    void InternalOpen() override;
    bool InternalFetch() override;
    void InternalClose() override;
    int HeldRows() const override;
    void CheckRowsComplete() const override;
    // Opens the connection and starts the transaction where needed. A connection known to be lost
    // is made anew first, which closes every data set on it (this one too), keeping their places.
    void EnsureTransaction();
    // Prepares and runs `text` (InternalOpen without the checks before it).
    void OpenStatement(const QString& text);
    // Runs `work`, connecting anew first (`reconnect`, by default EnsureTransaction) where the
    // connection is known to be lost; when the work meets a lost connection, connects anew and runs
    // it once more where the connection's rules allow (engine/Connection.h): never a write whose
    // commit was sent.
    void ReconnectingOnce(const std::function<void()>& work);
    void ReconnectingOnce(const std::function<void()>& work, const std::function<void()>& reconnect);
    // Marks the connection lost when `e` says so; returns whether it did.
    bool NoteLostConnection(const EIBError& e);
    // ReadAgain, returning to the row whose identity is `row` instead, unless a row is being
    // edited (it stays current) or `row` is empty.
    void readAgainAt(const QByteArray& row);
    // Reads the rows again, the first current (a table read from a row in the middle, made whole).
    void ReadAgainFromFirst();
    // A plain close forgets the place kept (a changed statement, say).
    void ForgetPlace() { resumable_ = false; }
    // Closed keeping its place: InternalClose keeps what Resume brings back.
    bool ClosingKeepingPlace() const { return closingKeepingPlace_; }
    // The values that find a held row again once the rows are read anew: all of them here; a
    // table's key.
    virtual QByteArray RowIdentity(int row) const;
    // Fetches until the row whose identity is `identity` is held: one long work, which the user
    // may give up. Its row; -1 when not found, or given up.
    int FindRow(const QByteArray& identity);
    // The rows come in an order in which `row` lies past where the row with `identity` would be:
    // the search for that row can stop (a table read in the order of its key, say).
    virtual bool RowIsPast(int /*row*/, const QByteArray& /*identity*/) const { return false; }

    // The held row in the server's message layout; nullptr for a row whose values live elsewhere
    // (one being edited).
    virtual const uint8_t* RowMessage(int row) const;

    const std::vector<ColumnLayout>& Columns() const;
    RowBuffer& Rows();
    const RowBuffer& Rows() const;

private:
    friend class TIBDatabase;
    // Closes, keeping the current row's identity for Resume.
    void closeKeepingPlace();

    // PrepareTextMatch's comparison (IBCustomDataSet.cpp).
    class NativeTextMatch;

    // The statement on the server, its open cursor, and the rows it gave (IBCustomDataSet.cpp).
    struct ServerStatement;
    std::unique_ptr<ServerStatement> server_;
    TIBDatabase* database_ = nullptr;
    TIBTransaction* transaction_ = nullptr;
    bool resumable_ = false; // closed keeping its place
    bool closingKeepingPlace_ = false;
    QByteArray resumeRow_; // the identity of the row that was current
    QString duplicateKeyTable_;
    int duplicateKeyRetries_ = 0;
    bool cutByLostConnection_ = false; // the connection went while the rows were being read
};

} // namespace db
