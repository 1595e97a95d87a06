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

    // Closed because its connection was lost (set before it closes); it can be opened again.
    bool ClosedByLostConnection() const { return closedByLostConnection_; }
    // What is lost with the connection: a row being edited with changes not yet posted, in a
    // sentence for the user; empty when nothing is.
    virtual QString PendingRowLost() const { return {}; }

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
    // is made anew first, which closes every data set on it (this one too).
    void EnsureTransaction();
    // Prepares and runs `text` (InternalOpen without the checks before it).
    void OpenStatement(const QString& text);
    // Runs `work`; when it meets a lost connection before anything was written, connects anew once
    // and runs it again. A write whose statement may have reached the server is not run again:
    // its error is reported, and the next action connects anew. So is a connection cut because
    // its server did not answer: connecting at once would wait as long again.
    template <class F> void ReconnectingOnce(F work)
    {
        writeSent_ = false;
        try {
            work();
        } catch (const EIBError& e) {
            if (!e.ConnectionLost() || !NoteLostConnection(e) || writeSent_ || e.ServerSilent())
                throw;
            EnsureTransaction();
            work();
        }
    }
    // Marks the connection lost when `e` says so; returns whether it did.
    bool NoteLostConnection(const EIBError& e);
    // Set once a write's statement has been sent (ReconnectingOnce does not run it again).
    void WriteSent() { writeSent_ = true; }
    // Runs the open data set's prepared statement again and drops the rows held, keeping the
    // fields: the rows are then fetched anew as they are needed.
    void ReopenCursor();

    // The held row in the server's message layout; nullptr for a row whose values live elsewhere
    // (one being edited).
    virtual const uint8_t* RowMessage(int row) const { return rows_.Row(size_t(row)); }

    const std::vector<ColumnInfo>& Columns() const { return columns_; }
    RowBuffer& Rows() { return rows_; }
    const RowBuffer& Rows() const { return rows_; }

private:
    friend class TIBDatabase;
    void closeWithLostConnection();

    // PrepareTextMatch's comparison (IBCustomDataSet.cpp).
    class NativeTextMatch;

    // The statement on the server and its open cursor (IBCustomDataSet.cpp).
    struct ServerStatement;
    std::unique_ptr<ServerStatement> server_;
    std::vector<ColumnInfo> columns_;
    RowBuffer rows_;
    TIBDatabase* database_ = nullptr;
    TIBTransaction* transaction_ = nullptr;
    bool writeSent_ = false;
    QString duplicateKeyTable_;
    int duplicateKeyRetries_ = 0;
    bool closedByLostConnection_ = false;
    bool cutByLostConnection_ = false; // the connection went while the rows were being read
};

} // namespace db
