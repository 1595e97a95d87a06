// Every everyday action of a desk, on shops whose staff record every return (every rental back but
// the newest 157, some of them overdue: quendra-genshop --out 157) of 10,000 and of 1,000,000
// rentals, through the program's own windows and data layer as the staff use them: a view from its
// button to its first screen; "Felvesz" in each entry window from the button's handler to its
// commit, with the list the window shows again as it closes; "Visszahozva" and "Törlés" with the
// rentals listed again; the rentals editor's opening, "Módosítás" on the newest rental (deep in
// the history) in the rentals sorted newest first, and a post and a refresh there; the rental
// slip; the rentals sorted by their key both ways; a search whose hit is on the first screen; F3
// to a near row. What an action writes is undone after each iteration, outside the timing, so that
// every iteration meets the same shop. Each action runs for half a second of its own time a
// repetition, so that even the quickest is not one scheduler's hiccup away from another figure.
//
// The table at the end gives each action at both sizes and their ratio (the claim: at most 1.3),
// and the ratio of the CPU time, from the medians when the run has repetitions. On a machine
// shared with others the times scatter widely: run many repetitions, interleaved:
//
//   ./bench/bench_everyday --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//
// The shops are generated once, under bench-data/realistic-N (a million rentals take minutes); the
// program's first start on a new one counts its index statistics.

#include "BenchProgram.h"
#include "BenchShop.h"
#include "RatioReporter.h"
#include "RentalSlip.h"
#include "Unit10.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit9.h"
#include "db/IBQuery.h"
#include "db/IBTable.h"
#include "forms/Dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <cstdio>
#include <functional>
#include <memory>

using namespace forms;

