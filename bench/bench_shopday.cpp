// A shop's day compressed into minutes, on a private loopback server: three desks, each a process
// running the whole program (offscreen) and driving its windows as the staff would. Rentals go
// through "Új felvétele" and the new-rental window, returns through the search and "Visszahozva",
// edits and deletes through the search, "Módosítás" and the rentals editor's navigator, and views
// and searches through the main window. In the middle the server is restarted; later one desk is
// killed (SIGKILL) and started again. Meanwhile the transaction markers and back versions are
// sampled.
//
// Each desk writes to a journal, before an action, what it is about to do and, once the action
// reported success, that it is done. At the end the database is checked against the journals:
// every action done is stored exactly once, and nothing is stored that no desk attempted (an action
// cut off by the kill may or may not be stored; those are counted). Each desk's resident memory
// after the first tenth of its work is compared with its memory at the end.
//
//   bench_shopday [rentals=3000] [server restarts=1] [rentals in the shop before the day=5000]
//       returns, edits, deletes and views scale with the rentals (5/6, 1/10, 1/60, 1/5 of them);
//       the restarts are spread evenly over the day. The shop records every return: all of its
//       rentals are back but the newest 157.
//
// A rental whose key another desk took a moment before is recorded with the next key by the
// program itself; the day counts the rentals that needed a second "Felvesz" all the same (none).

#include "Program.h"
#include "ServerBench.h"
#include "ServerStatistics.h"
#include "TestDatabase.h"
#include "Unit1.h"
#include "Unit13.h"
#include "Unit3.h"
#include "Unit9.h"
#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace forms;
using namespace dbctrls;

namespace {

constexpr int kCustomers = 1000, kFilms = 2000, kDesks = 3, kShopOut = 157;
const QString kBenchPrice = QStringLiteral("99"); // the price category of the day's rentals

enum Action : char { Rental = 'R', Return = 'V', Edit = 'E', Delete = 'X', Look = 'L' };

struct Plan {
    QMap<char, int> counts;
    int total() const
    {
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }
};

// Desk `desk`'s share of the day's work.
Plan deskPlan(int rentals, int desk)
{
    auto share = [desk](int total) { return total / kDesks + (desk < total % kDesks ? 1 : 0); };
    Plan p;
    p.counts = {{Rental, share(rentals)},
                {Return, share(rentals * 5 / 6)},
                {Edit, share(rentals / 10)},
                {Delete, share(rentals / 60)},
                {Look, share(rentals / 5)}};
    return p;
}

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    return statm.readAll().split(' ').value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// A desk's journal, one line each: "I step action args" before an action, "D step [kind]" once it
// is done (a rental with its new key), "F step action reason" when it failed.
struct Journal {
    struct Step {
        QStringList intent;
        bool done = false;
        int kind = -1;
    };
    QMap<int, Step> steps;
    int failures = 0;
    QMap<QString, int> reasons; // the first sentence of each failure's message

    static Journal Read(const QString& path)
    {
        Journal j;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return j; // a desk's first start: nothing written yet
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QStringList p = QString::fromUtf8(raw).split(' ');
            if (p.size() < 2)
                continue;
            Step& s = j.steps[p[1].toInt()];
            if (p[0] == QLatin1String("I"))
                s.intent = p.mid(2);
            else if (p[0] == QLatin1String("D"))
                s.done = true, s.kind = p.value(2, QStringLiteral("-1")).toInt();
            else if (p[0] == QLatin1String("F"))
                ++j.failures, ++j.reasons[p.mid(2).join(QLatin1Char(' '))];
        }
        return j;
    }
};

// ---- one desk

// What a journal says: the desk's rentals and what became of them, and how far it got.
struct DeskState {
    QMap<char, int> done;
    int nextStep = 0;
    QList<int> rentals; // kinds of the rentals this desk recorded
    QSet<int> returned, deleted;
};

