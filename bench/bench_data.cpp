// The main window's work over long results, against generated shops of 1,000 and 1,000,000
// rentals. Each claim is measured against its anchor in the same run: a bare loop on Firebird's
// OO API that fetches the same rows with fetchNext into one message and makes no text.
//
//   BM_Memory            after Last on the rentals view: buffer_ratio (row buffers / raw row bytes,
//                        at most 1.1) and rss_ratio (growth of resident memory over its size after
//                        start-up / raw row bytes, at most 1.5). Runs first, in a fresh process.
//   BM_OpenView/N        the rentals view opened and its first screen fetched: the same for 1,000
//                        and 1,000,000 rentals (at most 1.2 apart)
//   BM_Search            the search that finds nothing over the rentals view: at most 1.15 × BM_BareFetch
//   BM_Last              Last (Ctrl+End) from a freshly opened rentals view: at most 1.1 × BM_BareFetch
//   BM_BareFetch         the anchor
//   BM_SortByDate        a click on the title of the rentals view's KDATUM (no index) and the first
//                        screen of the sorted rows: at most 1.2 × BM_ServerOrderBy
//   BM_ServerOrderBy     its anchor: SELECT … ORDER BY kdatum prepared, opened and fetched to its
//                        first row on the bare OO API
//   BM_SortByKey         a click on the title of KIND (the key) and the first screen: as fast as
//                        BM_OpenView of the same shop
//
// The ratios are printed at the end, from the medians when the run has repetitions
// (--benchmark_repetitions=5). Shops are generated once, under bench-data/; generate them in a
// run of their own before measuring memory, since the generator's memory counts as start-up.

#include "BenchProgram.h"
#include "BenchShop.h"
#include "MedianReporter.h"
#include "Unit1.h"
#include "Unit3.h"
#include "db/Engine.h"
#include "db/IBQuery.h"
#include "forms/Forms.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

using namespace db;

