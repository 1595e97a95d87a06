// The data layer and the search against generated shops of 1,000 to 1,000,000 rentals. Each claim
// has its anchor in the same run: a bare loop on Firebird's OO API over the same rows.
//
//   BM_OpenRentals       opening the rentals view: must not grow with the table
//   BM_FetchAllText      FetchAll and every field's text, vs BM_BareFetchText
//   BM_Search            the main window's search that finds nothing, vs BM_BareSearch
//   counters: buffer_bytes / raw_bytes, the memory held for the fetched rows

#include "BenchShop.h"
#include "DatabaseSetup.h"
#include "Program.h"
#include "Unit1.h"
#include "Unit3.h"
#include "db/FieldText.h"
#include "db/Firebird.h"
#include "db/IBQuery.h"
#include "forms/Forms.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace db;

namespace {

const char* kRentals = "SELECT kind, tind, find, pind, kdatum, kdlejar, visszahozva\r\nFROM kolcsonzes\r\nORDER BY kind\r\n";

struct Connection : DirectConnection {
    TIBQuery query{QStringLiteral("q")};
    explicit Connection(const QString& path) : DirectConnection(path)
    {
        Bind(query);
        query.SQL()->Assign(QString::fromLatin1(kRentals).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    }
};

void BM_OpenRentals(benchmark::State& state)
{
    Connection c(BenchShop(int(state.range(0))));
    c.database.Open();
    for (auto _ : state) {
        c.query.Open();
        benchmark::DoNotOptimize(c.query.Fields(0)->AsString());
        c.query.Close();
    }
}

void BM_FetchAllText(benchmark::State& state)
{
    Connection c(BenchShop(int(state.range(0))));
    size_t chars = 0;
    for (auto _ : state) {
        c.query.Open();
        c.query.FetchAll();
        const int rows = c.query.RecordCount(), fields = c.query.FieldCount();
        for (int r = 0; r < rows; ++r)
            for (int f = 0; f < fields; ++f)
                chars += size_t(c.query.CellText(r, f).size());
        state.counters["buffer_bytes"] = double(c.query.BufferBytes());
        state.counters["raw_bytes"] = double(c.query.RawRowBytes());
        c.query.Close();
    }
    benchmark::DoNotOptimize(chars);
}

// The anchor: one prepared statement, one cursor, fetchNext into one message, the same text.
template <class PerRow> void bareLoop(const QString& path, PerRow perRow)
{
    Status st;
    TIBDatabase database;
    database.DatabaseName = path;
    database.Params << QStringLiteral("user_name=sysdba");
    database.Open();
    Firebird::IAttachment* att = database.Handle();
    Ref<Firebird::ITransaction> tra(att->startTransaction(&st, 0, nullptr));
    Ref<Firebird::IStatement> stmt(att->prepare(&st, tra.get(), 0, kRentals, 1, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    Ref<Firebird::IMessageMetadata> meta(stmt->getOutputMetadata(&st));
    const std::vector<ColumnInfo> cols = DescribeColumns(meta.get());
    std::vector<uint8_t> msg(meta->getMessageLength(&st));
    Ref<Firebird::IResultSet> rs(stmt->openCursor(&st, tra.get(), nullptr, nullptr, meta.get(), 0));
    while (rs->fetchNext(&st, msg.data()) == Firebird::IStatus::RESULT_OK) {
        if (perRow(cols, msg.data()))
            break;
    }
    rs->close(&st);
    rs.release();
    tra->commit(&st);
    tra.release();
    database.Close();
}

void BM_BareFetchText(benchmark::State& state)
{
    const QString path = BenchShop(int(state.range(0)));
    size_t chars = 0;
    for (auto _ : state) {
        bareLoop(path, [&](const std::vector<ColumnInfo>& cols, const uint8_t* msg) {
            for (const ColumnInfo& c : cols)
                chars += size_t(FieldText(c, msg).size());
            return false;
        });
    }
    benchmark::DoNotOptimize(chars);
}

// The search as the staff press it: the rentals view listed, a text no field holds.
void BM_Search(benchmark::State& state)
{
    const QString path = BenchShop(int(state.range(0)));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).absolutePath());
    // The program starts as in a shop: every query file and the usage text beside the database.
    CopyShopFiles(QStringLiteral(QUENDRA_SOURCE_DIR), QDir::currentPath());
    CreateProgram();
    Form1->Edit1->SetText(QStringLiteral("nincs ilyen"));
    for (auto _ : state) {
        state.PauseTiming();
        Form1->Button3->Click();
        state.ResumeTiming();
        Form1->Button13->Click();
    }
    state.counters["rows"] = DataModule3->IBQuery1->RecordCount();
    forms::Application->DestroyAll();
    QDir::setCurrent(previous);
}

void BM_BareSearch(benchmark::State& state)
{
    const QString path = BenchShop(int(state.range(0)));
    const QString text = QStringLiteral("nincs ilyen");
    for (auto _ : state) {
        bareLoop(path, [&](const std::vector<ColumnInfo>& cols, const uint8_t* msg) {
            bool matched = false;
            for (const ColumnInfo& c : cols)
                matched = FieldText(c, msg) == text || matched;
            return matched;
        });
    }
}

} // namespace

BENCHMARK(BM_OpenRentals)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchAllText)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareFetchText)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Search)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSearch)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Application->Initialize(argc, argv);
    forms::SetErrorBoxHook([](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