class Desk {
public:
    Desk(int number, const QString& journal, Plan plan)
        : number_(number), plan_(std::move(plan)), journal_(journal)
    {
        readJournal();
        journal_.open(QIODevice::Append | QIODevice::WriteOnly);
        rng_.seed(quint32(number * 7919 + state_.nextStep));
    }

    int run();

private:
    void readJournal();
    void write(const QString& line)
    {
        journal_.write(line.toUtf8() + '\n');
        journal_.flush(); // with the system before the next action: a kill loses nothing written
    }
    char nextAction();
    bool act(char action, int step);
    bool run(char action, int step);
    bool rental(int step);
    bool giveBack(int step);
    bool editOrDelete(int step, bool remove);
    void look(int step);
    int ownRental(bool open);
    // Closes a window as the staff would, again while its close handler fails (the rentals view it
    // lists again while the server is away).
    static void closeWindow(TForm* form)
    {
        for (int attempt = 0; form->isVisible() && attempt < 300; ++attempt) {
            if (attempt > 0)
                QThread::msleep(200);
            form->Close();
        }
    }
    // Makes the grid's row whose first column is `key` current; false when there is none.
    static bool pick(TDBGrid* grid, const QString& key);
    int findRentalKind(int tind, int find);

    int number_;
    Plan plan_;
    QFile journal_;
    DeskState state_;
    QRandomGenerator rng_;
    QStringList errors_;
};

void Desk::readJournal()
{
    const Journal journal = Journal::Read(journal_.fileName());
    for (auto it = journal.steps.begin(); it != journal.steps.end(); ++it) {
        state_.nextStep = std::max(state_.nextStep, it.key() + 1);
        const Journal::Step& s = it.value();
        if (!s.done || s.intent.isEmpty())
            continue;
        const char action = s.intent.value(0).at(0).toLatin1();
        ++state_.done[action];
        if (action == Rental)
            state_.rentals << s.kind;
        else if (action == Return)
            state_.returned << s.intent.value(1).toInt();
        else if (action == Delete)
            state_.deleted << s.intent.value(1).toInt();
    }
}

char Desk::nextAction()
{
    // Weighted by what is left of each kind, so the kinds stay mixed through the day.
    int left = 0;
    for (auto it = plan_.counts.begin(); it != plan_.counts.end(); ++it)
        left += std::max(0, it.value() - state_.done.value(it.key()));
    if (left == 0)
        return 0;
    int pick = int(rng_.bounded(left));
    for (auto it = plan_.counts.begin(); it != plan_.counts.end(); ++it) {
        pick -= std::max(0, it.value() - state_.done.value(it.key()));
        if (pick < 0)
            return it.key();
    }
    return 0;
}

int Desk::ownRental(bool open)
{
    QList<int> candidates;
    for (int kind : state_.rentals)
        if (!state_.deleted.contains(kind) && (!open || !state_.returned.contains(kind)))
            candidates << kind;
    return candidates.isEmpty() ? -1 : candidates.at(int(rng_.bounded(candidates.size())));
}

bool Desk::pick(TDBGrid* grid, const QString& key)
{
    QAbstractItemModel* m = grid->model();
    for (int row = 0;; ++row) {
        while (row >= m->rowCount() && m->canFetchMore({}))
            m->fetchMore({});
        if (row >= m->rowCount())
            return false;
        if (m->index(row, 0).data().toString() == key) {
            grid->setCurrentIndex(m->index(row, 0));
            return true;
        }
    }
}

// The rentals view sorted newest first, as a clerk looks for the rentals of the day.
void newestFirst()
{
    Form1->Button3->Click();
    Form1->DBGrid1TitleClick(0);
    Form1->DBGrid1TitleClick(0);
}

int Desk::findRentalKind(int tind, int find)
{
    // The new rental is near the top, among the newest of every desk.
    newestFirst();
    db::TIBQuery* q = DataModule3->IBQuery1;
    db::QuietControls quiet(*q);
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("pind"))->AsString() == kBenchPrice &&
            q->FieldByName(QStringLiteral("tind"))->AsInteger() == tind &&
            q->FieldByName(QStringLiteral("find"))->AsInteger() == find)
            return q->Fields(0)->AsInteger();
    }
    return -1;
}

