// The data layer against real embedded databases: statements, parameters, field text, fetching
// as needed, errors, and the durability of every change.

#include "OtherDesk.h"
#include "TestTables.h"
#include "db/engine/StatementLexer.h"
#include "db/engine/Watchdog.h"
#include "rtl/Busy.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <optional>

using namespace db;

// Drives one query on one connection against a database that init builds anew before each test and
// each data row, and cleanup takes down. Results are read through the query itself or through
// database_, which looks at the file from outside the connection under test. The parsing and port
// tests call plain functions instead. The long-work hooks are shared by the whole process, so the
// tests that set them clear them again. The program also serves as its own helper:
// killedWriterLosesNothing starts it a second time, and main then runs writeAndWait.
class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup()
    {
        // The connection goes before the database it is attached to.
        connection_.reset();
        database_.reset();
    }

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
    void executeApart_data();
    void executeApart();
    void serverPortOfName_data();
    void serverPortOfName();

private:
    // Runs `sql` on the shared query and gives one string a row, its fields joined with '|'. The
    // query stays open afterwards, and some tests go on to look at its fields.
    QStringList select(const QString& sql);
    TIBQuery* numbers(int count, const QString& failAt = {});
    // Declared before connection_, so that members destroyed in reverse order also let go of the
    // connection first.
    std::unique_ptr<TestTables> database_;
    std::unique_ptr<TestConnection> connection_;
};

void TestDataSet::init()
{
    database_ = std::make_unique<TestTables>();
    // The tests count on these rows: 7 shelves, 20 books (three by name, then 17 numbered 1 + 3 =
    // 4 to 17 + 3 = 20), loan 1 still out and loan 2 returned. rdb$types is only a source with
    // enough rows to number.
    database_->exec(
        {"insert into shelves select first 7 row_number() over (), 'Polc ' || row_number() over () "
         "from rdb$types",
         "insert into books values (1, 'A Pál utcai fiúk', 1906, 1)",
         "insert into books values (2, 'Légy jó mindhalálig', 1920, 1)",
         "insert into books values (3, 'Egri csillagok', 1899, 2)",
         "insert into books select first 17 row_number() over () + 3, 'Kötet ' || (row_number() over () "
         "+ 3), 2000, 3 from rdb$types",
         "insert into fees values (1, 500, 14)",
         "insert into loans values (1, 1, 1, 1, '2026-12-01 10:00:00', '2026-12-15 10:00:00', null)",
         "insert into loans values (2, 1, 2, 1, '2026-12-01 10:00:00', '2026-12-15 10:00:00', "
         "'2026-12-10 10:00:00')"});
    // Only made here, not opened; the first Open of a query attaches it, as openingOpensConnection
    // checks.
    connection_ = std::make_unique<TestConnection>(database_->databaseName(), database_->password());
}

