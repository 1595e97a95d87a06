// The data layer against real embedded databases: statements, parameters, field text, fetching
// as needed, errors, and the durability of every change.

#include "TestDatabase.h"
#include "Unit3.h"
#include "db/Firebird.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"
#include "rtl/Busy.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

using namespace db;

class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void init() { shop_ = std::make_unique<TestShop>(); dm_ = std::make_unique<TDataModule3>(); }
    void cleanup() { dm_.reset(); shop_.reset(); }

    void parseParams_data();
    void parseParams();
    void paramInsideLiteralIsText();
    void hostileValueStoredAsTyped();
    void nullParameter();
    void emptyStatement_data();
    void emptyStatement();
    void serverErrorText();
    void fieldText_data();
    void fieldText();
    void charKeepsTrailingBlanks();
    void openingOpensConnection();
    void closeTwiceDoesNothing();
    void nonSelectLeavesOpenWithoutFields();
    void fetchesAsNeeded();
    void moveBy_data();
    void moveBy();
    void givingUpKeepsRowsAndCurrentRow();
    void fetchFailsAtFirstRow();
    void fetchFailsLater();
    void navigation();
    void fieldByNameMissing();
    void closedDataSet();
    void changesAreCommittedAtOnce();
    void openDataSetsSurviveWrites();
    void exitCommits();
    void killedWriterLosesNothing();

private:
    QStringList select(const QString& sql);
    TIBQuery* numbers(int count, const QString& failAt = {});
    std::unique_ptr<TestShop> shop_;
    std::unique_ptr<TDataModule3> dm_;
};

QStringList TestDataSet::select(const QString& sql)
{
    TIBQuery* q = dm_->IBQuery1;
    q->Close();
    q->SQL()->Assign({sql});
    q->Open();
    QStringList out;
    for (; !q->Eof(); q->Next()) {
        QStringList f;
        for (int i = 0; i < q->FieldCount(); ++i)
            f << q->Fields(i)->AsString();
        out << f.join('|');
    }
    return out;
}

void TestDataSet::parseParams_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("markers");
    QTest::newRow("plain") << "delete from filmek where find = :key" << "delete from filmek where find = ?"
                           << QStringList{"key"};
    QTest::newRow("double-quoted time") << "select 1 from x where d <= \"2026.12.15 13:05:09\" and k=:k"
                                        << "select 1 from x where d <= \"2026.12.15 13:05:09\" and k=?"
                                        << QStringList{"k"};
    QTest::newRow("single-quoted") << "select ':no', 'it''s :no' from x where a=:a1"
                                   << "select ':no', 'it''s :no' from x where a=?" << QStringList{"a1"};
    QTest::newRow("comments") << "select 1 -- :no\n/* :no */ from x where b = :b"
                              << "select 1 -- :no\n/* :no */ from x where b = ?" << QStringList{"b"};
    QTest::newRow("repeated") << "update t set a=:v where b=:v" << "update t set a=? where b=?"
                              << QStringList{"v", "v"};
    QTest::newRow("unterminated literal") << "select ':x" << "select ':x" << QStringList{};
}

void TestDataSet::parseParams()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, markers);
    const ParsedStatement p = ParseParams(sql);
    QCOMPARE(p.text, text);
    QCOMPARE(p.markers, markers);
}

void TestDataSet::paramInsideLiteralIsText()
{
    // The overdue report's form: a date-time inside a double-quoted literal, compared by the server.
    const QStringList rows = select("SELECT kind FROM kolcsonzes WHERE visszahozva IS NULL\r\n"
                                    "and kdlejar <= \"2000.01.01 13:05:09\"\r\norder by kind;");
    QVERIFY(rows.isEmpty());
    TIBQuery* q = dm_->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add("SELECT fcim FROM filmek WHERE find = :k AND fcim <> \"a:b\"");
    q->ParamByName("k")->SetAsString("3");
    q->Open();
    QCOMPARE(q->FieldByName("FCIM")->AsString(), QString("Egri csillagok"));
}

