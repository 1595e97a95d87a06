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
//   BM_PrintPreview/N    "Lista nyomtatása…" on the rentals view of 200,000 and 1,000,000 rentals: every
//                        row read, the pages laid out, the preview shown with its first page drawn;
//                        against BM_BareFetch of as many rows. rows_MB is what the rows add to resident
//                        memory, preview_MB what the preview adds (drawn on its first page, its middle
//                        and its last): the same for both sizes
//   BM_PreviewPage/N     a page in the middle of that preview scrolled to and drawn: the same for both
//   BM_SavePdf/N         every page of that list written to a PDF file (file_MB); against
//                        BM_BarePdf, its anchor: the same rows fetched bare and their texts drawn
//                        with QPdfWriter at fixed places, no layout, no cutting short
//   BM_SortPicked…/N     the same click on KDATUM when the rentals view's file picks some rows: the
//                        last thousand (FIRST 1000 … ORDER BY kind DESC) or all but the first ten
//                        (ORDER BY kind OFFSET 10 ROWS), for 10,000 and 1,000,000 rentals; the rows
//                        stay the file's, so the statement is sorted as a derived table, its own
//                        ORDER BY breaking the ties: at most 1.2 × BM_ServerSortsPicked… at
//                        1,000,000; at 10,000 the view's own opening (a few ms) shows in the ratio
//   BM_ServerSortsPicked… its anchor: SELECT * FROM (the file's statement) ORDER BY 5, prepared,
//                        opened and fetched to its first row on the bare OO API
//
// The ratios are printed at the end, from the medians when the run has repetitions
// (--benchmark_repetitions=5). Shops are generated once, under bench-data/; generate them in a
// run of their own before measuring memory, since the generator's memory counts as start-up.

#include "BenchProgram.h"
#include "BenchShop.h"
#include "RatioReporter.h"
#include "Unit1.h"
#include "Unit3.h"
#include "db/Engine.h"
#include "db/IBQuery.h"
#include "dbctrls/ListPrintout.h"
#include "forms/Forms.h"
#include "forms/PageView.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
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

