// The schema a shop's history needs, as the running program meets it: a database of an earlier
// version is brought up to date when the program starts (and left as it is, the desk working, when
// another connection holds its tables); every statement of a working day reads the rentals through
// an index; texts sort in Hungarian order.

#include "DatabaseSetup.h"
#include "OtherDesk.h"
#include "ProgramFixture.h"
#include "RentalSlip.h"
#include "SchemaUpgrade.h"
#include "Unit10.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit9.h"
#include "db/IBCustomDataSet.h"
#include "db/IBTable.h"
#include "db/engine/Connection.h"

#include <QRegularExpression>
#include <QSet>
#include <optional>

using namespace forms;
using namespace dbctrls;

namespace {

// Shows `form` through `trigger` and runs `inside` while it is open; closes it if still open.
void whileShown(TForm* form, const std::function<void()>& trigger, const std::function<void()>& inside)
{
    QTimer::singleShot(0, [&] {
        inside();
        if (form->isVisible())
            form->Close();
    });
    trigger();
}

// Every statement a desk runs in a working day, as the program sends it: each action done once
// through the windows, on a demo shop, with the texts the data sets take to run collected.
QStringList everydayStatements()
{
    TestShop shop;
    QSet<QString> seen;
    db::SetStatementObserver([&](const QString& sql) { seen << sql; });
    {
        RunningProgram program; // the start: the films view, the rental window's lists, the editors
        for (TButton* view : {Form1->Button1, Form1->Button2, Form1->Button5, Form1->Button6, Form1->Button3,
                              Form1->Button11, Form1->Button10})
            view->Click();

        // The rentals by their key, both ways; a search with its hit on the first screen; F3.
        Form1->Button3->Click();
        Form1->DBGrid1TitleClick(0);
        Form1->DBGrid1TitleClick(0);
        Form1->Edit1->SetText("12");
        Form1->Button13->Click();
        Form1->Edit1->SetText("Kovács");
        Form1->FindNextKey();
        ReadRentalSlip("3");

        // "Felvesz" in each entry window, and the views listed after it.
        const auto add = [](TButton* view, TForm* form, const std::vector<TEdit*>& edits,
                            const QStringList& values, TButton* felvesz) {
            view->Click();
            whileShown(
                form, [] { Form1->Button7->Click(); },
                [&] {
                    for (size_t i = 0; i < edits.size(); ++i)
                        edits[i]->SetText(values.value(int(i)));
                    felvesz->Click();
                });
        };
        add(Form1->Button1, Form2, {Form2->Edit1, Form2->Edit2, Form2->Edit3}, {"31", "Új film", "2026"},
            Form2->Button1);
        add(Form1->Button2, Form4,
            {Form4->Edit1, Form4->Edit2, Form4->Edit3, Form4->Edit4, Form4->Edit5, Form4->Edit6},
            {"31", "Új", "Ügyfél", "2000", "Eger", "2026"}, Form4->Button1);
        add(Form1->Button5, Form5, {Form5->Edit1, Form5->Edit2}, {"31", "Új kategória"}, Form5->Button1);
        add(Form1->Button6, Form10, {Form10->Edit1, Form10->Edit2, Form10->Edit3}, {"31", "900", "12"},
            Form10->Button1);
        add(Form1->Button3, Form9, {}, {}, Form9->Button1);

        // "Visszahozva" and "Törlés" on a rental, and in every other view.
        Form1->Button3->Click();
        SelectCell(Form1->DBGrid1, 13);
        Form1->Button14->Click();
        for (TButton* view :
             {Form1->Button3, Form1->Button1, Form1->Button2, Form1->Button5, Form1->Button6}) {
            view->Click();
            SelectCell(Form1->DBGrid1, 0);
            MessageDlgSetNextAnswer(mrYes);
            Form1->Button9->Click(); // the references may refuse it: the statement ran all the same
        }

        // The rentals editor: an edit posted, the table read again.
        Form13->Show();
        SelectCell(Form13->DBGrid1, 1, 5);
        Form13->IBTable1->Edit();
        Form13->IBTable1->FieldByName("KDLEJAR")->SetAsString("2027.01.02 10:00:00");
        Form13->DBNavigator1->BtnClick(nbPost);
        Form13->DBNavigator1->BtnClick(nbRefresh);
        Form13->Close();

        // "Módosítás" on a rental deep in a long history, and the rentals before it.
        shop.exec({"insert into kolcsonzes select first 2000 100 + row_number() over (), 1, 1, 1, "
                   "'2026-12-01 10:00:00', '2026-12-02 10:00:00', '2026-12-02 09:00:00' "
                   "from rdb$fields a, rdb$fields b"});
        Form1->Button3->Click();
        Form1->Edit1->SetText("2050");
        Form1->Button13->Click();
        whileShown(
            Form13, [] { Form1->Button8->Click(); }, [] { Form13->IBTable1->Prior(); });
    }
    db::SetStatementObserver({});
    return QStringList(seen.begin(), seen.end());
}

// What is wrong with a statement's plan: the rentals read in any other way than through the
// indexes that reach few of them (by their key, newest first, the ones still out). Read whole,
// through a customer's or film's index (all the rentals of each), or by due time up to now (all
// of them but a few) is reading the whole history. Empty when nothing is wrong.
QString planFault(const QString& sql, const QString& plan)
{
    static const QStringList fewRentals{"PK_KOLCSONZES", "IX_KOLCSONZES_KIND_DESC",
                                        "IX_KOLCSONZES_VISSZAHOZVA_KIND"};
    // The rentals' stream: the table's own name, or the alias the statement gives it.
    QStringList streams{"KOLCSONZES"};
    static const QRegularExpression alias(R"(\bKOLCSONZES\s+(?:AS\s+)?(\w+))",
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto m = alias.globalMatch(sql); m.hasNext();) {
        const QString name = m.next().captured(1).toUpper();
        if (!QStringList{"WHERE", "LEFT", "JOIN", "ORDER", "WITH", "VALUES", "SET", "INNER"}.contains(name))
            streams << name;
    }
    // A statement after its first rows only: sorting the rentals first reads all it might take.
    if (sql.contains(QRegularExpression(R"(\bFIRST\b)", QRegularExpression::CaseInsensitiveOption)) &&
        plan.contains(QRegularExpression(R"(SORT \(+KOLCSONZES\b)")))
        return "KOLCSONZES sorted for its first rows";
    for (const QString& s : streams) {
        const QRegularExpression read("\\b" + s +
                                      R"( (NATURAL|ORDER (\w+)(?: INDEX \(([^)]*)\))?|INDEX \(([^)]*)\)))");
        for (auto m = read.globalMatch(plan); m.hasNext();) {
            const auto how = m.next();
            if (how.captured(1) == "NATURAL")
                return s + " read whole";
            QStringList indexes = (how.captured(3) + ',' + how.captured(4)).split(',', Qt::SkipEmptyParts);
            if (!how.captured(2).isEmpty())
                indexes << how.captured(2);
            for (const QString& index : indexes)
                if (!fewRentals.contains(index.trimmed()))
                    return s + " read through " + index.trimmed();
        }
    }
    return {};
}

// The statements among `statements` whose plan on the database is at fault, with the fault.
QStringList faultyPlans(const TestDatabase& db, const QStringList& statements)
{
    TestConnection c(db.databaseName(), db.password());
    QStringList faults;
    for (const QString& sql : statements) {
        if (!sql.contains("kolcsonzes", Qt::CaseInsensitive))
            continue;
        c.query.SQL()->Assign(rtl::SplitLines(sql));
        const QString plan = c.query.Plan();
        const QString fault = planFault(sql, plan);
        if (!fault.isEmpty())
            faults << QStringLiteral("%1\n  %2\n  %3").arg(sql.simplified(), plan, fault);
    }
    return faults;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { statements_ = everydayStatements(); }
    void startUpgradesOldDatabase();
    void startWhileAnotherDeskWorks_data();
    void startWhileAnotherDeskWorks();
    void hungarianOrder_data();
    void hungarianOrder();
    void everydayPlans();
    void statisticsFollowGrowth();

private:
    QStringList statements_;
};

void TestSchema::startUpgradesOldDatabase()
{
    TestShop shop(TestShop::Demo, true, TestShop::Old);
    const QStringList data = ShopRows(shop);
    QCOMPARE(MissingStepsIn(shop).size(), 3);
    {
        RunningProgram program;
        QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
        QCOMPARE(GridRows(Form1->DBGrid1).size(), 20);
        QCOMPARE(DataModule3->TextCollation(), kHungarianCollation);
        QCoreApplication::processEvents();
        QVERIFY(MessageDlgHistory().empty());
    }
    QCOMPARE(MissingStepsIn(shop), QStringList());
    QCOMPARE(ShopRows(shop), data);
}

void TestSchema::startWhileAnotherDeskWorks_data()
{
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QStringList>("leftForLater");
    QTest::newRow("a list open") << false << QStringList();
    QTest::newRow("a write in progress")
        << true << QStringList{"IX_KOLCSONZES_KIND_DESC", "IX_KOLCSONZES_VISSZAHOZVA_KIND"};
}

// Another desk has the rentals listed, or is in the middle of a write to them: the start goes on
// and the desk works. What the write holds back waits for a later start, without a word.
void TestSchema::startWhileAnotherDeskWorks()
{
    QFETCH(bool, writing);
    QFETCH(QStringList, leftForLater);
    TestShop shop(TestShop::Demo, true, TestShop::Old);
    TestConnection lister(shop.databaseName(), shop.password());
    lister.query.SQL()->Assign({"select * from kolcsonzes order by kind"});
    lister.query.Open();
    std::optional<HeldChange> writer;
    if (writing)
        writer.emplace(shop.databaseName(), shop.password(),
                       "update kolcsonzes set kdlejar = kdlejar + 1 where kind = 1");
    {
        RunningProgram program;
        QCOMPARE(MissingStepsIn(shop), leftForLater);
        Form1->Button10->Click();
        QVERIFY(GridRows(Form1->DBGrid1).size() > 0);
        Form1->Button2->Click();
        Form1->DBGrid1TitleClick(1);
        QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
        QCoreApplication::processEvents();
        QVERIFY(MessageDlgHistory().empty());
    }
    writer.reset();
    lister.database.Close();
    {
        RunningProgram program;
        QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    }
    QCOMPARE(MissingStepsIn(shop), QStringList());
}

void TestSchema::hungarianOrder_data()
{
    QTest::addColumn<int>("schema");
    QTest::newRow("new database") << int(TestShop::Current);
    QTest::newRow("upgraded at start") << int(TestShop::Old);
}

// Á after A, Cs after every other C, Ö and Ő together after O, Zs after every other Z; the
// server's code order would put Á, Ö and Ő after Z, Csaba before Cukor and Zsófia before Zug.
void TestSchema::hungarianOrder()
{
    QFETCH(int, schema);
    TestShop shop(TestShop::Empty, true, TestShop::Schema(schema));
    const QStringList names{"Zsófia", "Ödön",    "Cukor", "Csaba", "Ádám", "Őrs",
                            "Abigél", "Cecília", "Olga",  "Zug",   "Dóra"};
    QStringList inserts;
    for (int i = 0; i < names.size(); ++i)
        inserts << QString("insert into tagok values (%1, '%2', 'X', 1990, 'Eger', 2020)")
                       .arg(i + 1)
                       .arg(names[i]);
    shop.exec(inserts);
    RunningProgram program;
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    const QStringList hungarian{"Abigél", "Ádám", "Cecília", "Cukor", "Csaba", "Dóra",
                                "Olga",   "Ödön", "Őrs",     "Zug",   "Zsófia"};
    const auto surnames = [] {
        QStringList column;
        for (const QString& row : GridRows(Form1->DBGrid1))
            column << row.section('|', 1, 1);
        return column;
    };
    Form1->Button2->Click();
    Form1->DBGrid1TitleClick(1);
    QCOMPARE(surnames(), hungarian);
    Form1->DBGrid1TitleClick(1);
    QStringList reversed(hungarian.rbegin(), hungarian.rend());
    QCOMPARE(surnames(), reversed);
    // The data and the search are the texts as stored.
    QCOMPARE(shop.scalar("select tveznev from tagok where tind = 5"), QString("Ádám"));
    Form1->Edit1->SetText("Őrs");
    Form1->Button13->Click();
    QCOMPARE(DataModule3->IBQuery1->Fields(1)->AsString(), QString("Őrs"));
}

// Read on small databases, the plans show the statements' shape: the same indexes serve them at a
// million rentals. The schema of the first versions fails the check.
void TestSchema::everydayPlans()
{
    const QStringList& statements = statements_;
    for (const char* expected :
         {"MAX(kind)", "visszahozva IS NULL", "kdlejar <=", "ORDER BY 1 DESC",
          "WHERE kind = ? AND visszahozva IS NULL", "FROM KOLCSONZES ORDER BY KIND", "WHERE k.kind = ?",
          "WHERE KIND >= ? ORDER BY KIND", "WHERE KIND < ? ORDER BY KIND DESC"})
        QVERIFY2(statements.filter(expected, Qt::CaseInsensitive).size() > 0, expected);

    TestShop current;
    const QStringList newFaults = faultyPlans(current, statements);
    QVERIFY2(newFaults.isEmpty(), qPrintable(newFaults.join('\n')));

    TestShop old(TestShop::Demo, true, TestShop::Old);
    const QStringList oldFaults = faultyPlans(old, statements);
    for (const char* slow : {"INSERT INTO KOLCSONZES", "visszahozva IS NULL ORDER BY kdlejar",
                             "kdlejar <=", "ORDER BY 1 DESC", "ORDER BY KIND DESC"})
        QVERIFY2(oldFaults.filter(slow, Qt::CaseInsensitive).size() == 1, qPrintable(oldFaults.join('\n')));

    {
        RunningProgram program; // brings the old database up to date
    }
    const QStringList upgradedFaults = faultyPlans(old, statements);
    QVERIFY2(upgradedFaults.isEmpty(), qPrintable(upgradedFaults.join('\n')));
}

// A database made new keeps the statistics its indexes had when they were made, on empty tables;
// grown to ten thousand rentals, the overdue report would then walk a whole index of them. The
// program's start counts them anew.
void TestSchema::statisticsFollowGrowth()
{
    TestShop shop;
    shop.exec({"insert into kolcsonzes select first 10000 14 + row_number() over (), 1, 1, 1, "
               "cast('2020-01-01' as date) + row_number() over () / 100.0, "
               "cast('2020-01-02' as date) + row_number() over () / 100.0, "
               "cast('2020-01-01 12:00' as date) + row_number() over () / 100.0 "
               "from rdb$fields a, rdb$fields b"});
    const QStringList before = faultyPlans(shop, statements_);
    QVERIFY2(before.filter("kdlejar <=").size() == 1, qPrintable(before.join('\n')));
    {
        RunningProgram program;
        QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    }
    const QStringList after = faultyPlans(shop, statements_);
    QVERIFY2(after.isEmpty(), qPrintable(after.join('\n')));
    QCOMPARE(shop.scalar("select count(*) from rdb$indices where rdb$relation_name = 'KOLCSONZES' "
                         "and coalesce(rdb$statistics, 0) = 0"),
             QString("0"));
}

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