void TestDataSet::hostileValueStoredAsTyped()
{
    const QString before = shop_->scalar("select count(*) from filmek");
    const QString hostile = "'); delete from filmek; --";
    TIBQuery* q = dm_->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add("insert into fkategoria (fkatind, fkleir)");
    q->SQL()->Add("values (:fkatind, :fkleir)");
    q->ParamByName("fkatind")->SetAsString("99");
    q->ParamByName("fkleir")->SetAsString(hostile);
    q->Open();
    QVERIFY(q->Active());
    QCOMPARE(q->FieldCount(), 0);
    QCOMPARE(shop_->scalar("select fkleir from fkategoria where fkatind = 99"), hostile);
    QCOMPARE(shop_->scalar("select count(*) from filmek"), before);
}

void TestDataSet::nullParameter()
{
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign({"update kolcsonzes set visszahozva = :v where kind = :k"});
    q->ParamByName("v")->Clear();
    q->ParamByName("k")->SetAsString("1");
    q->Open();
    QCOMPARE(q->RowsAffected(), 1);
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes where kind = 1 and visszahozva is null"), QString("1"));
}

void TestDataSet::emptyStatement_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no lines") << QStringList{};
    QTest::newRow("blank lines") << QStringList{"", "  "};
}

void TestDataSet::emptyStatement()
{
    QFETCH(QStringList, lines);
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign(lines);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->Open());
    QVERIFY(!q->Active());
}

void TestDataSet::serverErrorText()
{
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign({"insert into filmek (find, fcim) values (:a, :b)"});
    q->ParamByName("a")->SetAsString("abc");
    q->ParamByName("b")->SetAsString("x");
    try {
        q->Open();
        QFAIL("accepted");
    } catch (const EIBError& e) {
        QCOMPARE(e.Message(), QString("Dynamic SQL Error\nSQL error code = -303\nconversion error from string \"abc\""));
    }
    QVERIFY(!q->Active());
    q->ParamByName("a")->SetAsString("1"); // a duplicate key
    try {
        q->Open();
        QFAIL("accepted");
    } catch (const EIBError& e) {
        QVERIFY2(e.Message().startsWith("violation of PRIMARY or UNIQUE KEY constraint \"PK_FILMEK\" on table "
                                        "\"FILMEK\"\nProblematic key value is (\"FIND\" = 1)"),
                 qPrintable(e.Message()));
    }
}

void TestDataSet::fieldText_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << "cast(42 as integer)" << "42";
    QTest::newRow("negative") << "cast(-17 as integer)" << "-17";
    QTest::newRow("bigint") << "cast(-9000000000 as numeric(18,0))" << "-9000000000";
    QTest::newRow("smallint") << "cast(-5 as smallint)" << "-5";
    QTest::newRow("numeric fraction") << "cast(1500.50 as numeric(9,2))" << "1500,5";
    QTest::newRow("numeric whole") << "cast(800 as numeric(9,2))" << "800";
    QTest::newRow("numeric negative") << "cast(-0.05 as numeric(9,2))" << "-0,05";
    QTest::newRow("double") << "cast(2.25 as double precision)" << "2,25";
    QTest::newRow("date-time") << "cast('2026-12-15 13:05:09' as date)" << "2026.12.15 13:05:09";
    QTest::newRow("midnight") << "cast('2026-12-15 00:00:00' as date)" << "2026.12.15";
    QTest::newRow("varchar") << "cast('árvíztűrő' as varchar(20))" << "árvíztűrő";
    QTest::newRow("null") << "cast(null as integer)" << "";
    QTest::newRow("empty text") << "cast('' as varchar(5))" << "";
}

void TestDataSet::fieldText()
{
    QFETCH(QString, expr);
    QFETCH(QString, text);
    QCOMPARE(select("select " + expr + " from rdb$database"), QStringList{text});
}

