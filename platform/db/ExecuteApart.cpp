#include "IBDatabase.h"
#include "engine/Connection.h"
#include "rtl/Busy.h"

#include <QElapsedTimer>
#include <condition_variable>
#include <exception>
#include <ibase.h>
#include <mutex>
#include <thread>

namespace db {

using namespace Firebird;

namespace {

// What the worker and the waiting caller share: the attachment, while the work may be cancelled,
// and how the work ended.
struct Apart {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    IAttachment* attachment = nullptr; // the worker's, while it works
    std::exception_ptr failure;
};

// A write that waits for no lock: what another connection holds is refused at once, not waited for.
Ref<ITransaction> startNoWait(IAttachment* attachment)
{
    Status st;
    Ref<IXpbBuilder> tpb(Util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
    tpb->insertTag(&st, isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_concurrency);
    tpb->insertTag(&st, isc_tpb_nowait);
    return Ref<ITransaction>(
        attachment->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st)));
}

// The worker's whole job. It touches only its own attachment: the data sets and the rtl hooks
// belong to the user interface's thread.
void runApart(Apart& apart, const QString& name, const QByteArray& dpb, const QList<QByteArray>& statements,
              int dialect, std::chrono::seconds waitLimit)
{
    try {
        Status st;
        // A silent server cuts this connection too, though later: its commit may do long work in
        // one wait. It is watched until it is let go.
        const std::unique_ptr<WatchedConnection> watch = WatchedConnection::ForAttach(name, waitLimit * 10);
        const QByteArray file = name.toUtf8();
        Ref<IAttachment> attachment(
            Provider()->attachDatabase(&st, file.constData(), unsigned(dpb.size()),
                                       reinterpret_cast<const unsigned char*>(dpb.constData())));
        if (watch)
            watch->Attached(attachment.get());
        {
            const std::lock_guard lock(apart.mutex);
            apart.attachment = attachment.get();
        }
        std::exception_ptr failure;
        try {
            Ref<ITransaction> transaction = startNoWait(attachment.get());
            try {
                for (const QByteArray& sql : statements)
                    attachment->execute(&st, transaction.get(), 0, sql.constData(), unsigned(dialect),
                                        nullptr, nullptr, nullptr, nullptr);
                // A schema change does its work (an index's build) as it is committed.
                transaction->commit(&st);
                transaction.release(); // commit released it
            } catch (const rtl::Exception&) {
                Status quiet;
                try {
                    transaction->rollback(&quiet);
                    transaction.release();
                } catch (const rtl::Exception&) {
                }
                throw;
            }
        } catch (const rtl::Exception&) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(apart.mutex);
            apart.attachment = nullptr;
        }
        try {
            attachment->detach(&st);
            attachment.release(); // detach released it
        } catch (const rtl::Exception&) {
            // Let go all the same; the work's own outcome is what counts.
        }
        if (failure)
            std::rethrow_exception(failure);
    } catch (const rtl::Exception&) {
        apart.failure = std::current_exception();
    }
    const std::lock_guard lock(apart.mutex);
    apart.done = true;
    apart.ended.notify_all();
}

} // namespace

void TIBDatabase::ExecuteApart(const QStringList& statements, const QString& what)
{
    QList<QByteArray> texts;
    for (const QString& sql : statements)
        texts << sql.toUtf8();
    Apart apart;
    std::thread worker(runApart, std::ref(apart), DatabaseName, buildDpb(false, 0), texts, SQLDialect,
                       WaitLimit);
    bool givenUp = false;
    {
        rtl::BusyScope busy;
        rtl::LongWork work(what, 1);
        QElapsedTimer waited;
        waited.start();
        std::unique_lock lock(apart.mutex);
        while (!apart.ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return apart.done; })) {
            if (givenUp)
                continue;
            // The progress window's events run here, outside the lock.
            lock.unlock();
            const bool going = work.Going(waited.elapsed() / 1000);
            lock.lock();
            if (!going && apart.attachment) {
                givenUp = true;
                Status quiet;
                try {
                    apart.attachment->cancelOperation(&quiet, fb_cancel_raise);
                } catch (const rtl::Exception&) {
                    // Nothing running to cancel: the work is about to end by itself.
                }
            }
        }
    }
    worker.join();
    if (!apart.failure)
        return;
    if (givenUp) {
        try {
            std::rethrow_exception(apart.failure);
        } catch (const EIBError& e) {
            if (e.Refusal() == EIBError::Kind::Cancelled)
                throw rtl::EAbort();
            throw;
        }
    }
    std::rethrow_exception(apart.failure);
}

} // namespace db