bool Desk::rental(int step)
{
    // A customer and a film of this step's own, so that each rental of the day can be told apart.
    const int n = number_ * 100000 + step;
    const int tind = 1 + n % kCustomers, find = 1 + (n / kCustomers) % kFilms;
    write(QStringLiteral("I %1 R %2 %3").arg(step).arg(tind).arg(find));
    Form1->Button3->Click();
    bool picked = false;
    QTimer::singleShot(0, [&] {
        picked = pick(Form9->DBGrid1, QString::number(tind)) && pick(Form9->DBGrid2, QString::number(find)) &&
                 pick(Form9->DBGrid3, kBenchPrice);
        if (picked)
            Form9->Button1->Click(); // "Felvesz": the insert, then the window closes
        closeWindow(Form9);
    });
    Form1->Button7->Click();
    if (!picked)
        return false;
    if (!errors_.isEmpty()) {
        // Said to have failed: the insert, or only the listing after it while the server was
        // away. The clerk lists the rentals again to see which.
        const QStringList said = errors_;
        for (int attempt = 0; attempt < 50; ++attempt) {
            errors_.clear();
            Form1->Button3->Click();
            if (errors_.isEmpty())
                break;
            QThread::msleep(200);
        }
        errors_ = said;
        if (findRentalKind(tind, find) < 0)
            return false;
        errors_.clear();
    }
    const int kind = findRentalKind(tind, find);
    if (kind < 0)
        return false;
    write(QStringLiteral("D %1 %2").arg(step).arg(kind));
    state_.rentals << kind;
    return true;
}

bool Desk::giveBack(int step)
{
    const int kind = ownRental(true);
    if (kind < 0)
        return rental(step);
    write(QStringLiteral("I %1 V %2").arg(step).arg(kind));
    newestFirst(); // the rentals of the day on the first screens
    Form1->Edit1->SetText(QString::number(kind));
    Form1->Button13->Click(); // the search makes the rental's row current
    if (!errors_.isEmpty() || Form1->DBGrid1->FirstColumnText() != QString::number(kind))
        return false;
    Form1->Button14->Click(); // "Visszahozva"
    if (!errors_.isEmpty())
        return false;
    write(QStringLiteral("D %1").arg(step));
    state_.returned << kind;
    return true;
}

bool Desk::editOrDelete(int step, bool remove)
{
    const int kind = ownRental(false);
    if (kind < 0)
        return rental(step);
    const QString due = QStringLiteral("2027.%1.%2 %3:%4:%5")
                            .arg(1 + step % 12, 2, 10, QLatin1Char('0'))
                            .arg(1 + step % 28, 2, 10, QLatin1Char('0'))
                            .arg(step % 24)
                            .arg(step % 60, 2, 10, QLatin1Char('0'))
                            .arg(1 + number_ * 10 + step % 10, 2, 10, QLatin1Char('0')); // never all zero
    write(remove ? QStringLiteral("I %1 X %2").arg(step).arg(kind)
                 : QStringLiteral("I %1 E %2 %3").arg(step).arg(kind).arg(due));
    bool ok = false;
    // The rental found in the rentals view, and "Módosítás": the editor shows the rentals as they
    // are now, at that one (shown here without the modal loop).
    newestFirst();
    Form1->Edit1->SetText(QString::number(kind));
    Form1->Button13->Click();
    if (errors_.isEmpty() && Form1->DBGrid1->FirstColumnText() == QString::number(kind)) {
        Form13->RowToShow = {Form13->IBTable1, QString::number(kind)};
        Form13->Show();
    }
    if (errors_.isEmpty() && Form13->isVisible() && Form13->IBTable1->Active() &&
        Form13->IBTable1->Fields(0)->AsString() == QString::number(kind)) {
        db::TIBTable* t = Form13->IBTable1;
        if (remove) {
            MessageDlgSetNextAnswer(mrOk);
            Form13->DBNavigator1->BtnClick(nbDelete);
        } else {
            t->Edit();
            t->FieldByName(QStringLiteral("KDLEJAR"))->SetAsString(due);
            Form13->DBNavigator1->BtnClick(nbPost);
        }
        ok = errors_.isEmpty();
        if (!ok && t->Active() && t->State() != db::TDataSetState::dsBrowse)
            Form13->DBNavigator1->BtnClick(nbCancel);
    }
    closeWindow(Form13);
    if (!ok)
        return false;
    write(QStringLiteral("D %1").arg(step));
    if (remove)
        state_.deleted << kind;
    return true;
}

