// A query file's statement re-ordered by a result column: the text for every shape a shop's file
// may have, and what the server then returns for nulls, CHAR columns, dates and ties.

#include "TestTables.h"
#include "db/SortedStatement.h"

#include <QtTest>

using namespace db;

class TestSortedStatement : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void rows_data();
    void rows();
};

void TestSortedStatement::text_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("sorted");
    const QStringList b{"B", "B", "T.B"};
    const QStringList a{"A", "A", "T.A"};
    auto add = [](const char* name, const QString& statement, int position, bool descending,
                  const QStringList& names, const QString& sorted) {
        QTest::newRow(name) << statement << position << descending << names << sorted;
    };
    add("no ORDER BY", "SELECT a, b FROM t", 2, false, b, "SELECT a, b FROM t ORDER BY 2");
    add("descending", "SELECT a, b FROM t", 2, true, b, "SELECT a, b FROM t ORDER BY 2 DESC");
    add("';' at the end", "SELECT a, b FROM t;", 2, false, b, "SELECT a, b FROM t ORDER BY 2;");
    add("';' after a line end", "SELECT a, b FROM t\r\n;\r\n", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2\r\n;\r\n");
    add("own order breaks ties", "SELECT a, b FROM t ORDER BY a", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a");
    add("own order and ';'", "SELECT a, b FROM t ORDER BY a;", 2, true, b,
        "SELECT a, b FROM t ORDER BY 2 DESC, a;");
    add("lower case", "select a, b from t order by a desc", 2, false, b,
        "select a, b from t ORDER BY 2, a desc");
    add("the column itself is dropped", "SELECT a, b FROM t ORDER BY a", 1, false, a,
        "SELECT a, b FROM t ORDER BY 1");
    add("... with its direction", "SELECT a, b FROM t ORDER BY b DESC NULLS LAST, a", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a");
    add("... by position", "SELECT a, b FROM t ORDER BY 2 DESC, 1", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, 1");
    add("... qualified", "SELECT t.a, u.a FROM t, u ORDER BY u.a, t.a", 1, true, a,
        "SELECT t.a, u.a FROM t, u ORDER BY 1 DESC, u.a");
    add("several items", "SELECT a, b, c FROM t ORDER BY c DESC, a", 2, false, b,
        "SELECT a, b, c FROM t ORDER BY 2, c DESC, a");
    add("commas inside an item", "SELECT a, b FROM t ORDER BY COALESCE(a, b), a", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, COALESCE(a, b), a");
    add("CR LF lines", "SELECT a, b\r\nFROM t\r\nORDER BY a\r\n", 2, false, b,
        "SELECT a, b\r\nFROM t\r\nORDER BY 2, a\r\n");
    add("LF and CR lines", "SELECT a, b\nFROM t\rORDER BY a\n", 2, false, b,
        "SELECT a, b\nFROM t\rORDER BY 2, a\n");
    add("items on lines of their own", "SELECT a, b, c FROM t\r\nORDER BY\r\n  c,\r\n  a\r\n", 2, false, b,
        "SELECT a, b, c FROM t\r\nORDER BY 2,\r\n  c,\r\n  a\r\n");
    add("comments that say ORDER BY", "SELECT a, b -- ORDER BY x\r\nFROM t /* ORDER BY y */\r\n", 2, false, b,
        "SELECT a, b -- ORDER BY x\r\nFROM t ORDER BY 2 /* ORDER BY y */\r\n");
    add("line comment after the order", "SELECT a, b FROM t\r\nORDER BY a -- by a\r\n;\r\n", 2, false, b,
        "SELECT a, b FROM t\r\nORDER BY 2, a -- by a\r\n;\r\n");
    add("line comment on the last line", "SELECT a, b FROM t -- all", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2 -- all");
    add("comment inside the items", "SELECT a, b, c FROM t ORDER BY c -- first\r\n, a", 2, false, b,
        "SELECT a, b, c FROM t ORDER BY 2, c -- first\r\n, a");
    add("comment between ORDER and BY", "SELECT a, b FROM t ORDER /* x */ BY a", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a");
    add("literals that say ORDER BY", "SELECT a, b FROM t WHERE c = \"x ORDER BY a\" OR c = 'it''s ORDER BY'",
        2, false, b, "SELECT a, b FROM t WHERE c = \"x ORDER BY a\" OR c = 'it''s ORDER BY' ORDER BY 2");
    add("a date-time literal", "SELECT a, b FROM t WHERE d <= \"2026.12.15 13:05:09\"\r\norder by a;\r\n", 2,
        false, b, "SELECT a, b FROM t WHERE d <= \"2026.12.15 13:05:09\"\r\nORDER BY 2, a;\r\n");
    add("ORDER BY in a subquery", "SELECT a, (SELECT FIRST 1 x FROM u ORDER BY x) AS b FROM t", 2, false, b,
        "SELECT a, (SELECT FIRST 1 x FROM u ORDER BY x) AS b FROM t ORDER BY 2");
    add("ORDER BY in a common table",
        "WITH w AS (SELECT a, b FROM t ORDER BY a) SELECT a, b FROM w ORDER BY a", 2, false, b,
        "WITH w AS (SELECT a, b FROM t ORDER BY a) SELECT a, b FROM w ORDER BY 2, a");
    add("a union", "SELECT a, b FROM t UNION SELECT a, b FROM u ORDER BY 1", 2, false, b,
        "SELECT a, b FROM t UNION SELECT a, b FROM u ORDER BY 2, 1");
    add("ROWS after the order", "SELECT a, b FROM t ORDER BY a ROWS 10", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a ROWS 10");
    add("ROWS after the dropped order", "SELECT a, b FROM t ORDER BY b ROWS 10", 2, true, b,
        "SELECT a, b FROM t ORDER BY 2 DESC ROWS 10");
    add("ROWS and no order", "SELECT a, b FROM t ROWS 10", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2 ROWS 10");
    add("OFFSET and FETCH", "SELECT a, b FROM t OFFSET 5 ROWS FETCH NEXT 3 ROWS ONLY", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2 OFFSET 5 ROWS FETCH NEXT 3 ROWS ONLY");
    add("FOR UPDATE WITH LOCK", "SELECT a, b FROM t ORDER BY a FOR UPDATE WITH LOCK", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a FOR UPDATE WITH LOCK");
}

void TestSortedStatement::text()
{
    QFETCH(QString, statement);
    QFETCH(int, position);
    QFETCH(bool, descending);
    QFETCH(QStringList, names);
    QFETCH(QString, sorted);
    QCOMPARE(SortedStatement(statement, {position, descending, names, {}}), sorted);
}

// The table holds ties, nulls, a CHAR column and date-times whose text sorts otherwise than their
// value ("2026.12.9 9:00:00" after "2026.12.10 10:00:00" as text).
void TestSortedStatement::rows_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("keys"); // the first column of the rows, in order
    auto add = [](const char* name, const QString& statement, int column, bool descending,
                  const QStringList& keys) {
        QTest::newRow(name) << statement << column << descending << keys;
    };
    const QString file = "SELECT k, c, d, v, n FROM rendez\r\nORDER BY k DESC;\r\n";
    add("CHAR: blanks do not count", file, 1, false, {"4", "2", "5", "3", "1"});
    add("CHAR descending", file, 1, true, {"3", "1", "5", "4", "2"});
    add("dates by value", file, 2, false, {"3", "4", "5", "1", "2"});
    add("dates descending", file, 2, true, {"2", "1", "5", "4", "3"});
    add("nulls first ascending, ties by the file", file, 3, false, {"4", "2", "5", "3", "1"});
    add("nulls last descending, ties by the file", file, 3, true, {"3", "1", "5", "4", "2"});
    add("numbers by value", file, 4, false, {"3", "1", "4", "5", "2"});
    add("the key: the file's order reversed", file, 0, false, {"1", "2", "3", "4", "5"});
    add("the key descending: the file's order", file, 0, true, {"5", "4", "3", "2", "1"});
    add("no order in the file", "SELECT k, v FROM rendez", 0, true, {"5", "4", "3", "2", "1"});
    add("comments and literals",
        "SELECT k, v -- ORDER BY k\r\nFROM rendez WHERE c <> \"x ORDER BY\" /* ; */\r\n", 0, true,
        {"5", "4", "3", "2", "1"});
}

void TestSortedStatement::rows()
{
    QFETCH(QString, statement);
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, keys);
    TestTables tables;
    tables.exec({"create table rendez (k integer, c char(4), d date, v varchar(10), n numeric(9,2))"});
    tables.exec({"insert into rendez values (1, 'b', '2026-12-10 10:00:00', 'x', 12.5)",
                 "insert into rendez values (2, 'a ', '2026-12-10 10:00:01', null, 100)",
                 "insert into rendez values (3, 'b ', '2026-12-09 09:00:00', 'x', 2)",
                 "insert into rendez values (4, 'a', '2026-12-09 23:59:59', null, 20)",
                 "insert into rendez values (5, 'ab', '2026-12-10 00:00:00', 'w', 99.99)"});
    const QStringList names{QString("KCDVN").mid(column, 1)};
    QStringList got;
    for (const QString& row : tables.rows(SortedStatement(statement, {column + 1, descending, names, {}})))
        got << row.section('|', 0, 0);
    QCOMPARE(got, keys);
}

QTEST_MAIN(TestSortedStatement)
#include "tst_sortedstatement.moc"