QStringList TestDataSet::select(const QString& sql)
{
    TIBQuery* q = &connection_->query;
    // The query may still be open from an earlier call, so it is closed before its text is
    // replaced.
    q->Close();
    q->SQL()->Assign({sql});
    q->Open();
    QStringList out;
    for (; !q->Eof(); q->Next()) {
        QStringList f;
        // A null field reads as empty text here, so a test that must tell the two apart has to ask
        // IsNull.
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
    QTest::newRow("plain") << "delete from books where book_id = :key"
                           << "delete from books where book_id = ?" << QStringList{"key"};
    QTest::newRow("double-quoted time")
        << "select 1 from x where d <= \"2026.12.15 13:05:09\" and k=:k"
        << "select 1 from x where d <= \"2026.12.15 13:05:09\" and k=?" << QStringList{"k"};
    QTest::newRow("single-quoted") << "select ':no', 'it''s :no' from x where a=:a1"
                                   << "select ':no', 'it''s :no' from x where a=?" << QStringList{"a1"};
    QTest::newRow("comments") << "select 1 -- :no\n/* :no */ from x where b = :b"
                              << "select 1 -- :no\n/* :no */ from x where b = ?" << QStringList{"b"};
    // A name used twice gives two markers, one for each '?', so the list matches the placeholders
    // by position.
    QTest::newRow("repeated") << "update t set a=:v where b=:v"
                              << "update t set a=? where b=?" << QStringList{"v", "v"};
    // A literal that is never closed runs to the end of the text: the colon in it starts no
    // parameter, and the parser passes the text on unchanged.
    QTest::newRow("unterminated literal") << "select ':x"
                                          << "select ':x" << QStringList{};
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
    const QStringList rows = select("SELECT loan_id FROM loans WHERE returned IS NULL\r\n"
                                    "and due <= \"2000.01.01 13:05:09\"\r\norder by loan_id;");
    // Loan 1 is the only one still out and is due in December 2026, later than the literal's
    // 2000.01.01, so no row matches. The statement must still be accepted with the colons of the
    // time, the CR LF line ends and the closing semicolon in it.
    QVERIFY(rows.isEmpty());
    TIBQuery* q = &connection_->query;
    q->Close();
    q->SQL()->Clear();
    // Only :k is a parameter; the colon in "a:b" belongs to the literal. The key is given as text
    // and the server converts it for the integer column.
    q->SQL()->Add("SELECT title FROM books WHERE book_id = :k AND title <> \"a:b\"");
    q->ParamByName("k")->SetAsString("3");
    q->Open();
    QCOMPARE(q->FieldByName("TITLE")->AsString(), QString("Egri csillagok"));
}

void TestDataSet::hostileValueStoredAsTyped()
{
    const QString before = database_->scalar("select count(*) from books");
    const QString hostile = "'); delete from books; --";
    TIBQuery* q = &connection_->query;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add("insert into shelves (shelf_id, label)");
    q->SQL()->Add("values (:shelf_id, :label)");
    q->ParamByName("shelf_id")->SetAsString("99");
    q->ParamByName("label")->SetAsString(hostile);
    q->Open();
    QVERIFY(q->Active());
    QCOMPARE(q->FieldCount(), 0);
    // The value comes back character for character, and the unchanged number of books shows that
    // the delete inside it was stored, not run.
    QCOMPARE(database_->scalar("select label from shelves where shelf_id = 99"), hostile);
    QCOMPARE(database_->scalar("select count(*) from books"), before);
}

void TestDataSet::nullParameter()
{
    TIBQuery* q = &connection_->query;
    q->SQL()->Assign({"update loans set returned = :v where loan_id = :k"});
    // Clear makes the parameter null. Loan 1 already has a null there, yet RowsAffected is 1,
    // because it counts the rows matched and not the values that differ.
    q->ParamByName("v")->Clear();
    q->ParamByName("k")->SetAsString("1");
    q->Open();
    QCOMPARE(q->RowsAffected(), 1);
    QCOMPARE(database_->scalar("select count(*) from loans where loan_id = 1 and returned is null"),
             QString("1"));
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
    TIBQuery* q = &connection_->query;
    q->SQL()->Assign(lines);
    // Blank lines count as no statement at all, and the failed Open must leave the data set
    // closed.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->Open());
    QVERIFY(!q->Active());
}

void TestDataSet::serverErrorText()
{
    TIBQuery* q = &connection_->query;
    q->SQL()->Assign({"insert into books (book_id, title) values (:a, :b)"});
    q->ParamByName("a")->SetAsString("abc");
    q->ParamByName("b")->SetAsString("x");
    try {
        q->Open();
        // QFAIL returns from the test, so a statement wrongly accepted ends it here.
        QFAIL("accepted");
    } catch (const EIBError& e) {
        QCOMPARE(e.Message(),
                 QString("Dynamic SQL Error\nSQL error code = -303\nconversion error from string \"abc\""));
        QCOMPARE(e.Refusal(), EIBError::Kind::Other);
    }
    QVERIFY(!q->Active());
    // Only :a is given a new value; :b keeps its "x" and the text is not assigned again, so a
    // refused statement can be corrected and reopened. Book 1 comes from init.
    q->ParamByName("a")->SetAsString("1"); // a duplicate key
    try {
        q->Open();
        QFAIL("accepted");
    } catch (const EIBError& e) {
        QVERIFY2(e.Message().startsWith("violation of PRIMARY or UNIQUE KEY constraint \"PK_BOOKS\" on table "
                                        "\"BOOKS\"\nProblematic key value is (\"BOOK_ID\" = 1)"),
                 qPrintable(e.Message()));
        QCOMPARE(e.Refusal(), EIBError::Kind::DuplicateKey);
        QCOMPARE(e.Table(), QString("BOOKS"));
    }
}

void TestDataSet::fieldText_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << "cast(42 as integer)"
                             << "42";
    QTest::newRow("negative") << "cast(-17 as integer)"
                              << "-17";
    // Below the 32-bit minimum of -2147483648, so the text cannot be made by way of a 32-bit
    // integer.
    QTest::newRow("bigint") << "cast(-9000000000 as numeric(18,0))"
                            << "-9000000000";
    QTest::newRow("smallint") << "cast(-5 as smallint)"
                              << "-5";
    // Trailing zeros of the fraction are dropped and the decimal sign is a comma: 1500.50 gives
    // "1500,5", and 800.00 in the next row gives "800" with no comma.
    QTest::newRow("numeric fraction") << "cast(1500.50 as numeric(9,2))"
                                      << "1500,5";
    QTest::newRow("numeric whole") << "cast(800 as numeric(9,2))"
                                   << "800";
    // The value is held as the scaled integer -5 with two decimals. Its whole part, -5 / 100, is 0
    // and has lost the sign, so the minus must be taken from the full value.
    QTest::newRow("numeric negative") << "cast(-0.05 as numeric(9,2))"
                                      << "-0,05";
    QTest::newRow("double") << "cast(2.25 as double precision)"
                            << "2,25";
    // In dialect 1 a date carries a time of day as well. The next row shows that the time is left
    // out of the text when it is midnight.
    QTest::newRow("date-time") << "cast('2026-12-15 13:05:09' as date)"
                               << "2026.12.15 13:05:09";
    QTest::newRow("midnight") << "cast('2026-12-15 00:00:00' as date)"
                              << "2026.12.15";
    QTest::newRow("varchar") << "cast('árvíztűrő' as varchar(20))"
                             << "árvíztűrő";
    QTest::newRow("null") << "cast(null as integer)"
                          << "";
    QTest::newRow("empty text") << "cast('' as varchar(5))"
                                << "";
}