void Desk::look(int step)
{
    TButton* views[] = {Form1->Button1, Form1->Button2,  Form1->Button5, Form1->Button6,
                        Form1->Button3, Form1->Button11, Form1->Button10};
    if (step % 2 == 0) {
        views[rng_.bounded(7)]->Click();
        return;
    }
    Form1->Button1->Click();
    Form1->Edit1->SetText(QStringLiteral("Film %1").arg(rng_.bounded(kFilms)));
    Form1->Button13->Click();
}

bool Desk::act(char action, int step)
{
    errors_.clear();
    // What the desk does itself besides pressing buttons (finding a row, typing into the editor)
    // meets errors outside the program's dispatcher: they count the same.
    try {
        return run(action, step);
    } catch (const rtl::Exception& e) {
        errors_ << e.Message();
        std::fprintf(stderr, "desk %d, step %d (%c): %s\n", number_, step, action, e.what());
        closeWindow(Form9);
        closeWindow(Form13);
        return false;
    }
}

bool Desk::run(char action, int step)
{
    switch (action) {
    case Rental:
        return rental(step);
    case Return:
        return giveBack(step);
    case Edit:
        return editOrDelete(step, false);
    case Delete:
        return editOrDelete(step, true);
    default:
        write(QStringLiteral("I %1 L").arg(step));
        look(step);
        if (!errors_.isEmpty())
            return false;
        write(QStringLiteral("D %1").arg(step));
        return true;
    }
}

int Desk::run()
{
    SetErrorBoxHook([this](const QString& text) { errors_ << text; });
    rtl::SetErrorReporter([this](const rtl::Exception& e) { errors_ << e.Message(); });
    CreateProgram();
    const int planned = plan_.total();
    int doneAtStart = 0;
    for (int c : state_.done)
        doneAtStart += c;
    const int tenth = doneAtStart + std::max(1, (planned - doneAtStart) / 10);
    int failures = 0;
    long tenthKb = 0;
    for (int step = state_.nextStep;; ++step) {
        const char action = nextAction();
        if (!action)
            break;
        if (act(action, step)) {
            ++state_.done[action];
        } else {
            ++failures;
            // The first line of what was said; a key taken by another desk a moment earlier is one
            // reason, whatever the key.
            QString reason = errors_.value(0).section(QLatin1Char('\n'), 0, 0).simplified();
            if (errors_.value(0).contains(QLatin1String("PRIMARY or UNIQUE KEY")))
                reason = QStringLiteral("key taken by another desk meanwhile (PRIMARY or UNIQUE KEY)");
            write(
                QStringLiteral("F %1 %2 %3").arg(step).arg(QChar::fromLatin1(action)).arg(reason.left(200)));
            // Everything the clerk was told, for the log.
            std::fprintf(
                stderr, "desk %d, step %d (%c) failed: %s\n", number_, step, action,
                qPrintable(errors_.join(QStringLiteral(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' '))));
            QThread::msleep(100); // the server may be on its way back
        }
        int done = 0;
        for (int c : state_.done)
            done += c;
        if (done >= tenth && tenthKb == 0) {
            tenthKb = residentKb();
            std::printf("T %d %ld\n", number_, tenthKb);
        }
        std::printf("P %d %d %d\n", number_, done, planned);
        std::fflush(stdout);
    }
    std::printf("M %d %ld %d\n", number_, residentKb(), failures);
    std::fflush(stdout);
    Form1->Button4->Click(); // Kilép
    DestroyProgram();
    return 0;
}