void TestDataSet::charKeepsTrailingBlanks()
{
    shop_->exec({"create table kodok (k char(6), n integer)"});
    shop_->exec({"insert into kodok values ('ő', 1)", "insert into kodok values ('abcdef', 2)",
                 "insert into kodok values (null, 3)"});
    QCOMPARE(select("select k from kodok order by n"), (QStringList{"ő     ", "abcdef", ""}));
    TIBQuery* q = dm_->IBQuery1;
    q->Last();
    QVERIFY(q->Fields(0)->IsNull());
}

void TestDataSet::openingOpensConnection()
{
    QVERIFY(!dm_->IBDatabase1->Connected());
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->LoadFromFile("sql-select\\filmek.sql");
    q->Open();
    QVERIFY(dm_->IBDatabase1->Connected());
    QVERIFY(dm_->IBTransaction1->InTransaction());
    QCOMPARE(q->Fields(0)->FieldName(), QString("FIND"));
    QCOMPARE(q->FieldByName("fcim")->AsString(), QString("A tanú"));
}

void TestDataSet::closeTwiceDoesNothing()
{
    dm_->IBDatabase1->Close(); // never opened
    dm_->IBDatabase1->Open();
    dm_->IBDatabase1->Open();
    dm_->IBDatabase1->Close();
    dm_->IBDatabase1->Close();
    QVERIFY(!dm_->IBDatabase1->Connected());
}

void TestDataSet::nonSelectLeavesOpenWithoutFields()
{
    select("select * from filmek");
    TIBQuery* q = dm_->IBQuery1;
    q->Close();
    q->SQL()->Assign({"delete from kolcsonzes where kind = :k"});
    q->ParamByName("k")->SetAsString("1");
    q->Open();
    QVERIFY(q->Active());
    QCOMPARE(q->FieldCount(), 0);
    QCOMPARE(q->RecordCount(), 0);
    QVERIFY(q->IsEmpty());
    QVERIFY(q->Eof() && q->Bof());
}

void TestDataSet::fetchesAsNeeded()
{
    shop_->exec({"create table sok (n integer)"});
    shop_->exec({"insert into sok select first 2500 row_number() over () - 1 from rdb$fields a, rdb$fields b"});
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign({"select n from sok order by n"});
    q->Open();
    QCOMPARE(q->RecordCount(), 1);
    QCOMPARE(q->BufferBytes() / q->BufferChunks, size_t(q->BufferBytes() / 1000));
    q->SetRecNo(1500);
    QCOMPARE(q->RecordCount(), 1501);
    QCOMPARE(q->Fields(0)->AsString(), QString("1500"));
    q->FetchAll();
    QCOMPARE(q->RecordCount(), 2500);
    QVERIFY(q->AllFetched());
    QCOMPARE(q->RecNo(), 1500);
}

// `count` rows 0, 1, ... of a fresh table; with `failAt`, the server fails the fetch of the row
// whose number it is (its text does not fit the column it is cast to).
TIBQuery* TestDataSet::numbers(int count, const QString& failAt)
{
    shop_->exec({"create table sok (n integer, t varchar(10))"});
    shop_->exec({QString("insert into sok select first %1 row_number() over () - 1, 'x' from rdb$fields a, "
                         "rdb$fields b")
                     .arg(count)});
    if (!failAt.isEmpty())
        shop_->exec({"update sok set t = 'túl hosszú' where n = " + failAt});
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign({"select n, cast(t as char(3)) from sok order by n"});
    return q;
}

void TestDataSet::moveBy_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<bool>("bof");
    QTest::newRow("a page down, fetching") << 0 << 40 << 40 << false << false;
    QTest::newRow("past the end") << 100 << 5000 << 2499 << true << false;
    QTest::newRow("onto the last row") << 2400 << 99 << 2499 << false << false;
    QTest::newRow("a page up") << 100 << -40 << 60 << false << false;
    QTest::newRow("before the start") << 10 << -5000 << 0 << false << true;
}