void TestDataSet::fieldText()
{
    QFETCH(QString, expr);
    QFETCH(QString, text);
    QCOMPARE(select("select " + expr + " from rdb$database"), QStringList{text});
}

void TestDataSet::charKeepsTrailingBlanks()
{
    database_->exec({"insert into codes values ('ő', 1)", "insert into codes values ('abcdef', 2)",
                     "insert into codes values (null, 3)"});
    // The blanks are counted in characters, not bytes: 'ő' takes two bytes in UTF-8 but still gets
    // five blanks, 1 + 5 = 6, the length of "abcdef".
    QCOMPARE(select("select code from codes order by n"), (QStringList{"ő     ", "abcdef", ""}));
    TIBQuery* q = &connection_->query;
    // The loop in select ran past the end, so Last makes the row with the null current again, and
    // IsNull tells it from empty text.
    q->Last();
    QVERIFY(q->Fields(0)->IsNull());
}

void TestDataSet::openingOpensConnection()
{
    QVERIFY(!connection_->database.Connected());
    TIBQuery* q = &connection_->query;
    // A query file as a program keeps one, named with a backslash.
    database_->writeFile("queries/books.sql", "SELECT book_id, title\nFROM books\nORDER BY book_id\n");
    q->SQL()->LoadFromFile("queries\\books.sql");
    q->Open();
    QVERIFY(connection_->database.Connected());
    QVERIFY(connection_->transaction.InTransaction());
    // The server reports the name in capitals, while FieldByName finds it in small letters too.
    QCOMPARE(q->Fields(0)->FieldName(), QString("BOOK_ID"));
    QCOMPARE(q->FieldByName("title")->AsString(), QString("A Pál utcai fiúk"));
}

