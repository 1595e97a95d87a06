// A query file's statement re-ordered by a result column: the text for every shape a shop's file
// may have, and what the server then returns for nulls, CHAR columns, dates and ties; for every
// shape of statement, the same rows as the statement's own; Firebird's literals, in the sort and
// among the parameters; the results that cannot be sorted, and why.

#include "TestTables.h"
#include "db/SortedStatement.h"
#include "rtl/StringList.h"

#include <QtTest>

using namespace db;

// Two ways of checking meet here: the text tests compare SortedStatement's output character by
// character, while the others run statements on a Firebird database and compare the rows. The
// expected text takes one of two shapes. A statement that lists all its rows gets the column's
// position put at the front of its own ORDER BY; one that picks some of its rows is wrapped whole
// as a derived table and sorted outside. CheckSortable comes in because the wrapped shape needs a
// distinct name for each column. Each test makes its own tables, so the order of the tests does
// not matter.
class TestSortedStatement : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the one of the same name ending in _data and runs it once for
    // every row added there, so the QFETCH names and types must match the addColumn calls.
    void text_data();
    void text();
    void pickedText_data();
    void pickedText();
    void rows_data();
    void rows();
    void sameRows_data();
    void sameRows();
    void literals_data();
    void literals();
    void sortable_data();
    void sortable();
};

