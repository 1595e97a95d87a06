// The table editors' component against generated shops of 1,000 and 1,000,000 rentals. Each claim
// has its anchor in the same run: a bare loop on Firebird's OO API doing the same reading.
//
//   BM_OpenRentalsTable   opening the rentals editor's table (catalogue, statements, first row):
//                         must not grow with the table; vs BM_BareOpen
//   BM_RefreshNearStart   refresh with the current row near the start: must not grow either;
//                         vs BM_BareReopen
//   BM_PostEdit           one edited row posted (an UPDATE of the column changed, found by its key
//                         and the value as read; commit; the row returned); vs BM_BareUpdate

#include "BenchShop.h"
#include "DatabaseSetup.h"
#include "db/IBDatabase.h"
#include "db/IBTable.h"
#include "db/engine/Connection.h"
#include "forms/Forms.h"
#include "rtl/SysUtils.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <ibase.h>

using namespace db;

namespace {

const char* kSelect =
    "SELECT KIND, TIND, FIND, PIND, KDATUM, KDLEJAR, VISSZAHOZVA, RDB$DB_KEY FROM KOLCSONZES ORDER BY KIND";

struct Connection : DirectConnection {
    TIBTable table{QStringLiteral("IBTable1")};
    explicit Connection(const QString& path) : DirectConnection(path)
    {
        Bind(table);
        table.SetTableName(QStringLiteral("KOLCSONZES"));
        database.Open();
        transaction.StartTransaction();
    }
};

// The anchor's connection: one attachment, one read-committed transaction, as the program's.
struct Bare {
    Status st;
    TIBDatabase database;
    Ref<Firebird::ITransaction> tra;
    explicit Bare(const QString& path)
    {
        database.DatabaseName = path;
        database.Params << QStringLiteral("user_name=sysdba");
        database.Open();
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait};
        tra.reset(database.Engine().handle.get()->startTransaction(&st, sizeof tpb, tpb));
    }
    ~Bare()
    {
        tra->commit(&st);
        tra.release();
        database.Close();
    }
    Ref<Firebird::IStatement> prepare(const char* sql)
    {
        return Ref<Firebird::IStatement>(database.Engine().handle.get()->prepare(
            &st, tra.get(), 0, sql, 1, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    }
    // Opens the cursor and fetches `rows` rows; returns the last row's message.
    std::vector<uint8_t> fetch(Firebird::IStatement* stmt, int rows)
    {
        Ref<Firebird::IMessageMetadata> meta(stmt->getOutputMetadata(&st));
        std::vector<uint8_t> msg(meta->getMessageLength(&st));
        Ref<Firebird::IResultSet> rs(stmt->openCursor(&st, tra.get(), nullptr, nullptr, meta.get(), 0));
        for (int i = 0; i < rows && rs->fetchNext(&st, msg.data()) == Firebird::IStatus::RESULT_OK; ++i) {
        }
        rs->close(&st);
        rs.release();
        return msg;
    }
};

void BM_OpenRentalsTable(benchmark::State& state)
{
    Connection c(BenchShop(int(state.range(0))));
    for (auto _ : state) {
        c.table.Open();
        benchmark::DoNotOptimize(c.table.Fields(0)->AsString());
        c.table.Close();
    }
}

void BM_BareOpen(benchmark::State& state)
{
    Bare b(BenchShop(int(state.range(0))));
    for (auto _ : state) {
        Ref<Firebird::IStatement> stmt = b.prepare(kSelect);
        benchmark::DoNotOptimize(b.fetch(stmt.get(), 1));
    }
}

void BM_RefreshNearStart(benchmark::State& state)
{
    Connection c(BenchShop(int(state.range(0))));
    c.table.Open();
    c.table.SetRecNo(5);
    for (auto _ : state) {
        c.table.Refresh();
        benchmark::DoNotOptimize(c.table.RecNo());
    }
    state.counters["rows_read"] = c.table.RecordCount();
}

void BM_BareReopen(benchmark::State& state)
{
    Bare b(BenchShop(int(state.range(0))));
    Ref<Firebird::IStatement> stmt = b.prepare(kSelect);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.fetch(stmt.get(), 16));
}

// The first rental's due time an hour later and back again, in turns: every post writes a change,
// and the shop ends as it was.
void BM_PostEdit(benchmark::State& state)
{
    Connection c(BenchShop(int(state.range(0))));
    c.table.Open();
    TField* due = c.table.FieldByName(QStringLiteral("KDLEJAR"));
    const QString first = due->AsString();
    const QString later = rtl::DateTimeToStr(rtl::StrToDateTime(first) + 1.0 / 24);
    bool back = false;
    const auto post = [&](const QString& text) {
        c.table.Edit();
        due->SetAsString(text);
        c.table.Post();
    };
    for (auto _ : state) {
        post(back ? first : later);
        back = !back;
    }
    if (back)
        post(first);
}

void BM_BareUpdate(benchmark::State& state)
{
    Bare b(BenchShop(int(state.range(0))));
    Ref<Firebird::IStatement> first = b.prepare(kSelect);
    const std::vector<uint8_t> row = b.fetch(first.get(), 1);
    Ref<Firebird::IMessageMetadata> meta(first->getOutputMetadata(&b.st));
    const uint8_t* key = row.data() + meta->getOffset(&b.st, 7);
    const uint8_t* kind = row.data() + meta->getOffset(&b.st, 0);
    // The due time an hour later and back, as the program's post: found by key and value as read.
    ISC_TIMESTAMP read{}, later{};
    std::memcpy(&read, row.data() + meta->getOffset(&b.st, 5), sizeof read);
    later = read;
    later.timestamp_time += 3600 * ISC_TIME_SECONDS_PRECISION;
    if (later.timestamp_time >= 86400u * ISC_TIME_SECONDS_PRECISION) {
        later.timestamp_time -= 86400u * ISC_TIME_SECONDS_PRECISION;
        ++later.timestamp_date;
    }
    Ref<Firebird::IStatement> update =
        b.prepare("UPDATE KOLCSONZES SET KDLEJAR = ? WHERE KIND = ? AND KDLEJAR IS NOT DISTINCT FROM ?");
    Ref<Firebird::IMessageMetadata> in(update->getInputMetadata(&b.st));
    const auto message = [&](const ISC_TIMESTAMP& to, const ISC_TIMESTAMP& from) {
        std::vector<uint8_t> msg(in->getMessageLength(&b.st), 0);
        std::memcpy(msg.data() + in->getOffset(&b.st, 0), &to, sizeof to);
        std::memcpy(msg.data() + in->getOffset(&b.st, 1), kind, 4);
        std::memcpy(msg.data() + in->getOffset(&b.st, 2), &from, sizeof from);
        return msg;
    };
    std::vector<uint8_t> forth = message(later, read), back = message(read, later);
    bool returning = false;
    Ref<Firebird::IStatement> reread =
        b.prepare("SELECT KIND, TIND, FIND, PIND, KDATUM, KDLEJAR, VISSZAHOZVA, RDB$DB_KEY FROM KOLCSONZES "
                  "WHERE RDB$DB_KEY = ?");
    Ref<Firebird::IMessageMetadata> rereadIn(reread->getInputMetadata(&b.st));
    Ref<Firebird::IMessageMetadata> rereadOut(reread->getOutputMetadata(&b.st));
    std::vector<uint8_t> keyMsg(rereadIn->getMessageLength(&b.st), 0),
        out(rereadOut->getMessageLength(&b.st));
    std::memcpy(keyMsg.data() + rereadIn->getOffset(&b.st, 0), key, 8);
    for (auto _ : state) {
        update->execute(&b.st, b.tra.get(), in.get(), (returning ? back : forth).data(), nullptr, nullptr);
        returning = !returning;
        b.tra->commitRetaining(&b.st);
        Ref<Firebird::IResultSet> rs(
            reread->openCursor(&b.st, b.tra.get(), rereadIn.get(), keyMsg.data(), rereadOut.get(), 0));
        rs->fetchNext(&b.st, out.data());
        rs->close(&b.st);
        rs.release();
    }
    if (returning) {
        update->execute(&b.st, b.tra.get(), in.get(), back.data(), nullptr, nullptr);
        b.tra->commitRetaining(&b.st);
    }
}

} // namespace

BENCHMARK(BM_OpenRentalsTable)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOpen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshNearStart)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReopen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostEdit)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareUpdate)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Application->Initialize(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