// ---- the day

struct DeskRun {
    std::unique_ptr<QProcess> process;
    int done = 0, planned = 0;
    QList<long> tenthKb, endKb;
    int failures = 0;
};

int checkDay(const ServerBenchShop& shop, const QString& journals, double seconds,
             const std::vector<DeskRun>& desks, const QString& samples)
{
    // What the journals say was done and attempted. A rental is known by its customer and film,
    // which are its own; its key may be given again to a later rental once it is deleted.
    using Pair = QPair<int, int>;
    QSet<Pair> rented, attempted, returned, deleted;
    QMap<Pair, QString> lastDue; // the due time the last done edit set
    QSet<Pair> editCut;          // an edit was cut off after the last done one
    QMap<char, int> done;
    int failures = 0;
    QMap<QString, int> reasons;
    for (int d = 0; d < kDesks; ++d) {
        const Journal j = Journal::Read(QStringLiteral("%1/desk%2.journal").arg(journals).arg(d));
        failures += j.failures;
        for (auto r = j.reasons.begin(); r != j.reasons.end(); ++r)
            reasons[r.key()] += r.value();
        QMap<int, Pair> pairOfKind; // this desk's rentals, as they are at each step
        for (const Journal::Step& s : j.steps) {
            const char action = s.intent.value(0).isEmpty() ? 0 : s.intent.value(0).at(0).toLatin1();
            if (s.done)
                ++done[action];
            const int arg = s.intent.value(1).toInt();
            if (action == Rental) {
                const Pair pair(arg, s.intent.value(2).toInt());
                attempted << pair;
                if (s.done) {
                    rented << pair;
                    pairOfKind[s.kind] = pair;
                }
                continue;
            }
            if (!pairOfKind.contains(arg))
                continue;
            const Pair pair = pairOfKind[arg];
            if (action == Return && s.done) {
                returned << pair;
            } else if (action == Delete && s.done) {
                deleted << pair;
            } else if (action == Edit && s.done) {
                lastDue[pair] = s.intent.value(2) + ' ' + s.intent.value(3);
                editCut.remove(pair);
            } else if (action == Edit) {
                editCut << pair;
            }
        }
    }

    DirectConnection connection(shop.databaseName(), QStringLiteral("SYSDBA"), shop.server.password);
    db::TIBQuery q;
    connection.Bind(q);
    q.SQL()->Assign({QStringLiteral("SELECT tind, find, kdlejar, visszahozva FROM kolcsonzes WHERE pind = ") +
                     kBenchPrice});
    q.Open();
    QMap<Pair, int> stored; // how many rows each customer and film have
    QMap<Pair, QStringList> row;
    for (; !q.Eof(); q.Next()) {
        const Pair pair(q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger());
        ++stored[pair];
        row[pair] = {q.Fields(2)->AsString(), q.Fields(3)->AsString()};
    }
    connection.database.Close();

    int missing = 0, doubled = 0, unattempted = 0, cutStored = 0, wrongState = 0;
    auto wrong = [&wrongState](const Pair& p, const QString& what) {
        ++wrongState;
        std::printf("  the rental of customer %d, film %d: %s\n", p.first, p.second, qPrintable(what));
    };
    for (const Pair& p : rented) {
        const int rows = stored.value(p);
        if (deleted.contains(p)) {
            if (rows > 0)
                wrong(p, QStringLiteral("deleted, but still in the database"));
            continue;
        }
        missing += rows == 0;
        doubled += rows > 1;
        if (rows == 0)
            continue;
        if (returned.contains(p) && row[p][1].isEmpty())
            wrong(p, QStringLiteral("returned, but not so in the database"));
        if (lastDue.contains(p) && !editCut.contains(p) && row[p][0] != lastDue[p])
            wrong(p, QStringLiteral("due %1 in the database, %2 set last").arg(row[p][0], lastDue[p]));
    }
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!attempted.contains(it.key()))
            unattempted += it.value();
        else if (!rented.contains(it.key()))
            cutStored += it.value(); // attempted, never reported done: cut off, or failed at its commit
    }

    std::printf("\nThe day: %d s; done: %d rentals, %d returns, %d edits, %d deletes, %d views and searches; "
                "%d actions failed (server restart, killed desk)\n",
                int(seconds), done[Rental], done[Return], done[Edit], done[Delete], done[Look], failures);
    int clashes = 0;
    for (auto r = reasons.begin(); r != reasons.end(); ++r) {
        std::printf("  failed %d times: %s\n", r.value(), qPrintable(r.key()));
        if (r.key().contains(QLatin1String("PRIMARY or UNIQUE KEY")))
            clashes += r.value();
    }
    std::printf("Rentals that needed a second \"Felvesz\" because another desk took their key: %d\n",
                clashes);
    std::printf("Checked against the database: missing %d, doubled %d, stored but never attempted %d, "
                "wrong state after return/edit/delete %d; attempts not reported done but stored %d\n",
                missing, doubled, unattempted, wrongState, cutStored);
    for (size_t d = 0; d < desks.size(); ++d) {
        for (int r = 0; r < desks[d].tenthKb.size(); ++r) {
            const long tenth = desks[d].tenthKb[r], end = desks[d].endKb.value(r, -1);
            const char* run = r > 0 ? " (started again)" : "";
            if (end < 0)
                std::printf("desk %zu: resident %ld kB after the first tenth; killed\n", d, tenth);
            else
                std::printf(
                    "desk %zu%s: resident %ld kB after the first tenth of its work, %ld kB at the end "
                    "(%.2fx)\n",
                    d, run, tenth, end, double(end) / double(tenth));
        }
    }
    std::printf("%s", qPrintable(samples));
    return missing == 0 && doubled == 0 && unattempted == 0 && wrongState == 0 && clashes == 0 ? 0 : 1;
}