void TestSortedStatement::text_data()
{
    QTest::addColumn<QString>("statement");
    // Counted from 1, as ORDER BY counts result columns.
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("sorted");
    // The ways an ORDER BY item may refer to the sorted column. They are upper case while the
    // statements mostly write a and b in lower case, so an item is matched whatever its case.
    const QStringList b{"B", "B", "T.B"};
    const QStringList a{"A", "A", "T.A"};
    auto add = [](const char* name, const QString& statement, int position, bool descending,
                  const QStringList& names, const QString& sorted) {
        QTest::newRow(name) << statement << position << descending << names << sorted;
    };
    add("no ORDER BY", "SELECT a, b FROM t", 2, false, b, "SELECT a, b FROM t ORDER BY 2");
    add("descending", "SELECT a, b FROM t", 2, true, b, "SELECT a, b FROM t ORDER BY 2 DESC");
    // The clause goes in before the ';', which would otherwise end the statement ahead of its
    // order.
    add("';' at the end", "SELECT a, b FROM t;", 2, false, b, "SELECT a, b FROM t ORDER BY 2;");
    // The insertion point is right after the last word of the statement, not after the white
    // space: the line end and the ';' stay behind the new clause untouched.
    add("';' after a line end", "SELECT a, b FROM t\r\n;\r\n", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2\r\n;\r\n");
    // The file's order is kept as the second key, so rows equal in b still come by a.
    add("own order breaks ties", "SELECT a, b FROM t ORDER BY a", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a");
    add("own order and ';'", "SELECT a, b FROM t ORDER BY a;", 2, true, b,
        "SELECT a, b FROM t ORDER BY 2 DESC, a;");
    // Only the keywords ORDER BY are written anew, in capitals; the items keep the file's
    // spelling.
    add("lower case", "select a, b from t order by a desc", 2, false, b,
        "select a, b from t ORDER BY 2, a desc");
    // Once the rows are sorted by column 1, a second key on the same column could decide nothing,
    // so the item goes and no comma is left behind.
    add("the column itself is dropped", "SELECT a, b FROM t ORDER BY a", 1, false, a,
        "SELECT a, b FROM t ORDER BY 1");
    // The whole item goes, DESC NULLS LAST included: the user's direction replaces the file's.
    add("... with its direction", "SELECT a, b FROM t ORDER BY b DESC NULLS LAST, a", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a");
    // An item that is a bare number is compared with the position, so 2 DESC is the sorted column
    // and 1 stays.
    add("... by position", "SELECT a, b FROM t ORDER BY 2 DESC, 1", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, 1");
    // A qualified item has to match the qualified name: t.a is column 1 and goes, while u.a is
    // another table's column and stays as the tie-breaker.
    add("... qualified", "SELECT t.a, u.a FROM t, u ORDER BY u.a, t.a", 1, true, a,
        "SELECT t.a, u.a FROM t, u ORDER BY 1 DESC, u.a");
    add("several items", "SELECT a, b, c FROM t ORDER BY c DESC, a", 2, false, b,
        "SELECT a, b, c FROM t ORDER BY 2, c DESC, a");
    // Items are split only at commas outside parentheses. COALESCE(a, b) is one item, and naming b
    // inside it does not make it the sorted column.
    add("commas inside an item", "SELECT a, b FROM t ORDER BY COALESCE(a, b), a", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, COALESCE(a, b), a");
    add("CR LF lines", "SELECT a, b\r\nFROM t\r\nORDER BY a\r\n", 2, false, b,
        "SELECT a, b\r\nFROM t\r\nORDER BY 2, a\r\n");
    add("LF and CR lines", "SELECT a, b\nFROM t\rORDER BY a\n", 2, false, b,
        "SELECT a, b\nFROM t\rORDER BY 2, a\n");
    // The new key and its comma join the ORDER BY line, and the items keep their line ends and
    // indentation.
    add("items on lines of their own", "SELECT a, b, c FROM t\r\nORDER BY\r\n  c,\r\n  a\r\n", 2, false, b,
        "SELECT a, b, c FROM t\r\nORDER BY 2,\r\n  c,\r\n  a\r\n");
    // The ORDER BY in either comment is passed over, and the clause is put after t, ahead of the
    // closing comment.
    add("comments that say ORDER BY", "SELECT a, b -- ORDER BY x\r\nFROM t /* ORDER BY y */\r\n", 2, false, b,
        "SELECT a, b -- ORDER BY x\r\nFROM t ORDER BY 2 /* ORDER BY y */\r\n");
    add("line comment after the order", "SELECT a, b FROM t\r\nORDER BY a -- by a\r\n;\r\n", 2, false, b,
        "SELECT a, b FROM t\r\nORDER BY 2, a -- by a\r\n;\r\n");
    // Added at the very end, the clause would become part of the line comment and the server would
    // not see it.
    add("line comment on the last line", "SELECT a, b FROM t -- all", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2 -- all");
    // The comment and the line end before the comma belong to the text between the items and are
    // kept; without that line end the comment would swallow ", a".
    add("comment inside the items", "SELECT a, b, c FROM t ORDER BY c -- first\r\n, a", 2, false, b,
        "SELECT a, b, c FROM t ORDER BY 2, c -- first\r\n, a");
    // A comment may part the two keywords. Both are replaced together, so a comment between them
    // is lost.
    add("comment between ORDER and BY", "SELECT a, b FROM t ORDER /* x */ BY a", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a");
    // Double quotes delimit text here just as single ones do, and a doubled quote does not end the
    // literal.
    add("literals that say ORDER BY", "SELECT a, b FROM t WHERE c = \"x ORDER BY a\" OR c = 'it''s ORDER BY'",
        2, false, b, "SELECT a, b FROM t WHERE c = \"x ORDER BY a\" OR c = 'it''s ORDER BY' ORDER BY 2");
    add("a date-time literal", "SELECT a, b FROM t WHERE d <= \"2026.12.15 13:05:09\"\r\norder by a;\r\n", 2,
        false, b, "SELECT a, b FROM t WHERE d <= \"2026.12.15 13:05:09\"\r\nORDER BY 2, a;\r\n");
    // Only an ORDER BY outside all parentheses is the statement's own. The subquery's one decides
    // which x is taken and must stay as it is.
    add("ORDER BY in a subquery", "SELECT a, (SELECT FIRST 1 x FROM u ORDER BY x) AS b FROM t", 2, false, b,
        "SELECT a, (SELECT FIRST 1 x FROM u ORDER BY x) AS b FROM t ORDER BY 2");
    add("ORDER BY in a common table",
        "WITH w AS (SELECT a, b FROM t ORDER BY a) SELECT a, b FROM w ORDER BY a", 2, false, b,
        "WITH w AS (SELECT a, b FROM t ORDER BY a) SELECT a, b FROM w ORDER BY 2, a");
    // The clause after the last member orders the whole union, so the position goes there and not
    // into a member.
    add("a union", "SELECT a, b FROM t UNION SELECT a, b FROM u ORDER BY 1", 2, false, b,
        "SELECT a, b FROM t UNION SELECT a, b FROM u ORDER BY 2, 1");
    // The items end where FOR UPDATE begins; the locking clause has to stay behind the order.
    add("FOR UPDATE WITH LOCK", "SELECT a, b FROM t ORDER BY a FOR UPDATE WITH LOCK", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a FOR UPDATE WITH LOCK");
    // Only a clause at the statement's own level picks rows.
    add("a column called first", "SELECT first, b FROM t", 2, false, b, "SELECT first, b FROM t ORDER BY 2");
    // FIRST after NULLS is part of an item and picks no rows, so the statement is not wrapped.
    add("NULLS FIRST", "SELECT a, b FROM t ORDER BY a NULLS FIRST", 2, false, b,
        "SELECT a, b FROM t ORDER BY 2, a NULLS FIRST");
    // The inner ROWS limits the subquery alone. The outer statement lists all the rows it is
    // given, and a sort in place cannot change which five they are.
    add("ROWS of a subquery", "SELECT a, b FROM (SELECT a, b FROM t ORDER BY a ROWS 5) ORDER BY a", 2, false,
        b, "SELECT a, b FROM (SELECT a, b FROM t ORDER BY a ROWS 5) ORDER BY 2, a");
    add("FIRST of a common table's own", "WITH w AS (SELECT FIRST 2 a, b FROM t) SELECT a, b FROM w", 2,
        false, b, "WITH w AS (SELECT FIRST 2 a, b FROM t) SELECT a, b FROM w ORDER BY 2");
    add("ROWS in comments and literals", "SELECT a, b FROM t /* ROWS 5 */ WHERE b <> 'ROWS 5' -- FIRST 5", 2,
        false, b, "SELECT a, b FROM t /* ROWS 5 */ WHERE b <> 'ROWS 5' ORDER BY 2 -- FIRST 5");
    // Firebird's other quoting: nothing inside counts, a quote included.
    add("q'{…}' with a quote", "SELECT a, q'{it's ORDER BY a}' AS b FROM t", 2, false, b,
        "SELECT a, q'{it's ORDER BY a}' AS b FROM t ORDER BY 2");
    // Each bracket closes with its partner followed by a quote. In Q'<;'>' the text is ;' and a
    // scan that stopped at the first quote would go wrong over the rest of the statement.
    add("q'(…)', q'[…]', Q'<…>'", "SELECT a, b FROM t WHERE b <> q'(')' AND b <> q'[ROWS 1]' OR b = Q'<;'>'",
        2, false, b, "SELECT a, b FROM t WHERE b <> q'(')' AND b <> q'[ROWS 1]' OR b = Q'<;'>' ORDER BY 2");
    // Any other character closes with itself. In the second literal the delimiter is a quote, so
    // it ends at the two quotes together and its text is 'ROWS 1. The blank at the end stays after
    // the clause.
    add("q'!…!' and a quote its own delimiter",
        "SELECT a, b FROM t WHERE b <> q'!ORDER BY'!' OR b <> q'''ROWS 1'' ", 2, false, b,
        "SELECT a, b FROM t WHERE b <> q'!ORDER BY'!' OR b <> q'''ROWS 1'' ORDER BY 2 ");
    // A } that is not followed by a quote is plain text, so the literal reads a}b and the ORDER BY
    // after it is found.
    add("q'{…}' closes at the first }'", "SELECT a, b FROM t WHERE b = q'{a}b}' ORDER BY a", 2, false, b,
        "SELECT a, b FROM t WHERE b = q'{a}b}' ORDER BY 2, a");
    // The q belongs to the name seq, so 'x' is an ordinary literal. Read as q'x…, with x as the
    // delimiter, it would run on over the ORDER BY looking for its end.
    add("a name ending in q before a literal", "SELECT a, b FROM t WHERE seq'x' ORDER BY a", 2, false, b,
        "SELECT a, b FROM t WHERE seq'x' ORDER BY 2, a");
    add("x'…'", "SELECT a, b FROM t WHERE c = x'4F52' ORDER BY a", 2, false, b,
        "SELECT a, b FROM t WHERE c = x'4F52' ORDER BY 2, a");
}

// No result columns are passed: a statement sorted in place keeps its own items as written and has
// no need to turn them into positions.
void TestSortedStatement::text()
{
    QFETCH(QString, statement);
    QFETCH(int, position);
    QFETCH(bool, descending);
    QFETCH(QStringList, names);
    QFETCH(QString, sorted);
    QCOMPARE(SortedStatement(statement, {position, descending, names}), sorted);
}

// A statement that picks some of its rows, sorted by its second column around them; its own order
// breaks ties by the positions of the result's columns it names, else by the rows' numbers.
void TestSortedStatement::pickedText_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("result"); // each column's names, joined by '|'; none when unknown
    QTest::addColumn<QString>("sorted");
    const QStringList abc{"A|A|T.A", "B|B|T.B", "C|C|T.C"};
    const auto add = [](const char* name, const QString& statement, bool descending,
                        const QStringList& result, const QString& sorted) {
        QTest::newRow(name) << statement << descending << result << sorted;
    };
    // The expected text of a wrapped statement: the inner statement unchanged, the sort by column
    // 2, then whatever has to stay outside. The order argument carries the direction and the
    // tie-breakers, with their commas.
    const auto wrapped = [](const QString& inner, const QString& order, const QString& after = {}) {
        return QString("SELECT * FROM (%1) ORDER BY 2%2%3").arg(inner, order, after);
    };
    // Used when the own order cannot be told by positions: the rows are numbered as the inner
    // statement hands them over.
    const QString numbered = ", ROW_NUMBER() OVER ()";
    // Putting 2 ahead of a inside the statement would pick another ten rows. Outside, the item a
    // becomes 1, its position in the result.
    add("ROWS", "SELECT a, b FROM t ORDER BY a ROWS 10", false, abc,
        wrapped("SELECT a, b FROM t ORDER BY a ROWS 10", ", 1"));
    // With no list of result columns, a cannot be turned into a position, so the row numbers stand
    // in for it.
    add("ROWS, the result unknown", "SELECT a, b FROM t ORDER BY a ROWS 10", false, {},
        wrapped("SELECT a, b FROM t ORDER BY a ROWS 10", numbered));
    // The only item is the sorted column itself, known from the sort's own names. Nothing is left
    // to break ties, so not even row numbers are added, although the result is unknown.
    add("ROWS by the column itself", "SELECT a, b FROM t ORDER BY b ROWS 10", true, {},
        wrapped("SELECT a, b FROM t ORDER BY b ROWS 10", " DESC"));
    add("ROWS and no order", "SELECT a, b FROM t ROWS 10", false, abc,
        wrapped("SELECT a, b FROM t ROWS 10", ""));
    // Each item is handled by itself: t.c becomes 3 and keeps its DESC NULLS FIRST, 2 is the
    // sorted column and goes, and a becomes 1.
    add("ROWS m TO n, directions and nulls",
        "SELECT a, b, c FROM t ORDER BY t.c DESC NULLS FIRST, 2, a ROWS 3 TO 5", false, abc,
        wrapped("SELECT a, b, c FROM t ORDER BY t.c DESC NULLS FIRST, 2, a ROWS 3 TO 5",
                ", 3 DESC NULLS FIRST, 1"));
    // UPPER(c) is no column of the result, and one such item is enough: the row numbers replace
    // the whole order, a included, although a alone could have become 1.
    add("an order by what the result does not hold", "SELECT FIRST 3 a, b FROM t ORDER BY a, UPPER(c)", false,
        abc, wrapped("SELECT FIRST 3 a, b FROM t ORDER BY a, UPPER(c)", numbered));
    add("OFFSET and FETCH", "SELECT a, b FROM t OFFSET 5 ROWS FETCH NEXT 3 ROWS ONLY", false, abc,
        wrapped("SELECT a, b FROM t OFFSET 5 ROWS FETCH NEXT 3 ROWS ONLY", ""));
    add("FETCH alone", "select a, b from t order by a fetch first row only", false, abc,
        wrapped("select a, b from t order by a fetch first row only", ", 1"));
    add("FIRST", "SELECT FIRST 5 a, b FROM t ORDER BY a DESC", false, abc,
        wrapped("SELECT FIRST 5 a, b FROM t ORDER BY a DESC", ", 1 DESC"));
    add("SKIP of an expression", "select skip (2 * 3) a, b from t", false, abc,
        wrapped("select skip (2 * 3) a, b from t", ""));
    // The FIRST stands outside parentheses, though not in the first SELECT. Wrapping the whole
    // union keeps the member's pick as it was.
    add("FIRST in a member of a union", "SELECT a, b FROM t UNION SELECT FIRST 1 a, b FROM u ORDER BY 1",
        false, abc, wrapped("SELECT a, b FROM t UNION SELECT FIRST 1 a, b FROM u ORDER BY 1", ", 1"));
    // The WITH part goes inside the parentheses together with its SELECT.
    add("FIRST of a common table", "WITH w AS (SELECT a, b FROM t) SELECT FIRST 2 a, b FROM w", false, abc,
        wrapped("WITH w AS (SELECT a, b FROM t) SELECT FIRST 2 a, b FROM w", ""));
    // Comments before and after the statement stay outside the derived table. Were "-- by a" taken
    // inside, it would swallow the closing parenthesis.
    add("';', comments and line ends around it",
        "-- the first ten\r\nSELECT FIRST 10 a, b\r\nFROM t\r\nORDER BY a -- by a\r\n;\r\n", true, abc,
        "-- the first ten\r\n" +
            wrapped("SELECT FIRST 10 a, b\r\nFROM t\r\nORDER BY a", " DESC, 1", " -- by a\r\n;\r\n"));
    // FOR UPDATE is moved out of the derived table to follow the outer order.
    add("FOR UPDATE follows", "SELECT a, b FROM t ORDER BY a ROWS 2\r\nFOR UPDATE OF b", false, abc,
        wrapped("SELECT a, b FROM t ORDER BY a ROWS 2", ", 1", "\r\nFOR UPDATE OF b"));
}

void TestSortedStatement::pickedText()
{
    QFETCH(QString, statement);
    QFETCH(bool, descending);
    QFETCH(QStringList, result);
    QFETCH(QString, sorted);
    std::vector<SortColumn> columns;
    // The position is taken from the size before the push, so the first column gets 1. An empty
    // result leaves the vector empty, which stands for unknown columns.
    for (const QString& names : result)
        columns.push_back({int(columns.size()) + 1, false, names.split('|')});
    QCOMPARE(SortedStatement(statement, {2, descending, {"B", "B", "T.B"}}, columns), sorted);
}

// The table holds ties, nulls, a CHAR column and date-times whose text sorts otherwise than their
// value ("2026.12.9 9:00:00" after "2026.12.10 10:00:00" as text).
void TestSortedStatement::rows_data()
{
    QTest::addColumn<QString>("statement");
    // Counted from 0 in k, c, d, v, n; rows() adds 1 for the sort.
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("keys"); // the first column of the rows, in order
    auto add = [](const char* name, const QString& statement, int column, bool descending,
                  const QStringList& keys) {
        QTest::newRow(name) << statement << column << descending << keys;
    };
    // The file's own descending order tells kept ties from lost ones, since the rows are inserted
    // with k ascending.
    const QString file = "SELECT k, c, d, v, n FROM rendez\r\nORDER BY k DESC;\r\n";
    // CHAR comparison ignores trailing blanks, so 'a' and 'a ' tie (4, 2), then comes 'ab' (5),
    // then 'b' and 'b ' tie (3, 1). Within a tie the file's k DESC decides.
    add("CHAR: blanks do not count", file, 1, false, {"4", "2", "5", "3", "1"});
    // DESC applies to the sorted column alone: the groups turn round, but 3 still precedes 1 and 4
    // precedes 2.
    add("CHAR descending", file, 1, true, {"3", "1", "5", "4", "2"});
    add("dates by value", file, 2, false, {"3", "4", "5", "1", "2"});
    add("dates descending", file, 2, true, {"2", "1", "5", "4", "3"});
    // The nulls of 4 and 2 come first, then w, then the two x. Firebird puts nulls first ascending
    // and last descending, and the sort adds no NULLS clause to change that.
    add("nulls first ascending, ties by the file", file, 3, false, {"4", "2", "5", "3", "1"});
    add("nulls last descending, ties by the file", file, 3, true, {"3", "1", "5", "4", "2"});
    // The values run 2, 12.5, 20, 99.99, 100; as text, 100 would come before 12.5.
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
    // Picks the column's one-letter name, so column 0 gives K. That lets the file's ORDER BY k be
    // recognised and dropped when k itself is sorted.
    const QStringList names{QString("KCDVN").mid(column, 1)};
    QStringList got;
    for (const QString& row : tables.rows(SortedStatement(statement, {column + 1, descending, names})))
        got << row.section('|', 0, 0);
    QCOMPARE(got, keys);
}

// SOR: keys 1 to 30; G 0 to 3 with ties, null where the key divides by 7; T one of three letters;
// D one of five days.
static void addSor(const TestTables& tables)
{
    tables.exec({"create table sor (k integer, g integer, t varchar(10), d date)"});
    QStringList inserts;
    // For example, k = 7 gives (7, null, 'c', '2026-12-3 10:00:00'). G is null for 7, 14, 21 and
    // 28. Only k is unique, so an order has to end in k to be total over plain rows.
    for (int k = 1; k <= 30; ++k)
        inserts << QString("insert into sor values (%1, %2, '%3', '2026-12-%4 10:00:00')")
                       .arg(k)
                       .arg(k % 7 == 0 ? QString("null") : QString::number(k % 4))
                       .arg(QString("bca").at(k % 3))
                       .arg(1 + k % 5);
    tables.exec(inserts);
}

// Whether field text `a` comes before `b` in the server's ascending order: null (empty) first,
// whole numbers by value, other texts (letters, dates written alike) as text.
static bool before(const QString& a, const QString& b)
{
    // Two nulls are equal, so neither comes before the other; this is a strict comparison.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && !b.isEmpty();
    // Both texts must be whole numbers for a comparison by value, which puts 9 before 10. If
    // either is not, both are compared as text.
    bool numbers = false;
    const qlonglong x = a.toLongLong(&numbers);
    if (numbers) {
        const qlonglong y = b.toLongLong(&numbers);
        if (numbers)
            return x < y;
    }
    return a < b;
}

void TestSortedStatement::sameRows_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("ordered"); // its own order is total: rows that tie keep it
    auto add = [](const char* name, const QString& statement, bool ordered) {
        QTest::newRow(name) << statement << ordered;
    };
    add("own order", "SELECT k, g, t, d FROM sor ORDER BY k", true);
    // Without an order of its own the server may return ties in any sequence, so only the set of
    // rows and the column's order are checked.
    add("no order", "SELECT k, g, t FROM sor", false);
    add("FIRST", "SELECT FIRST 10 k, g, t, d FROM sor ORDER BY k DESC", true);
    add("SKIP", "SELECT SKIP 20 k, g, t FROM sor ORDER BY k", true);
    add("FIRST and SKIP", "SELECT FIRST 5 SKIP 3 k, g, t FROM sor ORDER BY t, k", true);
    add("FIRST, an order by an expression", "SELECT FIRST 12 k, g, t FROM sor ORDER BY UPPER(t) DESC, sor.k",
        true);
    // The items use an alias (h, n) or a table's name (sor.t), so the names read from the opened
    // query have to cover both.
    add("FIRST, an order by aliases and tables",
        "SELECT FIRST 12 k AS n, g AS h, t FROM sor ORDER BY sor.t, h, n", true);
    add("FIRST of an expression", "select first (2 + 3) k, g from sor order by k desc", true);
    // The statement runs again for each sort, and the test relies on the server picking the same
    // seven rows each time.
    add("FIRST and no order", "SELECT FIRST 7 k, g, t FROM sor", false);
    add("ROWS", "SELECT k, g, t, d FROM sor ORDER BY k DESC ROWS 5", true);
    add("ROWS m TO n", "SELECT k, g, t FROM sor ORDER BY k ROWS 4 TO 9", true);
    add("ROWS by the column sorted", "SELECT k, g, t FROM sor ORDER BY g, k ROWS 12", true);
    add("OFFSET and FETCH", "SELECT k, g, t FROM sor ORDER BY k OFFSET 5 ROWS FETCH NEXT 7 ROWS ONLY", true);
    add("OFFSET alone", "SELECT k, g, t FROM sor ORDER BY k OFFSET 25 ROWS", true);
    add("FETCH alone", "SELECT k, g, t FROM sor ORDER BY k DESC FETCH FIRST 3 ROWS ONLY", true);
    // The ten rows are the four null ones and the six where g is 3. Sorted by k, the remaining
    // item still has to carry its DESC NULLS FIRST.
    add("NULLS FIRST and ROWS", "SELECT k, g FROM sor ORDER BY g DESC NULLS FIRST, k ROWS 10", true);
    add("a union", "SELECT k, g FROM sor WHERE k < 5 UNION SELECT k, g FROM sor WHERE k > 25 ORDER BY 1",
        true);
    add("a union, ROWS",
        "SELECT k, g FROM sor WHERE k < 10 UNION SELECT k, g FROM sor WHERE k > 20 ORDER BY 1 DESC ROWS 6",
        true);
    add("a union, FIRST in a member",
        "SELECT FIRST 3 k, g FROM sor UNION ALL SELECT k, g FROM sor WHERE k > 25", false);
    add("DISTINCT", "SELECT DISTINCT g, t FROM sor ORDER BY 1, 2", true);
    add("DISTINCT, FIRST", "SELECT FIRST 4 DISTINCT g, t FROM sor ORDER BY 2 DESC, 1", true);
    add("GROUP BY", "SELECT g, COUNT(*) AS n, MAX(k) AS top FROM sor GROUP BY g ORDER BY 1", true);
    // Groups 1 and 2 hold seven keys each and are the two rows picked, so a sort by n is one tie
    // and must keep g's order.
    add("GROUP BY, ROWS", "SELECT g, COUNT(*) AS n FROM sor GROUP BY g ORDER BY 2 DESC, 1 ROWS 2", true);
    add("a common table",
        "WITH w AS (SELECT k, g FROM sor WHERE g IS NOT NULL) SELECT k, g FROM w ORDER BY k", true);
    add("a common table, FIRST",
        "WITH w AS (SELECT k, g, t FROM sor WHERE g > 0) SELECT FIRST 6 k, g, t FROM w ORDER BY k DESC",
        true);
    add("a common table's own ROWS",
        "WITH w AS (SELECT k, g FROM sor ORDER BY k DESC ROWS 8) SELECT k, g FROM w ORDER BY k", true);
    add("a subquery's own ORDER BY and ROWS",
        "SELECT k, g FROM (SELECT k, g FROM sor ORDER BY k DESC ROWS 7) ORDER BY k", true);
    // last_t is the same in every row, so sorting by it must leave the statement's order entirely
    // as it was.
    add("a scalar subquery's FIRST",
        "SELECT k, (SELECT FIRST 1 s.t FROM sor s ORDER BY s.k DESC) AS last_t, g FROM sor ORDER BY k", true);
    add("IN a subquery's FIRST",
        "SELECT k, g FROM sor WHERE k IN (SELECT FIRST 5 k FROM sor ORDER BY k DESC) ORDER BY k", true);
    add("';' at the end", "SELECT k, g, t FROM sor\r\nORDER BY k DESC\r\nROWS 5;\r\n", true);
    // The text ends inside a line comment with no line end, so the closing parenthesis has to go
    // before the comment.
    add("comments that say ORDER BY and ROWS",
        "SELECT FIRST 5 k, g -- ORDER BY g ROWS 1\r\nFROM sor /* ORDER BY t; ROWS 2 */\r\nORDER BY k DESC -- "
        "five",
        true);
    // The constant columns tie in all rows, and a colon inside a literal must not be taken for a
    // parameter, which would be left without a value.
    add("literals that say ORDER BY, ROWS and a colon",
        "SELECT FIRST 8 k, g, 'x :y ORDER BY' AS l, q'{it's ROWS 2}' AS m, \"a:b\" AS n\r\n"
        "FROM sor WHERE t <> q'<ORDER BY :t>' ORDER BY k DESC",
        true);
    add("a date-time literal, FOR UPDATE",
        "SELECT k, d FROM sor WHERE d <= \"2026.12.04 10:00:00\" ORDER BY d DESC, k ROWS 9 FOR UPDATE", true);
}

// Sorted by any of its columns either way, a statement lists the rows it lists unsorted, in the
// column's order; rows that tie keep the statement's own order.
void TestSortedStatement::sameRows()
{
    QFETCH(QString, statement);
    QFETCH(bool, ordered);
    TestTables tables;
    addSor(tables);
    TestConnection c(tables.databaseName(), tables.password());
    const QStringList unsorted = c.rows(statement);
    // With fewer than two rows the comparison of neighbours below would check nothing.
    QVERIFY(unsorted.size() > 1);
    // Sorted copies compare the rows as a set that still counts duplicates: a row lost, added or
    // repeated shows up.
    QStringList unsortedSet = unsorted;
    unsortedSet.sort();
    // Read while the query still holds the unsorted statement's result, since c.rows() in the loop
    // replaces it.
    const std::vector<SortColumn> columns = SortColumnsOf(c.query);
    for (SortColumn sort : columns)
        for (bool descending : {false, true}) {
            sort.descending = descending;
            // Positions count from 1, the fields of a row's text from 0.
            const int column = sort.position - 1;
            const QString sql = SortedStatement(statement, sort, columns);
            const QStringList sorted = c.rows(sql);
            QStringList sortedSet = sorted;
            sortedSet.sort();
            QVERIFY2(sortedSet == unsortedSet, qPrintable(sql));
            // Comparing neighbours is enough: if each pair is in order, the whole list is.
            for (qsizetype i = 1; i < sorted.size(); ++i) {
                const QString a = sorted[i - 1].section('|', column, column);
                const QString b = sorted[i].section('|', column, column);
                // For a tie, the earlier row must also stand earlier in the unsorted list. indexOf
                // finds the first equal row, so this works only because the statements marked as
                // ordered return no row twice.
                if (a == b)
                    QVERIFY2(!ordered || unsorted.indexOf(sorted[i - 1]) < unsorted.indexOf(sorted[i]),
                             qPrintable(sql));
                else
                    QVERIFY2(descending ? before(b, a) : before(a, b), qPrintable(sql));
            }
        }
}

void TestSortedStatement::literals_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("value"); // as the server reads it
    QTest::newRow("'…' with a quote doubled") << "'it''s :x ORDER BY'"
                                              << "it's :x ORDER BY";
    // The server reads double-quoted text as a string here, not as a name.
    QTest::newRow("\"…\" with a quote doubled") << "\"a \"\" :x ROWS 1\""
                                                << "a \" :x ROWS 1";
    QTest::newRow("q'{…}' with a quote") << "q'{it's :x ORDER BY}'"
                                         << "it's :x ORDER BY";
    // The first ) is followed by a blank and so is text; only )' closes.
    QTest::newRow("q'(…)' with ) and a quote") << "q'(a) :x ')'"
                                               << "a) :x '";
    QTest::newRow("q'[…]' with a comment") << "q'[ROWS 1 -- :x]'"
                                           << "ROWS 1 -- :x";
    QTest::newRow("Q'<…>' with a comment") << "Q'</* :x */>'"
                                           << "/* :x */";
    QTest::newRow("q'!…!'") << "q'!a'b :x!'"
                            << "a'b :x";
    // Only an opening bracket has a partner. A } used as the delimiter closes with another }, and
    // the { inside is text.
    QTest::newRow("q'}…}': a closing character as its own delimiter") << "q'}:x {'}'"
                                                                      << ":x {'";
    QTest::newRow("q'''…'': a quote as its own delimiter") << "q'':x''"
                                                           << ":x";
    QTest::newRow("q'{…}' closes at the first }'") << "q'{a}:x}'"
                                                   << "a}:x";
    // The character set's name comes before the q, so the q still starts a literal of its own
    // kind.
    QTest::newRow("with a character set") << "_UTF8 q'{:x ;}'"
                                          << ":x ;";
    QTest::newRow("x'…'") << "x'3A78'"
                          << ":x";
}

// Each literal, in a statement that picks some rows and has a parameter of its own, sorted: the
// server reads the literal as written, the sort is outside it, and its :x is no parameter.
void TestSortedStatement::literals()
{
    QFETCH(QString, literal);
    QFETCH(QString, value);
    TestTables tables;
    tables.exec({"create table rendez (k integer)", "insert into rendez values (1)",
                 "insert into rendez values (2)", "insert into rendez values (3)",
                 "insert into rendez values (4)"});
    // The comment holds :y, the literal usually holds :x, and :lowest is the one true parameter,
    // so a count other than 1 means that text was scanned wrongly.
    const QString statement =
        QString("SELECT FIRST 3 k, %1 AS v -- :y\r\nFROM rendez WHERE k >= :lowest ORDER BY k").arg(literal);
    TestConnection c(tables.databaseName(), tables.password());
    for (bool sorted : {false, true}) {
        // The order matters: the query is closed before its SQL changes, and the parameter gets
        // its value after the new text is in and before the query opens.
        c.query.Close();
        c.query.SQL()->Assign(
            rtl::SplitLines(sorted ? SortedStatement(statement, {1, true, {"K"}}) : statement));
        QCOMPARE(c.query.Params()->Count(), 1);
        c.query.ParamByName("lowest")->SetAsString("2");
        c.query.Open();
        QStringList rows;
        for (; !c.query.Eof(); c.query.Next())
            rows << c.query.Fields(0)->AsString() + '|' + c.query.Fields(1)->AsString();
        // Keys 2, 3 and 4 satisfy :lowest = 2, and FIRST 3 takes them all; sorted by k descending
        // they come back reversed. The literal's value is appended to each key.
        const QStringList expected = sorted ? QStringList{"4|", "3|", "2|"} : QStringList{"2|", "3|", "4|"};
        QCOMPARE(rows, QStringList({expected[0] + value, expected[1] + value, expected[2] + value}));
    }
}

void TestSortedStatement::sortable_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("why"); // after the first sentence; empty when it can be sorted
    // The message as the user sees it, filled in by each row with the column's position.
    const QString unnamed = "A(z) %1. oszlopnak nincs neve: a lekérdezésfájlban adjon neki egyet (… AS név).";
    // Takes the two positions, then the name they share.
    const QString twice =
        "A(z) %1. és a(z) %2. oszlop neve egyaránt %3: a lekérdezésfájlban adjon az egyiknek más "
        "nevet (… AS név).";
    QTest::newRow("columns, FIRST") << "SELECT FIRST 3 k, v FROM rendez"
                                    << "";
    QTest::newRow("an expression named, ROWS") << "SELECT k, k * 2 AS twice FROM rendez ROWS 3"
                                               << "";
    QTest::newRow("a common table's expression")
        << "WITH w AS (SELECT k, v || 'x' AS vx FROM rendez) SELECT FIRST 3 k, vx FROM w"
        << "";
    // A union's columns take their names from its first member, so the unnamed expression in the
    // second does no harm.
    QTest::newRow("a union named by its first member")
        << "SELECT k, v FROM rendez UNION SELECT k, v || '' FROM rendez ROWS 3"
        << "";
    // This statement lists all its rows and is sorted in place by position, so no column needs a
    // name.
    QTest::newRow("an unnamed expression, no limit") << "SELECT k, k * 2 FROM rendez"
                                                     << "";
    QTest::newRow("an unnamed expression") << "SELECT FIRST 3 k, k * 2 FROM rendez" << unnamed.arg(2);
    QTest::newRow("a negation") << "SELECT k, -k FROM rendez ROWS 2" << unnamed.arg(2);
    QTest::newRow("a constant") << "SELECT FIRST 2 'x', k FROM rendez" << unnamed.arg(1);
    QTest::newRow("a union unnamed by its first member")
        << "SELECT k, v || '' FROM rendez UNION SELECT k, v FROM rendez ROWS 3" << unnamed.arg(2);
    // Positions 1 and 3 clash although v stands between them: the whole list is compared, not just
    // neighbours.
    QTest::newRow("one column twice") << "SELECT FIRST 2 k, v, k FROM rendez" << twice.arg(1).arg(3).arg("K");
    // The table qualifiers are not part of a result column's name, so r.k and s.k are both K.
    QTest::newRow("two tables' columns")
        << "SELECT r.k, s.k FROM rendez r, rendez s OFFSET 1 ROWS" << twice.arg(1).arg(2).arg("K");
    QTest::newRow("one alias twice") << "SELECT SKIP 1 k AS a, v AS a FROM rendez"
                                     << twice.arg(1).arg(2).arg("A");
    // A marker and not a message: sortable() looks for it and expects another sentence. The block
    // returns rows and can be opened, so the refusal rests on its not being a SELECT.
    QTest::newRow("a selectable block") << "EXECUTE BLOCK RETURNS (n INTEGER) AS BEGIN n = 1; SUSPEND; END"
                                        << "not a SELECT";
}

// What cannot be sorted is said before anything changes; what the server would take as a derived
// table is sorted, and what it would refuse is refused here, in words for the user.
void TestSortedStatement::sortable()
{
    QFETCH(QString, statement);
    QFETCH(QString, why);
    TestTables tables;
    tables.exec({"create table rendez (k integer, v varchar(10))", "insert into rendez values (1, 'a')",
                 "insert into rendez values (2, 'b')", "insert into rendez values (3, 'c')"});
    TestConnection c(tables.databaseName(), tables.password());
    // Opens the statement first, because CheckSortable reads the result's columns from the query.
    c.rows(statement);
    // Stays empty when CheckSortable does not throw, which stands for a sortable list.
    QString refused;
    try {
        CheckSortable(statement, c.query);
    } catch (const EDatabaseError& e) {
        refused = e.Message();
    }
    const QString cannot = "A lista nem rendezhető oszlop szerint: ";
    if (why == "not a SELECT") {
        QCOMPARE(refused, cannot + "az utasítása nem SELECT.");
        return;
    }
    QCOMPARE(refused, why.isEmpty() ? QString()
                                    : cannot +
                                          "az utasítása a sorok egy részét adja (FIRST, SKIP, ROWS, OFFSET "
                                          "vagy FETCH), és így minden oszlopának saját név kell. " +
                                          why);
    // Built even for the refused statements, to see what the server makes of the text that the
    // check would have held back.
    const QString sorted = SortedStatement(statement, {1, true, {}});
    QString serverSays;
    try {
        tables.rows(sorted);
    } catch (const EIBError& e) {
        serverSays = e.Message();
    }
    // The check and the server must agree both ways: a refusal here needs a server error, and a
    // statement let through must run.
    QVERIFY2(why.isEmpty() == serverSays.isEmpty(), qPrintable(sorted + '\n' + serverSays));
}

// Supplies main() for the test program. The .moc include below is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestSortedStatement)
#include "tst_sortedstatement.moc"
