#pragma once
// A data set whose rows come from a Firebird statement: prepared in dialect 1, parameters bound as
// text, rows fetched as they are needed into a buffer of native rows.

#include "DB.h"
#include "Errors.h"
#include "Params.h"
#include "RowBuffer.h"

#include <functional>

namespace db {

class TIBDatabase;
class TIBTransaction;

// For tests: told the text of each statement a data set takes to run, kept or newly prepared.
void SetStatementObserver(std::function<void(const QString& sql)> observer);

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
    size_t BufferBytes() const { return rows_.BytesReserved(); }
    // Bytes of the rows themselves, in the server's message layout.
    size_t RawRowBytes() const { return rows_.Count() * rows_.RowLength(); }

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
    int HeldRows() const override { return int(rows_.Count()); }
    void CheckRowsComplete() const override;
    // Opens the connection and starts the transaction where needed. A connection known to be lost
    // is made anew first, which closes every data set on it (this one too), keeping their places.
    void EnsureTransaction();
    // Prepares and runs `text` (InternalOpen without the checks before it).
    void OpenStatement(const QString& text);
    // Runs `work`; when it meets a lost connection before a write was committed, connects anew
    // (`reconnect`, by default EnsureTransaction) and runs it again, once. A write not committed
    // went with its connection; one whose commit was sent may have been stored, and is not run
    // again: its error is reported, and the next action connects anew.
    // Nor is one cut because its server did not answer: connecting at once would wait as long again.
    template <class F> void ReconnectingOnce(F work)
    {
        ReconnectingOnce(work, [this] { EnsureTransaction(); });
    }
    template <class F, class R> void ReconnectingOnce(F work, R reconnect)
    {
        commitSent_ = false;
        try {
            work();
        } catch (const EIBError& e) {
            if (!e.ConnectionLost() || !NoteLostConnection(e) || commitSent_ || e.ServerSilent())
                throw;
            reconnect();
            work();
        }
    }
    // Marks the connection lost when `e` says so; returns whether it did.
    bool NoteLostConnection(const EIBError& e);
    // Set as a write's commit is sent (ReconnectingOnce does not run it again).
    void CommitSent() { commitSent_ = true; }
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
    virtual const uint8_t* RowMessage(int row) const { return rows_.Row(size_t(row)); }

    const std::vector<ColumnInfo>& Columns() const { return columns_; }
    RowBuffer& Rows() { return rows_; }
    const RowBuffer& Rows() const { return rows_; }

private:
    friend class TIBDatabase;
    // Closes, keeping the current row's identity for Resume.
    void closeKeepingPlace();

    // PrepareTextMatch's comparison (IBCustomDataSet.cpp).
    class NativeTextMatch;

    // The statement on the server and its open cursor (IBCustomDataSet.cpp).
    struct ServerStatement;
    std::unique_ptr<ServerStatement> server_;
    std::vector<ColumnInfo> columns_;
    RowBuffer rows_;
    TIBDatabase* database_ = nullptr;
    TIBTransaction* transaction_ = nullptr;
    bool commitSent_ = false;
    bool resumable_ = false; // closed keeping its place
    bool closingKeepingPlace_ = false;
    QByteArray resumeRow_; // the identity of the row that was current
    QString duplicateKeyTable_;
    int duplicateKeyRetries_ = 0;
    bool cutByLostConnection_ = false; // the connection went while the rows were being read
};

} // namespace db