void TestDataSet::moveBy()
{
    QFETCH(int, from);
    QFETCH(int, distance);
    QFETCH(int, to);
    QFETCH(bool, eof);
    QFETCH(bool, bof);
    TIBQuery* q = numbers(2500);
    q->Open();
    q->SetRecNo(from);
    q->MoveBy(distance);
    QCOMPARE(q->RecNo(), to);
    QCOMPARE(q->Fields(0)->AsInteger(), to);
    QCOMPARE(q->Eof(), eof);
    QCOMPARE(q->Bof(), bof);
}

namespace {
long long giveUpAt = -1;
bool giveUpProgress(long long done) { return giveUpAt < 0 || done < giveUpAt; }
} // namespace

void TestDataSet::givingUpKeepsRowsAndCurrentRow()
{
    TIBQuery* q = numbers(2500);
    q->Open();
    q->SetRecNo(5);
    rtl::SetLongWorkHooks({nullptr, giveUpProgress, nullptr});
    giveUpAt = 1000;
    QVERIFY_THROWS_EXCEPTION(rtl::EAbort, q->Last());
    giveUpAt = -1;
    rtl::SetLongWorkHooks({});
    QVERIFY2(q->RecordCount() >= 1000 && q->RecordCount() < 1100,
             qPrintable(QString::number(q->RecordCount())));
    QVERIFY(!q->AllFetched());
    QCOMPARE(q->RecNo(), 5);
    // The cursor goes on where it stopped.
    q->Last();
    QCOMPARE(q->RecordCount(), 2500);
    QCOMPARE(q->Fields(0)->AsInteger(), 2499);
    QCOMPARE(q->CellText(1500, 0), QString("1500"));
}

void TestDataSet::fetchFailsAtFirstRow()
{
    TIBQuery* q = numbers(10, "0");
    try {
        q->Open();
        QFAIL("opened");
    } catch (const EIBError& e) {
        QVERIFY2(e.Message().contains("string right truncation"), qPrintable(e.Message()));
    }
    QVERIFY(!q->Active());
    QCOMPARE(q->FieldCount(), 0);
    try {
        q->First();
        QFAIL("moved");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.Message(), QString("Cannot perform this operation on a closed dataset"));
    }
    // The statement is fine to run again once its data is.
    shop_->exec({"update sok set t = 'x'"});
    q->Open();
    QCOMPARE(q->Fields(1)->AsString(), QString("x  "));
}

void TestDataSet::fetchFailsLater()
{
    TIBQuery* q = numbers(1500, "1200");
    q->Open();
    q->SetRecNo(3);
    QVERIFY_THROWS_EXCEPTION(EIBError, q->Last());
    // The result ends before the row that failed; nothing asks the server again.
    QCOMPARE(q->RecordCount(), 1200);
    QVERIFY(q->AllFetched());
    QCOMPARE(q->RecNo(), 3);
    q->Last();
    QCOMPARE(q->RecNo(), 1199);
    QCOMPARE(q->FetchMore(10), 0);
    q->Close();
    q->Open();
    QVERIFY_THROWS_EXCEPTION(EIBError, q->FetchAll());
    QCOMPARE(q->RecordCount(), 1200);
}

void TestDataSet::navigation()
{
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign({"select fkatind from fkategoria where fkatind <= 3 order by 1"});
    q->Open();
    QVERIFY(!q->Eof());
    QCOMPARE(q->Fields(0)->AsInteger(), 1);
    q->Prior();
    QVERIFY(q->Bof());
    q->Next();
    q->Next();
    QCOMPARE(q->Fields(0)->AsInteger(), 3);
    QVERIFY(!q->Eof());
    q->Next();
    QVERIFY(q->Eof());
    QCOMPARE(q->Fields(0)->AsInteger(), 3); // the last row stays current
    q->First();
    QCOMPARE(q->Fields(0)->AsInteger(), 1);
    q->Last();
    QCOMPARE(q->RecNo(), 2);
    QCOMPARE(q->RecordCount(), 3);

    q->Close();
    q->SQL()->Assign({"select * from fkategoria where 1 = 0"});
    q->Open();
    QVERIFY(q->IsEmpty() && q->Eof() && q->Bof());
    QCOMPARE(q->FieldCount(), 2);
    QVERIFY(q->Fields(0)->AsString().isEmpty());
}

