/*
 * Plays a second desk that writes to the same database while the program works, over a connection
 * of its own. One class makes a change in its constructor and keeps the transaction open until it
 * is committed or destroyed. The other inserts a rental from a background thread, polls the
 * server's monitoring tables for a blocked insert and then commits, with atomics telling the
 * owning thread how far it has come.
 */
#include "OtherDesk.h"

#include "db/IBDatabase.h"
#include "db/engine/Connection.h"

#include <chrono>

// The transaction is declared after the database, so it is destroyed first, while the connection
// it belongs to still exists.
struct HeldChange::Held {
    db::TIBDatabase database;
    db::Ref<Firebird::ITransaction> transaction;
};

HeldChange::HeldChange(const QString& databaseName, const QString& password, const QString& sql)
    : held_(std::make_unique<Held>())
{
    db::Status st;
    held_->database.DatabaseName = databaseName;
    held_->database.Params << "user_name=SYSDBA"
                           << "password=" + password;
    held_->database.Open();
    Firebird::IAttachment* att = held_->database.Engine().handle.get();
    held_->transaction.reset(att->startTransaction(&st, 0, nullptr));
    const QByteArray text = sql.toUtf8();
    att->execute(&st, held_->transaction.get(), 0, text.constData(), 1, nullptr, nullptr, nullptr, nullptr);
}

HeldChange::~HeldChange()
{
    if (held_->transaction) {
        db::Status st;
        held_->transaction->rollback(&st);
        held_->transaction.release();
    }
}

void HeldChange::Commit()
{
    db::Status st;
    held_->transaction->commit(&st);
    // The destructor rolls back whatever transaction is still referenced, so the reference must be
    // given up here. Commit can therefore be called only once.
    held_->transaction.release();
}

OtherDeskRental::OtherDeskRental(const QString& databaseName, const QString& password, int tind)
    : thread_([this, databaseName, password, tind] { run(databaseName, password, tind); })
{
    // Returning earlier would let the program's insert run first and find no key held. The thread
    // may use both flags at once because thread_ is declared after them.
    while (!inserted_)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

OtherDeskRental::~OtherDeskRental() { thread_.join(); }

void OtherDeskRental::run(const QString& databaseName, const QString& password, int tind)
{
    using namespace Firebird;
    db::Status st;
    db::TIBDatabase database;
    database.DatabaseName = databaseName;
    database.Params << "user_name=SYSDBA"
                    << "password=" + password;
    database.Open();
    IAttachment* att = database.Engine().handle.get();
    db::Ref<ITransaction> held(att->startTransaction(&st, 0, nullptr));
    // If the greatest kind is 41, this row takes 42. The program's insert cannot see the
    // uncommitted row, so it computes 42 as well and has to wait for this transaction to end.
    const QByteArray insert =
        QStringLiteral("INSERT INTO KOLCSONZES (kind, tind, find, pind, kdatum, kdlejar, "
                       "visszahozva) VALUES ((SELECT COALESCE(MAX(kind), 0) + 1 FROM "
                       "KOLCSONZES), %1, 1, 1, '2026-12-15 10:00:00', '2026-12-16 10:00:00', "
                       "NULL)")
            .arg(tind)
            .toUtf8();
    att->execute(&st, held.get(), 0, insert.constData(), 1, nullptr, nullptr, nullptr, nullptr);
    inserted_ = true;

    // Another connection's rental insert that is running and has stored its row: it waits on the
    // key this transaction holds.
    const char* waiting =
        "SELECT CAST(COUNT(*) AS INTEGER) FROM MON$STATEMENTS s JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = "
        "s.MON$STAT_ID WHERE s.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND s.MON$STATE = 1 "
        "AND s.MON$SQL_TEXT CONTAINING 'INSERT INTO KOLCSONZES' AND r.MON$RECORD_INSERTS > 0";
    db::Ref<IMessageMetadata> meta;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!sawWaiting_ && std::chrono::steady_clock::now() < deadline) {
        // Each look in a transaction of its own: the monitoring tables are a snapshot per transaction.
        db::Ref<ITransaction> look(att->startTransaction(&st, 0, nullptr));
        // The query's own text contains the phrase it searches for, which is why it leaves out the
        // current connection.
        db::Ref<IResultSet> rs(
            att->openCursor(&st, look.get(), 0, waiting, 1, nullptr, nullptr, nullptr, nullptr, 0));
        meta.reset(rs->getMetadata(&st));
        std::vector<unsigned char> row(meta->getMessageLength(&st));
        // COUNT gives a 64-bit number, and the CAST in the query makes it the 32-bit one read
        // here.
        if (rs->fetchNext(&st, row.data()) == IStatus::RESULT_OK)
            sawWaiting_ = *reinterpret_cast<const int32_t*>(row.data() + meta->getOffset(&st, 0)) > 0;
        rs->close(&st);
        rs.release();
        look->commit(&st);
        look.release();
        if (!sawWaiting_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    held->commit(&st);
    held.release();
    database.Close();
}
