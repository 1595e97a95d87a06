// What the watch on a server connection's waits costs a long read. A shop of 1,000,000 rentals on
// a private Firebird server on loopback (started here, stopped at the end); its rentals, as the
// rentals view lists them, are read to the last row (Last, as Ctrl+End does) by a connection with
// the desk's limit and by one without, against the floor: the same rows fetched with fetchNext into
// one message on the bare OO API, through no status wrapper of ours.
//
//   BM_LastWatched/N     Last with the default limit of 30 s: about 1 × BM_LastUnwatched (the watch
//                        costs a count and two flags set on each call into the client)
//   BM_LastUnwatched/N   the same with no limit
//   BM_BareFetch/N       the anchor, the floor of both (their ratio to it is the data layer's whole
//                        cost of a read over a server, printed for reference)
//
// N is the number of rentals read: the first 10,000, or all 1,000,000. The ratios are printed at
// the end (from the medians with --benchmark_repetitions).

#include "RatioReporter.h"
#include "ServerBench.h"
#include "TestDatabase.h"
#include "db/engine/Firebird.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <ibase.h>

namespace {

ServerBenchShop* shop = nullptr;

QString rentals(long long count)
{
    return QStringLiteral(
               "SELECT FIRST %1 kind, tind, find, pind, kdatum, kdlejar, visszahozva FROM kolcsonzes "
               "ORDER BY kind")
        .arg(count);
}

void last(benchmark::State& state, std::chrono::seconds limit)
{
    TestConnection c(shop->databaseName(), shop->server.password);
    c.database.WaitLimit = limit;
    c.query.SQL()->Assign({rentals(state.range(0))});
    for (auto _ : state) {
        state.PauseTiming();
        c.query.Close();
        c.query.Open();
        state.ResumeTiming();
        c.query.Last();
    }
    state.counters["rows"] = c.query.RecordCount();
    c.database.Close();
}

void BM_LastWatched(benchmark::State& state) { last(state, std::chrono::seconds(30)); }

void BM_LastUnwatched(benchmark::State& state) { last(state, std::chrono::seconds(0)); }

// The anchor: one attachment, one transaction, one prepared statement; each time a cursor opened
// and fetched with fetchNext into one message, nothing else.
void BM_BareFetch(benchmark::State& state)
{
    using namespace Firebird;
    CheckStatusWrapper st(db::Master()->getStatus());
    IXpbBuilder* dpb = db::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_password, shop->server.password.toUtf8().constData());
    const QByteArray name = shop->databaseName().toUtf8();
    IAttachment* att =
        db::Provider()->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    const QByteArray sql = rentals(state.range(0)).toUtf8();
    IStatement* stmt = att->prepare(&st, tra, unsigned(sql.size()), sql.constData(), 1,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&st);
    std::vector<uint8_t> msg(meta->getMessageLength(&st));
    long long rows = 0;
    for (auto _ : state) {
        IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
        rows = 0;
        while (rs->fetchNext(&st, msg.data()) == IStatus::RESULT_OK)
            ++rows;
        rs->close(&st);
    }
    if (st.getState() & IStatus::STATE_ERRORS)
        state.SkipWithError("the server refused");
    state.counters["rows"] = double(rows);
    meta->release();
    stmt->free(&st);
    tra->commit(&st);
    att->detach(&st);
    st.dispose();
}

// The claims' ratios after the usual table.
class WatchRatios : public RatioReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string rentals : {"10000", "1000000"}) {
            ratio("Last with the limit / without, " + rentals + " rentals (about 1)",
                  "BM_LastWatched/" + rentals, "BM_LastUnwatched/" + rentals);
            ratio("Last with the limit / bare fetch, " + rentals + " rentals", "BM_LastWatched/" + rentals,
                  "BM_BareFetch/" + rentals);
        }
    }
};

} // namespace

BENCHMARK(BM_LastWatched)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastUnwatched)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFetch)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ServerBenchShop server(1000000);
    if (!server.ready())
        return 1;
    shop = &server;
    benchmark::Initialize(&argc, argv);
    WatchRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