namespace {

constexpr int kSizes[] = {10000, 1000000};
constexpr int kScreenRows = 25;

// The program at work on a shop, and a connection of the bench's own that undoes what an action
// wrote.
class Desk {
public:
    explicit Desk(int rentals) : path_(RealisticBenchShop(rentals)), program_(path_), undo_(path_)
    {
        SetErrorBoxHook([this](const QString& text) { errors_ << text; });
        undo_.Bind(query_);
        newest_ = scalar("SELECT MAX(kind) FROM kolcsonzes");
    }
    ~Desk() { SetErrorBoxHook({}); }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    void exec(const QString& sql)
    {
        query_.Close();
        query_.SQL()->Assign({sql});
        query_.Open();
        query_.Close();
    }
    QString scalar(const QString& sql)
    {
        query_.Close();
        query_.SQL()->Assign({sql});
        query_.Open();
        const QString value = query_.Fields(0)->AsString();
        query_.Close();
        return value;
    }
    // The newest rental's key, the one the rentals view sorted newest first shows on top.
    const QString& newest() const { return newest_; }
    // A key no row has, for the entry windows.
    QString freshKey() { return QString::number(900000 + ++serial_); }
    const QString& lastKey() const { return key_; }
    QString takeKey() { return key_ = freshKey(); }
    QStringList& errors() { return errors_; }

private:
    QString path_;
    BenchProgram program_;
    DirectConnection undo_;
    db::TIBQuery query_;
    QString newest_, key_;
    int serial_ = 0;
    QStringList errors_;
};

void show(TButton* view)
{
    view->Click();
    QCoreApplication::processEvents();
}

// The rentals view sorted newest first, its top row current.
void newestFirst()
{
    Form1->Button3->Click();
    Form1->DBGrid1TitleClick(0);
    Form1->DBGrid1TitleClick(0);
}

// "Módosítás" on the rental current in the main window: the rentals editor shown at it (the
// window's own showing, without its modal loop).
void modifyCurrentRental()
{
    Form13->RowToShow = {Form13->IBTable1, Form1->DBGrid1->FirstColumnText()};
    Form13->FormShow();
}

// The rentals editor at the newest rental, deep in the history, as "Módosítás" in the rentals
// sorted newest first shows it.
void atNewestRental()
{
    newestFirst();
    if (Form13->IBTable1->Fields(0)->AsString() != Form1->DBGrid1->FirstColumnText())
        modifyCurrentRental();
}

void type(const std::vector<TEdit*>& edits, const QStringList& values)
{
    for (size_t i = 0; i < edits.size(); ++i)
        edits[i]->SetText(values.value(int(i)));
}

struct Action {
    const char* id;      // the benchmark's name
    const char* caption; // in the table
    std::function<void(Desk&)> prepare, run, undo;
};

const std::vector<Action>& actions()
{
    static const std::vector<Action> list = {
        {"view_films", "Filmek", {}, [](Desk&) { show(Form1->Button1); }, {}},
        {"view_customers", "Ügyfelek", {}, [](Desk&) { show(Form1->Button2); }, {}},
        {"view_categories", "Film kategóriák", {}, [](Desk&) { show(Form1->Button5); }, {}},
        {"view_prices", "Ár kategóriák", {}, [](Desk&) { show(Form1->Button6); }, {}},
        {"view_rentals", "Kölcsönzések", {}, [](Desk&) { show(Form1->Button3); }, {}},
        {"view_out", "Kint lévő filmek", {}, [](Desk&) { show(Form1->Button11); }, {}},
        {"view_overdue", "Elmaradások", {}, [](Desk&) { show(Form1->Button10); }, {}},
        {"rental_lists", "Új kölcsönzés: a három lista", {}, [](Desk&) { Form9->FormShow(); }, {}},
        {"add_rental", "Felvesz: kölcsönzés", [](Desk&) { Form9->FormShow(); },
         [](Desk&) { Form9->Button1->Click(); },
         [](Desk& d) { d.exec("DELETE FROM kolcsonzes WHERE kind = (SELECT MAX(kind) FROM kolcsonzes)"); }},
        {"add_film", "Felvesz: film",
         [](Desk& d) {
             Form2->FormShow();
             type({Form2->Edit1, Form2->Edit2, Form2->Edit3}, {d.takeKey(), "Mérés", "2026"});
         },
         [](Desk&) { Form2->Button1->Click(); },
         [](Desk& d) { d.exec("DELETE FROM filmek WHERE find = " + d.lastKey()); }},
        {"add_customer", "Felvesz: ügyfél",
         [](Desk& d) {
             type({Form4->Edit1, Form4->Edit2, Form4->Edit3, Form4->Edit4, Form4->Edit5, Form4->Edit6},
                  {d.takeKey(), "Mérő", "Mária", "1990", "Eger", "2026"});
         },
         [](Desk&) { Form4->Button1->Click(); },
         [](Desk& d) { d.exec("DELETE FROM tagok WHERE tind = " + d.lastKey()); }},
        {"add_category", "Felvesz: film kategória",
         [](Desk& d) {
             type({Form5->Edit1, Form5->Edit2}, {d.takeKey(), "Mérés"});
         },
         [](Desk&) { Form5->Button1->Click(); },
         [](Desk& d) { d.exec("DELETE FROM fkategoria WHERE fkatind = " + d.lastKey()); }},
        {"add_price", "Felvesz: ár kategória",
         [](Desk& d) {
             type({Form10->Edit1, Form10->Edit2, Form10->Edit3}, {d.takeKey(), "900", "24"});
         },
         [](Desk&) { Form10->Button1->Click(); },
         [](Desk& d) { d.exec("DELETE FROM penzugy WHERE pind = " + d.lastKey()); }},
        {"returned", "Visszahozva", [](Desk&) { newestFirst(); }, [](Desk&) { Form1->Button14->Click(); },
         [](Desk& d) { d.exec("UPDATE kolcsonzes SET visszahozva = NULL WHERE kind = " + d.newest()); }},
        {"delete_rental",
         "Törlés (kölcsönzés)",
         [](Desk& d) {
             d.exec("INSERT INTO kolcsonzes SELECT kind + 1, tind, find, pind, kdatum, kdlejar, NULL "
                    "FROM kolcsonzes WHERE kind = " +
                    d.newest());
             newestFirst();
             MessageDlgSetNextAnswer(mrYes);
         },
         [](Desk&) { Form1->Button9->Click(); },
         {}},
        {"editor_open",
         "Kölcsönzések szerkesztője: megnyitás",
         [](Desk&) { Form13->IBTable1->Close(); },
         [](Desk&) {
             Form13->IBTable1->Open();
             Form13->IBTable1->FetchMore(kScreenRows);
         },
         {}},
        {"editor_modify",
         "Módosítás a legújabb kölcsönzésen",
         [](Desk&) { newestFirst(); },
         [](Desk&) { modifyCurrentRental(); },
         {}},
        {"editor_post",
         "Kölcsönzések szerkesztője: mentés",
         [](Desk&) {
             db::TIBTable* t = Form13->IBTable1;
             atNewestRental();
             t->Edit();
             // A second later, or back: the rental keeps its place among those out.
             const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss");
             const QDateTime due = QDateTime::fromString(t->FieldByName("KDLEJAR")->AsString(), format);
             t->FieldByName("KDLEJAR")->SetAsString(
                 due.addSecs(due.time().second() % 2 ? -1 : 1).toString(format));
         },
         [](Desk&) { Form13->IBTable1->Post(); },
         {}},
        {"editor_refresh",
         "Kölcsönzések szerkesztője: frissítés",
         [](Desk&) { atNewestRental(); },
         [](Desk&) { Form13->DBNavigator1->BtnClick(dbctrls::nbRefresh); },
         {}},
        {"slip", "Kölcsönzési bizonylat", {}, [](Desk& d) { ReadRentalSlip(d.newest()); }, {}},
        {"sort_key_up",
         "Rendezés kulcs szerint, növekvő",
         [](Desk&) { Form1->Button3->Click(); },
         [](Desk&) {
             Form1->DBGrid1TitleClick(0);
             QCoreApplication::processEvents();
         },
         {}},
        {"sort_key_down",
         "Rendezés kulcs szerint, csökkenő",
         [](Desk&) {
             Form1->Button3->Click();
             Form1->DBGrid1TitleClick(0);
         },
         [](Desk&) {
             Form1->DBGrid1TitleClick(0);
             QCoreApplication::processEvents();
         },
         {}},
        {"search_first_screen",
         "Keresés, találat az első képernyőn",
         [](Desk&) {
             Form1->Button3->Click();
             Form1->Edit1->SetText("12");
         },
         [](Desk&) { Form1->Button13->Click(); },
         {}},
        {"find_next",
         "F3 egy közeli sorra",
         [](Desk&) {
             Form1->Button3->Click();
             Form1->Edit1->SetText("15");
         },
         [](Desk&) { Form1->FindNextKey(); },
         {}},
    };
    return list;
}

void runAction(benchmark::State& state, const Action& action)
{
    Desk desk(int(state.range(0)));
    for (auto _ : state) {
        if (action.prepare) {
            state.PauseTiming();
            action.prepare(desk);
            state.ResumeTiming();
        }
        action.run(desk);
        if (action.undo) {
            state.PauseTiming();
            action.undo(desk);
            state.ResumeTiming();
        }
    }
    if (!desk.errors().isEmpty())
        state.SkipWithError(qPrintable(desk.errors().first()));
}

// Each action at both sizes, and the ratio, after the usual table.
class EverydayReporter : public RatioReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        char line[256];
        std::snprintf(line, sizeof line, "\n%-40s %14s %14s %8s %10s\n", "everyday action (ms)", "10,000",
                      "1,000,000", "ratio", "CPU ratio");
        out << line;
        double worst = 0;
        for (const Action& a : actions()) {
            const Times small = find(std::string(a.id) + "/10000/"),
                        big = find(std::string(a.id) + "/1000000/");
            if (small.real <= 0 || big.real <= 0)
                continue;
            worst = std::max(worst, big.real / small.real);
            // The captions are UTF-8: pad by characters, not bytes.
            const QString caption = QString::fromUtf8(a.caption);
            const QByteArray padded =
                (caption + QString(std::max<qsizetype>(0, 40 - caption.size()), ' ')).toUtf8();
            std::snprintf(line, sizeof line, "%s %14.3f %14.3f %8.2f %10.2f\n", padded.constData(),
                          small.real, big.real, big.real / small.real, big.cpu / small.cpu);
            out << line;
        }
        std::snprintf(line, sizeof line, "largest ratio: %.2f (the claim: at most 1.30)\n", worst);
        out << line;
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const Action& action : actions())
        for (int size : kSizes)
            benchmark::RegisterBenchmark(action.id, [&action](benchmark::State& s) { runAction(s, action); })
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
    EverydayReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