namespace {

// The rentals view's query file, as the shop has it.
QByteArray rentalsQuery()
{
    QFile f(QStringLiteral(QUENDRA_SOURCE_DIR "/sql-select/kolcsonzes.sql"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The program started in the shop's folder, with the rentals view at hand.
class Program : public BenchProgram {
public:
    explicit Program(int rentals) : BenchProgram(BenchShop(rentals)) {}

    // The rentals view, with the rows its grid shows.
    void showRentals()
    {
        Form1->Button3->Click();
        QCoreApplication::processEvents();
    }
    TIBQuery& query() const { return *DataModule3->IBQuery1; }
};

size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return size_t(fields.value(1).toLongLong()) * size_t(sysconf(_SC_PAGESIZE));
}

void BM_Memory(benchmark::State& state)
{
    for (auto _ : state) {
        Program program(int(state.range(0)));
        malloc_trim(0);
        const size_t startUp = residentBytes();
        program.showRentals();
        program.query().Last();
        const size_t grown = residentBytes() - startUp;
        const double raw = double(program.query().RawRowBytes());
        state.counters["raw_MB"] = raw / 1e6;
        state.counters["buffer_ratio"] = double(program.query().BufferBytes()) / raw;
        state.counters["rss_ratio"] = double(grown) / raw;
    }
}

void BM_OpenView(benchmark::State& state)
{
    Program program(int(state.range(0)));
    for (auto _ : state)
        program.showRentals();
    state.counters["rows_held"] = program.query().RecordCount();
}

void BM_Search(benchmark::State& state)
{
    Program program(int(state.range(0)));
    Form1->Edit1->SetText(QStringLiteral("nincs ilyen"));
    for (auto _ : state) {
        state.PauseTiming();
        program.showRentals();
        state.ResumeTiming();
        Form1->Button13->Click();
    }
    state.counters["rows"] = program.query().RecordCount();
    if (program.query().RecNo() != program.query().RecordCount() - 1 || !Form1->Edit1->Marked())
        state.SkipWithError("the search found something");
}

void BM_Last(benchmark::State& state)
{
    Program program(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        program.showRentals();
        state.ResumeTiming();
        program.query().Last();
    }
    state.counters["rows"] = program.query().RecordCount();
}

// One attachment and one transaction on a shop, as the program holds them, for the anchors.
struct BareConnection {
    explicit BareConnection(int rentals)
    {
        database.DatabaseName = BenchShop(rentals);
        database.Params << QStringLiteral("user_name=sysdba");
        database.Open();
        transaction.reset(att()->startTransaction(&st, 0, nullptr));
    }
    ~BareConnection()
    {
        transaction->commit(&st);
        transaction.release();
        database.Close();
    }
    Firebird::IAttachment* att() const { return database.Engine().handle.get(); }
    Firebird::ITransaction* tra() const { return transaction.get(); }

    Status st;
    TIBDatabase database;
    Ref<Firebird::ITransaction> transaction;
};

// The anchor: one prepared statement; each time a cursor opened and fetched with fetchNext into
// one message, nothing else.
void BM_BareFetch(benchmark::State& state)
{
    const QByteArray sql = rentalsQuery();
    BareConnection c(int(state.range(0)));
    Status& st = c.st;
    Ref<Firebird::IStatement> stmt(c.att()->prepare(&st, c.tra(), unsigned(sql.size()), sql.constData(), 1,
                                                    Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    Ref<Firebird::IMessageMetadata> meta(stmt->getOutputMetadata(&st));
    std::vector<uint8_t> msg(meta->getMessageLength(&st));
    long long rows = 0;
    for (auto _ : state) {
        Ref<Firebird::IResultSet> rs(stmt->openCursor(&st, c.tra(), nullptr, nullptr, meta.get(), 0));
        rows = 0;
        while (rs->fetchNext(&st, msg.data()) == Firebird::IStatus::RESULT_OK)
            ++rows;
        rs->close(&st);
        rs.release();
    }
    state.counters["rows"] = double(rows);
}

// A fresh rentals view, then a click on the title of `column` and the first screen of its rows.
void sortRentals(benchmark::State& state, int column)
{
    Program program(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        program.showRentals();
        state.ResumeTiming();
        Form1->DBGrid1TitleClick(column);
        QCoreApplication::processEvents();
    }
    state.counters["rows_held"] = program.query().RecordCount();
    if (Form1->DBGrid1->SortMarkerColumn() != column || program.query().AllFetched())
        state.SkipWithError("not sorted, or not lazy");
}

void BM_SortByDate(benchmark::State& state) { sortRentals(state, 4); }

void BM_SortByKey(benchmark::State& state) { sortRentals(state, 0); }

// The server's own sort: the statement prepared, its cursor opened and its first row fetched.
void BM_ServerOrderBy(benchmark::State& state)
{
    const QByteArray sql(
        "SELECT kind, tind, find, pind, kdatum, kdlejar, visszahozva FROM kolcsonzes ORDER BY kdatum");
    BareConnection c(int(state.range(0)));
    Status& st = c.st;
    for (auto _ : state) {
        Ref<Firebird::IStatement> stmt(c.att()->prepare(&st, c.tra(), unsigned(sql.size()), sql.constData(),
                                                        1, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        Ref<Firebird::IMessageMetadata> meta(stmt->getOutputMetadata(&st));
        std::vector<uint8_t> msg(meta->getMessageLength(&st));
        Ref<Firebird::IResultSet> rs(stmt->openCursor(&st, c.tra(), nullptr, nullptr, meta.get(), 0));
        if (rs->fetchNext(&st, msg.data()) != Firebird::IStatus::RESULT_OK)
            state.SkipWithError("no row");
        rs->close(&st);
        rs.release();
    }
}

// Prints each claim's ratio to its anchor after the usual table.
class RatioReporter : public MedianReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        ratio("search that finds nothing / bare fetch (at most 1.15)", "BM_Search/1000000",
              "BM_BareFetch/1000000");
        ratio("Last from a fresh view / bare fetch (at most 1.10)", "BM_Last/1000000",
              "BM_BareFetch/1000000");
        ratio("opening 1,000,000 / 1,000 rentals (at most 1.20)", "BM_OpenView/1000000", "BM_OpenView/1000");
        ratio("sorted by a column without an index, first screen / the server's ORDER BY to its first row "
              "(at most 1.20)",
              "BM_SortByDate/1000000", "BM_ServerOrderBy/1000000");
        ratio("sorted by the key, first screen / opening (about 1)", "BM_SortByKey/1000000",
              "BM_OpenView/1000000");
    }

private:
    void ratio(const char* what, const std::string& ours, const std::string& anchor)
    {
        const Times a = Find(ours), b = Find(anchor);
        if (a.real > 0 && b.real > 0)
            GetOutputStream() << what << ": " << a.real / b.real << " (CPU time " << a.cpu / b.cpu << ")\n";
    }
};

} // namespace

BENCHMARK(BM_Memory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenView)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Last)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareFetch)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByDate)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ServerOrderBy)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByKey)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Application->Initialize(argc, argv);
    forms::SetErrorBoxHook(
        [](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