void TestDataSet::closeTwiceDoesNothing()
{
    connection_->database.Close(); // never opened
    connection_->database.Open();
    connection_->database.Open();
    connection_->database.Close();
    connection_->database.Close();
    QVERIFY(!connection_->database.Connected());
}

void TestDataSet::nonSelectLeavesOpenWithoutFields()
{
    // Gives the query a result with fields first, so the test shows that a later statement without
    // a result leaves none of them behind.
    select("select * from books");
    TIBQuery* q = &connection_->query;
    q->Close();
    q->SQL()->Assign({"delete from loans where loan_id = :k"});
    q->ParamByName("k")->SetAsString("1");
    q->Open();
    QVERIFY(q->Active());
    QCOMPARE(q->FieldCount(), 0);
    QCOMPARE(q->RecordCount(), 0);
    QVERIFY(q->IsEmpty());
    // An open set without rows is at both ends at once, so a loop until Eof does not run even
    // once.
    QVERIFY(q->Eof() && q->Bof());
}

void TestDataSet::fetchesAsNeeded()
{
    // The numbers run from 0 to 2499, so in this order a row's number is also its RecNo. Crossing
    // rdb$fields with itself only supplies enough rows.
    database_->exec({"insert into numbers (n) select first 2500 row_number() over () - 1 from rdb$fields a, "
                     "rdb$fields b"});
    TIBQuery* q = &connection_->query;
    q->SQL()->Assign({"select n from numbers order by n"});
    q->Open();
    // Open fetches just the first row; the others wait until something needs them.
    QCOMPARE(q->RecordCount(), 1);
    QCOMPARE(q->BufferBytes() / q->BufferChunks, size_t(q->BufferBytes() / 1000));
    // RecNo counts from 0, so reaching row 1500 takes 1501 rows and no more are fetched. FetchAll
    // below then reads the rest without moving the current row.
    q->SetRecNo(1500);
    QCOMPARE(q->RecordCount(), 1501);
    QCOMPARE(q->Fields(0)->AsString(), QString("1500"));
    q->FetchAll();
    QCOMPARE(q->RecordCount(), 2500);
    QVERIFY(q->AllFetched());
    QCOMPARE(q->RecNo(), 1500);
}

// `count` rows 0, 1, ... of the numbers; with `failAt`, the server fails the fetch of the row
// whose number it is (its text does not fit the column it is cast to).
TIBQuery* TestDataSet::numbers(int count, const QString& failAt)
{
    database_->exec(
        {QString("insert into numbers select first %1 row_number() over () - 1, 'x' from rdb$fields a, "
                 "rdb$fields b")
             .arg(count)});
    if (!failAt.isEmpty())
        database_->exec({"update numbers set t = 'túl hosszú' where n = " + failAt});
    TIBQuery* q = &connection_->query;
    // The query is returned unopened, as Open fetches the first row and may itself be the call
    // that fails. A good 'x' comes back from the cast as "x" and two blanks.
    q->SQL()->Assign({"select n, cast(t as char(3)) from numbers order by n"});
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
    // 100 + 5000 lies past the end, so the move stops at 2499 and sets Eof. In the next row 2400 +
    // 99 = 2499 lands exactly on the last row, and Eof stays false.
    QTest::newRow("past the end") << 100 << 5000 << 2499 << true << false;
    QTest::newRow("onto the last row") << 2400 << 99 << 2499 << false << false;
    QTest::newRow("a page up") << 100 << -40 << 60 << false << false;
    // 10 - 5000 is below zero, so the move stops at row 0 and sets Bof.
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
// Shared by the test and its hook. At -1 the hook lets the work go on; otherwise it returns false,
// which gives up, once `done` reaches this number.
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
    // The work stops at the first call of the hook with 1000 or more done, so the bounds leave
    // room for rows fetched between two calls.
    QVERIFY2(q->RecordCount() >= 1000 && q->RecordCount() < 1100,
             qPrintable(QString::number(q->RecordCount())));
    QVERIFY(!q->AllFetched());
    QCOMPARE(q->RecNo(), 5);
    // The cursor goes on where it stopped.
    q->Last();
    // The full count and the matching number in row 1500 show that going on after the interruption
    // neither lost nor repeated rows.
    QCOMPARE(q->RecordCount(), 2500);
    QCOMPARE(q->Fields(0)->AsInteger(), 2499);
    QCOMPARE(q->CellText(1500, 0), QString("1500"));
}