// The rentals view's statement prepared on a connection of its own, with one message to fetch into.
struct BareRentals : BareConnection {
    explicit BareRentals(int rentals) : BareConnection(rentals)
    {
        const QByteArray sql = rentalsQuery();
        statement.reset(att()->prepare(&st, tra(), unsigned(sql.size()), sql.constData(), 1,
                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        meta.reset(statement->getOutputMetadata(&st));
        msg.resize(meta->getMessageLength(&st));
    }
    Ref<Firebird::IResultSet> Open()
    {
        return Ref<Firebird::IResultSet>(statement->openCursor(&st, tra(), nullptr, nullptr, meta.get(), 0));
    }
    bool Next(Firebird::IResultSet* rs)
    {
        return rs->fetchNext(&st, msg.data()) == Firebird::IStatus::RESULT_OK;
    }
    void Close(Ref<Firebird::IResultSet>& rs)
    {
        rs->close(&st);
        rs.release();
    }

    Ref<Firebird::IStatement> statement;
    Ref<Firebird::IMessageMetadata> meta;
    std::vector<uint8_t> msg;
};

// The anchor: one prepared statement; each time a cursor opened and fetched with fetchNext into
// one message, nothing else.
void BM_BareFetch(benchmark::State& state)
{
    BareRentals bare(int(state.range(0)));
    long long rows = 0;
    for (auto _ : state) {
        Ref<Firebird::IResultSet> rs = bare.Open();
        rows = 0;
        while (bare.Next(rs.get()))
            ++rows;
        bare.Close(rs);
    }
    state.counters["rows"] = double(rows);
}

// The rentals view's printout and its preview, as "Lista nyomtatása…" makes them. The memory is that
// of the first time: later ones reuse what it freed.
void BM_PrintPreview(benchmark::State& state)
{
    Program program(int(state.range(0)));
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        program.showRentals();
        malloc_trim(0);
        const size_t shown = residentBytes();
        state.ResumeTiming();
        dbctrls::TListPrintout printout(program.query(), QStringLiteral("Kölcsönzések"),
                                        QStringLiteral("most"));
        const size_t read = residentBytes();
        forms::TPrintPreview preview(printout, Form1);
        preview.show();
        QCoreApplication::processEvents();
        forms::TPageView* pages = preview.Preview();
        pages->viewport()->repaint();
        state.PauseTiming();
        for (int page : {pages->PageCount() / 2, pages->PageCount()}) {
            pages->SetCurrentPage(page);
            pages->viewport()->repaint();
        }
        if (std::exchange(first, false)) {
            state.counters["pages"] = pages->PageCount();
            state.counters["rows_MB"] = double(read - shown) / 1e6;
            state.counters["preview_MB"] = (double(residentBytes()) - double(read)) / 1e6;
        }
        state.ResumeTiming();
    }
}

// A page of the preview drawn, as it is when it is scrolled to.
void BM_PreviewPage(benchmark::State& state)
{
    Program program(int(state.range(0)));
    program.showRentals();
    dbctrls::TListPrintout printout(program.query(), QStringLiteral("Kölcsönzések"), QStringLiteral("most"));
    forms::TPrintPreview preview(printout, Form1);
    preview.show();
    forms::TPageView* pages = preview.Preview();
    QPixmap screen(pages->viewport()->size());
    int page = pages->PageCount() / 2;
    for (auto _ : state) {
        pages->SetCurrentPage(++page);
        pages->viewport()->render(&screen);
    }
}

QString pdfPath() { return QDir::temp().absoluteFilePath(QStringLiteral("quendra-bench-lista.pdf")); }

void BM_SavePdf(benchmark::State& state)
{
    Program program(int(state.range(0)));
    program.showRentals();
    dbctrls::TListPrintout printout(program.query(), QStringLiteral("Kölcsönzések"), QStringLiteral("most"));
    for (auto _ : state)
        forms::SavePdf(printout, pdfPath());
    state.counters["file_MB"] = double(QFileInfo(pdfPath()).size()) / 1e6;
    QFile::remove(pdfPath());
}

// The floor of a PDF of the rows: fetched bare, each row's texts drawn at fixed places, 50 rows a
// page, with the fonts of the printout.
void BM_BarePdf(benchmark::State& state)
{
    BareRentals bare(int(state.range(0)));
    const std::vector<ColumnInfo> columns = DescribeColumns(bare.meta.get());
    for (auto _ : state) {
        QFile file(pdfPath());
        file.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&file);
        pdf.setResolution(forms::kPrintUnitsPerInch);
        QPainter painter(&pdf);
        painter.setFont(forms::PrintFont(9));
        Ref<Firebird::IResultSet> rs = bare.Open();
        for (int row = 0; bare.Next(rs.get()); ++row) {
            if (row > 0 && row % 50 == 0)
                pdf.newPage();
            for (size_t col = 0; col < columns.size(); ++col)
                painter.drawText(QPointF(col * 1500.0, (row % 50) * 230.0 + 500),
                                 FieldText(columns[col], bare.msg.data()));
        }
        bare.Close(rs);
        painter.end();
    }
    QFile::remove(pdfPath());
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

// Rentals view files that pick some of the rows.
const char* const kLastThousand = "SELECT FIRST 1000 kind, tind, find, pind, kdatum, kdlejar, visszahozva\r\n"
                                  "FROM kolcsonzes\r\nORDER BY kind DESC\r\n";
const char* const kAllButTen = "SELECT kind, tind, find, pind, kdatum, kdlejar, visszahozva\r\n"
                               "FROM kolcsonzes\r\nORDER BY kind\r\nOFFSET 10 ROWS\r\n";

// The rentals view listed from `file`, then a click on the title of KDATUM and the first screen.
void sortPicked(benchmark::State& state, const char* file)
{
    Program program(int(state.range(0)));
    QFile query(QStringLiteral("sql-select/kolcsonzes.sql"));
    if (!query.open(QIODevice::WriteOnly | QIODevice::Truncate) || query.write(file) < 0 || !query.flush())
        state.SkipWithError("cannot write the query file");
    for (auto _ : state) {
        state.PauseTiming();
        program.showRentals();
        state.ResumeTiming();
        Form1->DBGrid1TitleClick(4);
        QCoreApplication::processEvents();
    }
    state.counters["rows_held"] = program.query().RecordCount();
    if (Form1->DBGrid1->SortMarkerColumn() != 4 ||
        !program.query().SQL()->Text().startsWith("SELECT * FROM ("))
        state.SkipWithError("not sorted around the file's statement");
}

void BM_SortPickedFirst(benchmark::State& state) { sortPicked(state, kLastThousand); }

void BM_SortPickedOffset(benchmark::State& state) { sortPicked(state, kAllButTen); }

// The server's own sort: the statement prepared, its cursor opened and its first row fetched.
void serverSorts(benchmark::State& state, const QByteArray& sql)
{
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

void BM_ServerOrderBy(benchmark::State& state)
{
    serverSorts(
        state, "SELECT kind, tind, find, pind, kdatum, kdlejar, visszahozva FROM kolcsonzes ORDER BY kdatum");
}

void BM_ServerSortsPickedFirst(benchmark::State& state)
{
    serverSorts(state, "SELECT * FROM (" + QByteArray(kLastThousand) + ") ORDER BY 5");
}

void BM_ServerSortsPickedOffset(benchmark::State& state)
{
    serverSorts(state, "SELECT * FROM (" + QByteArray(kAllButTen) + ") ORDER BY 5");
}

// The claims' ratios after the usual table.
class DataRatios : public RatioReporter {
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
        for (const char* rows : {"200000", "1000000"}) {
            ratio(qPrintable(QStringLiteral("print preview of %1 rentals shown / bare fetch").arg(rows)),
                  std::string("BM_PrintPreview/") + rows, std::string("BM_BareFetch/") + rows);
            ratio(qPrintable(QStringLiteral("PDF of %1 rentals / bare fetch and drawing").arg(rows)),
                  std::string("BM_SavePdf/") + rows, std::string("BM_BarePdf/") + rows);
        }
        ratio("a page of the preview of 1,000,000 / of 200,000 rentals (about 1)", "BM_PreviewPage/1000000",
              "BM_PreviewPage/200000");
        for (const std::string rentals : {"10000", "1000000"}) {
            const std::string claim = rentals == "1000000" ? " (at most 1.20)" : "";
            ratio("sorted, the file picking the last thousand by FIRST, first screen / the server's sort of "
                  "the same rows, " +
                      rentals + " rentals" + claim,
                  "BM_SortPickedFirst/" + rentals, "BM_ServerSortsPickedFirst/" + rentals);
            ratio("sorted, the file picking all but ten by OFFSET, first screen / the server's sort of the "
                  "same rows, " +
                      rentals + " rentals" + claim,
                  "BM_SortPickedOffset/" + rentals, "BM_ServerSortsPickedOffset/" + rentals);
        }
    }
};

} // namespace

BENCHMARK(BM_Memory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenView)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Last)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareFetch)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByDate)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ServerOrderBy)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByKey)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPreview)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PreviewPage)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePdf)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BarePdf)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortPickedFirst)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerSortsPickedFirst)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPickedOffset)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ServerSortsPickedOffset)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Application->Initialize(argc, argv);
    forms::SetErrorBoxHook(
        [](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });
    benchmark::Initialize(&argc, argv);
    DataRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