QString describe(const DatabaseStatistics& s)
{
    return QStringLiteral("oldest transaction %1, oldest active %2, oldest snapshot %3, next %4 "
                          "(active gap %5, snapshot gap %6); KOLCSONZES back versions %7")
        .arg(s.oldestTransaction)
        .arg(s.oldestActive)
        .arg(s.oldestSnapshot)
        .arg(s.nextTransaction)
        .arg(s.activeGap())
        .arg(s.snapshotGap())
        .arg(s.backVersions);
}

int day(int rentals, int restartsWanted, int shopRentals)
{
    ServerBenchShop shop(shopRentals, kFilms, kCustomers, kShopOut);
    if (!shop.ready())
        return 1;
    const QString path = shop.file;
    ExecOn(shop.databaseName(), {QStringLiteral("INSERT INTO PENZUGY VALUES (%1, 100, 24)").arg(kBenchPrice)},
           shop.server.password);
    shop.setUpDesk();
    const QString journals = shop.dir.filePath(QStringLiteral("journals"));
    QDir().mkpath(journals);

    std::vector<DeskRun> desks(kDesks);
    auto start = [&](int d) {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(shop.shopDir);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--desk"), QString::number(d),
                  QStringLiteral("%1/desk%2.journal").arg(journals).arg(d), QString::number(rentals)});
        desks[d].process = std::move(p);
    };
    for (int d = 0; d < kDesks; ++d)
        start(d);

    QElapsedTimer clock;
    clock.start();
    bool restarted = false, killed = false;
    int restarts = 0;
    DatabaseStatistics worst;
    long long maxActiveGap = 0, maxSnapshotGap = 0, maxVersions = 0;
    int samples = 0;
    qint64 lastSample = -10000;
    for (;;) {
        bool running = false;
        for (int d = 0; d < kDesks; ++d) {
            QProcess* p = desks[d].process.get();
            p->waitForReadyRead(50);
            while (p->canReadLine()) {
                const QStringList f = QString::fromUtf8(p->readLine()).trimmed().split(' ');
                if (f.value(0) == QLatin1String("P")) {
                    desks[d].done = f.value(2).toInt();
                    desks[d].planned = f.value(3).toInt();
                } else if (f.value(0) == QLatin1String("T")) {
                    desks[d].tenthKb << f.value(2).toLong();
                } else if (f.value(0) == QLatin1String("M")) {
                    desks[d].endKb << f.value(2).toLong();
                }
            }
            running = running || p->state() != QProcess::NotRunning;
        }
        int done = 0, planned = 0;
        for (const DeskRun& r : desks)
            done += r.done, planned += std::max(r.planned, 1);
        const double progress = double(done) / planned;
        if (restarts < restartsWanted && progress >= double(restarts + 1) / (restartsWanted + 1)) {
            ++restarts;
            std::printf("%.0f s: restarting the server (%d of %d actions done)\n", clock.elapsed() / 1000.0,
                        done, planned);
            std::fflush(stdout);
            QElapsedTimer away;
            away.start();
            restarted = shop.server.restart();
            if (!restarted)
                return 1;
            std::printf("%.0f s: the server is back after %.1f s\n", clock.elapsed() / 1000.0,
                        away.elapsed() / 1000.0);
        }
        if (restarted && !killed && progress >= 0.7) {
            std::printf("%.0f s: killing desk 2 and starting it again\n", clock.elapsed() / 1000.0);
            std::fflush(stdout);
            ::kill(pid_t(desks[2].process->processId()), SIGKILL);
            desks[2].process->waitForFinished();
            desks[2].endKb << -1; // killed: no end of its own
            start(2);
            killed = true;
            running = true;
        }
        if (clock.elapsed() - lastSample >= 5000) {
            lastSample = clock.elapsed();
            try {
                const DatabaseStatistics s = StatisticsOf(shop.server, path, QStringLiteral("KOLCSONZES"));
                ++samples;
                if (s.snapshotGap() > maxSnapshotGap)
                    worst = s;
                maxActiveGap = std::max(maxActiveGap, s.activeGap());
                maxSnapshotGap = std::max(maxSnapshotGap, s.snapshotGap());
                maxVersions = std::max(maxVersions, s.backVersions);
            } catch (const rtl::Exception&) {
                // the server is on its way back
            }
        }
        if (!running)
            break;
    }
    const double seconds = clock.elapsed() / 1000.0;
    // The collector's last round: what no transaction needs any more goes a moment after it is left.
    const DatabaseStatistics last = StatisticsAfterCollection(shop.server, path, QStringLiteral("KOLCSONZES"),
                                                              10, std::chrono::seconds(10));
    const QString figures =
        QStringLiteral(
            "Sampled every 5 s (%1 samples): largest active gap %2, largest snapshot gap %3, most back "
            "versions of KOLCSONZES %4\nAt the largest gap: %5\nAfter the day: %6\n")
            .arg(samples)
            .arg(maxActiveGap)
            .arg(maxSnapshotGap)
            .arg(maxVersions)
            .arg(describe(worst), describe(last));
    return checkDay(shop, journals, seconds, desks, figures);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && std::strcmp(argv[1], "--desk") == 0) {
        forms::Application->Initialize(argc, argv);
        const int rentals = QString::fromLocal8Bit(argv[4]).toInt();
        const int number = QString::fromLocal8Bit(argv[2]).toInt();
        Desk desk(number, QString::fromLocal8Bit(argv[3]), deskPlan(rentals, number));
        return desk.run();
    }
    QCoreApplication app(argc, argv);
    const int rentals = app.arguments().value(1, QStringLiteral("3000")).toInt();
    const int restarts = app.arguments().value(2, QStringLiteral("1")).toInt();
    const int shopRentals = app.arguments().value(3, QStringLiteral("5000")).toInt();
    try {
        return day(rentals, restarts, shopRentals);
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