void TestDataSet::fetchFailsAtFirstRow()
{
    // Row 0 is the one that fails, and Open fetches it, so the error comes out of Open. The data
    // set must then be closed and without fields, as if never opened.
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
    database_->exec({"update numbers set t = 'x'"});
    // Opened again without assigning the text, so the failed Open has kept the statement.
    q->Open();
    QCOMPARE(q->Fields(1)->AsString(), QString("x  "));
}

void TestDataSet::fetchFailsLater()
{
    TIBQuery* q = numbers(1500, "1200");
    q->Open();
    q->SetRecNo(3);
    // Rows 0 to 1199 arrive, which makes 1200, and the row numbered 1200 fails. The current row
    // stays at 3, because the move was never completed.
    QVERIFY_THROWS_EXCEPTION(EIBError, q->Last());
    // The result ends before the row that failed; nothing asks the server again.
    QCOMPARE(q->RecordCount(), 1200);
    // The failure counts as the end of the result. That is why the second Last throws nothing and
    // goes to row 1199, and FetchMore brings 0 rows.
    QVERIFY(q->AllFetched());
    QCOMPARE(q->RecNo(), 3);
    q->Last();
    QCOMPARE(q->RecNo(), 1199);
    QCOMPARE(q->FetchMore(10), 0);
    q->Close();
    // Opening again runs the statement afresh, so the same error is met once more, this time
    // through FetchAll.
    q->Open();
    QVERIFY_THROWS_EXCEPTION(EIBError, q->FetchAll());
    QCOMPARE(q->RecordCount(), 1200);
}

void TestDataSet::navigation()
{
    TIBQuery* q = &connection_->query;
    q->SQL()->Assign({"select shelf_id from shelves where shelf_id <= 3 order by 1"});
    q->Open();
    QVERIFY(!q->Eof());
    QCOMPARE(q->Fields(0)->AsInteger(), 1);
    // Prior on the first row sets Bof but keeps the row current; the two calls of Next below
    // therefore lead from 1 to 3.
    q->Prior();
    QVERIFY(q->Bof());
    q->Next();
    q->Next();
    QCOMPARE(q->Fields(0)->AsInteger(), 3);
    QVERIFY(!q->Eof());
    // Standing on the last row is not yet Eof; it takes one more Next to set it.
    q->Next();
    QVERIFY(q->Eof());
    QCOMPARE(q->Fields(0)->AsInteger(), 3); // the last row stays current
    q->First();
    QCOMPARE(q->Fields(0)->AsInteger(), 1);
    q->Last();
    QCOMPARE(q->RecNo(), 2);
    QCOMPARE(q->RecordCount(), 3);

    q->Close();
    q->SQL()->Assign({"select * from shelves where 1 = 0"});
    q->Open();
    QVERIFY(q->IsEmpty() && q->Eof() && q->Bof());
    // The columns are known even when no row came, and reading a field then gives empty text and
    // does not throw.
    QCOMPARE(q->FieldCount(), 2);
    QVERIFY(q->Fields(0)->AsString().isEmpty());
}

void TestDataSet::fieldByNameMissing()
{
    select("select shelf_id from shelves");
    try {
        connection_->query.FieldByName("label");
        QFAIL("found");
    } catch (const EDatabaseError& e) {
        // The message names the data set and repeats the field name as the caller wrote it.
        QCOMPARE(e.Message(), QString("Query1: Field 'label' not found"));
    }
}

void TestDataSet::closedDataSet() { QVERIFY_THROWS_EXCEPTION(EDatabaseError, connection_->query.First()); }

void TestDataSet::changesAreCommittedAtOnce()
{
    TIBQuery* q = &connection_->query;
    q->SQL()->Assign({"insert into shelves values (:a, :b)"});
    q->ParamByName("a")->SetAsString("50");
    q->ParamByName("b")->SetAsString("Útleírások");
    q->Open();
    // Another connection sees it while this one is still open.
    QCOMPARE(database_->scalar("select label from shelves where shelf_id = 50"), QString("Útleírások"));
}