void TestDataSet::fieldByNameMissing()
{
    select("select fkatind from fkategoria");
    try {
        dm_->IBQuery1->FieldByName("fkleir");
        QFAIL("found");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.Message(), QString("IBQuery1: Field 'fkleir' not found"));
    }
}

void TestDataSet::closedDataSet()
{
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm_->IBQuery1->First());
}

void TestDataSet::changesAreCommittedAtOnce()
{
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign({"insert into fkategoria values (:a, :b)"});
    q->ParamByName("a")->SetAsString("50");
    q->ParamByName("b")->SetAsString("Western");
    q->Open();
    // Another connection sees it while this one is still open.
    QCOMPARE(shop_->scalar("select fkleir from fkategoria where fkatind = 50"), QString("Western"));
}

void TestDataSet::openDataSetsSurviveWrites()
{
    TIBQuery films("films");
    films.SetDatabase(dm_->IBDatabase1);
    films.SetTransaction(dm_->IBTransaction1);
    films.SQL()->Assign({"select find from filmek order by find"});
    films.Open();
    films.Next();
    films.Next();
    TIBQuery* q = dm_->IBQuery1;
    for (int i = 0; i < 3; ++i) {
        q->Close();
        q->SQL()->Assign({"insert into fkategoria values (:a, 'x')"});
        q->ParamByName("a")->SetAsString(QString::number(60 + i));
        q->Open();
        QVERIFY(films.Active());
        QCOMPARE(films.Fields(0)->AsString(), QString("3"));
    }
    films.Last(); // the cursor still fetches after the commits
    QCOMPARE(films.RecordCount(), 20);
}

void TestDataSet::exitCommits()
{
    select("select * from filmek");
    dm_->IBDatabase1->Close();
    QVERIFY(!dm_->IBQuery1->Active());
    QVERIFY(!dm_->IBTransaction1->InTransaction());
    dm_.reset(); // destroying the module with nothing open is quiet
    dm_ = std::make_unique<TDataModule3>();
    QCOMPARE(select("select count(*) from filmek"), QStringList{"20"});
}

void TestDataSet::killedWriterLosesNothing()
{
    QProcess writer;
    writer.setProgram(QCoreApplication::applicationFilePath());
    writer.setArguments({"--write-and-wait", shop_->databasePath()});
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start();
    QVERIFY(writer.waitForStarted());
    QVERIFY(writer.waitForReadyRead(30000));
    QCOMPARE(writer.readLine().trimmed(), QByteArray("written"));
    ::kill(pid_t(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished());
    QCOMPARE(shop_->scalar("select count(*) from fkategoria where fkatind >= 100"), QString("10"));
}

// The writer: ten inserts through the data module's shared query, then wait to be killed.
static int writeAndWait(const char* path)
{
    qputenv("ISC_USER", "sysdba");
    TDataModule3 dm;
    dm.IBDatabase1->DatabaseName = QString::fromLocal8Bit(path);
    for (int i = 0; i < 10; ++i) {
        dm.IBQuery1->Close();
        dm.IBQuery1->SQL()->Assign({"insert into fkategoria values (:a, :b)"});
        dm.IBQuery1->ParamByName("a")->SetAsString(QString::number(100 + i));
        dm.IBQuery1->ParamByName("b")->SetAsString("kategória");
        dm.IBQuery1->Open();
    }
    std::printf("written\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-and-wait") == 0)
        return writeAndWait(argv[2]);
    QCoreApplication app(argc, argv);
    TestDataSet t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dataset.moc"