void TestDataSet::openDataSetsSurviveWrites()
{
    TIBQuery books("books");
    connection_->Bind(books);
    books.SQL()->Assign({"select book_id from books order by book_id"});
    // Open and the two calls of Next fetch three rows only, so 17 of the 20 books are still to
    // come from the cursor while the inserts below are committed.
    books.Open();
    books.Next();
    books.Next();
    TIBQuery* q = &connection_->query;
    for (int i = 0; i < 3; ++i) {
        q->Close();
        q->SQL()->Assign({"insert into shelves values (:a, 'x')"});
        q->ParamByName("a")->SetAsString(QString::number(60 + i));
        q->Open();
        QVERIFY(books.Active());
        // The current row is still book 3 after each insert, so a commit neither closes nor moves
        // a data set that is open beside it.
        QCOMPARE(books.Fields(0)->AsString(), QString("3"));
    }
    books.Last(); // the cursor still fetches after the commits
    QCOMPARE(books.RecordCount(), 20);
}

void TestDataSet::exitCommits()
{
    select("select * from books");
    // Closing the database also closes the query open on it and ends its transaction, with no call
    // to either.
    connection_->database.Close();
    QVERIFY(!connection_->query.Active());
    QVERIFY(!connection_->transaction.InTransaction());
    connection_.reset(); // destroying the connection with nothing open is quiet
    connection_ = std::make_unique<TestConnection>(database_->databaseName(), database_->password());
    QCOMPARE(select("select count(*) from books"), QStringList{"20"});
}

void TestDataSet::killedWriterLosesNothing()
{
    QProcess writer;
    // The writer is this same program; main sees the option and runs writeAndWait in place of the
    // tests.
    writer.setProgram(QCoreApplication::applicationFilePath());
    writer.setArguments({"--write-and-wait", database_->databasePath()});
    // The child's errors appear in the test's own output, while its standard output stays on the
    // pipe that is read below.
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start();
    QVERIFY(writer.waitForStarted());
    QVERIFY(writer.waitForReadyRead(30000));
    // This line is sent after the tenth insert has returned. Killing the writer any sooner could
    // leave fewer rows for a reason that has nothing to do with durability.
    QCOMPARE(writer.readLine().trimmed(), QByteArray("written"));
    ::kill(pid_t(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished());
    // The writer's shelves are numbered 100 to 109, while those of init end at 7, so the condition
    // counts the writer's rows alone.
    QCOMPARE(database_->scalar("select count(*) from shelves where shelf_id >= 100"), QString("10"));
}

namespace {
// Filled by the caption hook of executeApart, which clears it before each run so that no caption
// of an earlier row is compared.
QString apartCaption;
bool giveUpApart = false;
} // namespace

void TestDataSet::executeApart_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("othersWriting"); // another connection in the middle of a write to BOOKS
    QTest::addColumn<bool>("giveUp");
    QTest::addColumn<int>("outcome"); // -1 done, -2 given up, else the refusal's kind
    const QString index = "create index ix_books_title on books (title)";
    QTest::newRow("done, committed") << index << false << false << -1;
    QTest::newRow("refused") << "create index ix_books_title on books (nothing)" << false << false
                             << int(EIBError::Kind::Other);
    QTest::newRow("a table in use: refused at once") << index << true << false << int(EIBError::Kind::InUse);
    // The loop is long enough to be still running when the hook gives up. It makes no index, so
    // the count at the end of the test must be 0.
    QTest::newRow("given up: cancelled at the server")
        << "execute block as declare i integer = 0; begin while (i < 500000000) do i = i + 1; end" << false
        << true << -2;
}

// Statements run on a connection and a thread of their own while the caller waits as for long
// work, told what the work is; giving up cancels them at the server.
void TestDataSet::executeApart()
{
    QFETCH(QString, sql);
    QFETCH(bool, othersWriting);
    QFETCH(bool, giveUp);
    QFETCH(int, outcome);
    // Holds the other connection's unfinished update for as long as it has a value; it stays empty
    // in the rows that need no second writer.
    std::optional<HeldChange> writer;
    if (othersWriting)
        writer.emplace(database_->databaseName(), database_->password(),
                       "update books set published = published + 1 where book_id = 1");
    apartCaption.clear();
    giveUpApart = giveUp;
    rtl::SetLongWorkHooks({[](const QString& caption) { apartCaption = caption; },
                           [](long long) { return !giveUpApart; }, nullptr});
    // Stays -1 when nothing is thrown, which the data rows use for "done".
    int got = -1;
    try {
        connection_->database.ExecuteApart({sql}, "Munka… %1 mp");
    } catch (const rtl::EAbort&) {
        got = -2;
    } catch (const EIBError& e) {
        got = int(e.Refusal());
    }
    // Cleared before the comparisons, because a failing QCOMPARE returns at once and would leave
    // these hooks in place for the tests that follow.
    rtl::SetLongWorkHooks({});
    QCOMPARE(got, outcome);
    // The caption arrives with its %1 still in it; filling in the seconds is left to the hook.
    QCOMPARE(apartCaption, QString("Munka… %1 mp"));
    writer.reset();
    // The index must exist only after the run that was done; a refused or cancelled statement
    // leaves nothing in the catalogue.
    QCOMPARE(select("select count(*) from rdb$indices where rdb$index_name = 'IX_BOOKS_TITLE'"),
             QStringList{outcome == -1 ? "1" : "0"});
}

// The port a name reaches a server on is the one whose socket is cut when an attach waits too long;
// a local file has none, and is not watched.
void TestDataSet::serverPortOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::newRow("file here") << "database.gdb" << 0;
    QTest::newRow("file with a path") << "/srv/quendra/database.gdb" << 0;
    // A host without a port means the server's standard port, 3050. The service name gds_db two
    // rows below stands for the same number.
    QTest::newRow("host") << "server:/srv/quendra/database.gdb" << 3050;
    QTest::newRow("host and port") << "192.168.1.10/3051:/srv/db.gdb" << 3051;
    QTest::newRow("host and service") << "server/gds_db:/srv/db.gdb" << 3050;
    // The brackets keep the colons of the address apart from the one that ends the host part.
    QTest::newRow("IPv6 and port") << "[::1]/3053:/srv/db.gdb" << 3053;
    QTest::newRow("URL") << "inet://server/srv/db.gdb" << 3050;
    QTest::newRow("URL with port") << "inet://server:3052/srv/db.gdb" << 3052;
    QTest::newRow("IPv4 URL") << "inet4://127.0.0.1:3055//srv/db.gdb" << 3055;
    QTest::newRow("IPv6 URL") << "inet6://[::1]:3054/srv/db.gdb" << 3054;
}

void TestDataSet::serverPortOfName()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    QCOMPARE(ServerPort(name), port);
}

// The writer: ten inserts through one query, then wait to be killed.
static int writeAndWait(const char* path)
{
    TestConnection connection(QString::fromLocal8Bit(path));
    TIBQuery& q = connection.query;
    for (int i = 0; i < 10; ++i) {
        // The data set is open after each insert, even without a result, so it is closed before
        // the next statement is assigned.
        q.Close();
        q.SQL()->Assign({"insert into shelves values (:a, :b)"});
        q.ParamByName("a")->SetAsString(QString::number(100 + i));
        q.ParamByName("b")->SetAsString("polc");
        q.Open();
    }
    std::printf("written\n");
    // Standard output is a pipe here and so is buffered; without the flush the line would not
    // leave the process and the waiting test would time out.
    std::fflush(stdout);
    // pause returns after a handled signal, hence the loop. The function never returns, so no
    // destructor closes the connection, and the rows last only if each insert was already
    // committed.
    for (;;)
        ::pause();
}

int main(int argc, char** argv)
{
    // Decided before the test run starts, as Qt Test would refuse the unknown option.
    if (argc == 3 && std::strcmp(argv[1], "--write-and-wait") == 0)
        return writeAndWait(argv[2]);
    QCoreApplication app(argc, argv);
    TestDataSet t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dataset.moc"
