// Making a Quendra database: the script splitter and the schema on a real embedded database.

#include "DatabaseSetup.h"
#include "TestShop.h"
#include "rtl/Exception.h"

#include <QtTest>

// Checks how a database is made from two sides: the splitter gets script texts and its list of
// statements is compared, while the other tests query a real database file made through TestShop.
// Each row of the data function is one run of splitSqlScript. schemaAndDemo and
// existingFileRefused each build their own TestShop, so no change made in one can reach the other.
class TestSetup : public QObject {
    Q_OBJECT
private slots:
    void splitSqlScript_data();
    void splitSqlScript();
    void schemaAndDemo();
    void existingFileRefused();
};

void TestSetup::splitSqlScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("two statements") << "create table a (x int);\ncreate table b (y int);"
                                    << QStringList{"create table a (x int)", "create table b (y int)"};
    QTest::newRow("last without semicolon")
        << "select 1 from rdb$database;\n  select 2 from rdb$database  \n"
        << QStringList{"select 1 from rdb$database", "select 2 from rdb$database"};
    QTest::newRow("semicolon in single quotes")
        << "insert into t values ('a;b'); x" << QStringList{"insert into t values ('a;b')", "x"};
    QTest::newRow("dialect 1 double-quoted literal")
        << "select * from k where d <= \"2026.12.15 13:05;09\";"
        << QStringList{"select * from k where d <= \"2026.12.15 13:05;09\""};
    // The doubled quote does not end the literal, so the ';' after "it''s" is still text; the
    // first split comes after the ')', which leaves "y" as the second statement.
    QTest::newRow("doubled quote inside literal") << "insert into t values ('it''s; fine'); y"
                                                  << QStringList{"insert into t values ('it''s; fine')", "y"};
    QTest::newRow("comment markers inside literal")
        << "select '-- x; /*' from rdb$database" << QStringList{"select '-- x; /*' from rdb$database"};
    QTest::newRow("line comments") << "-- drop; everything\ncreate table a (x int); -- a note; really\n"
                                   << QStringList{"create table a (x int)"};
    QTest::newRow("block comment") << "/* a; b */ select 1 from rdb$database;"
                                   << QStringList{"select 1 from rdb$database"};
    // Pieces with nothing left once comments and blanks are gone must be dropped; an empty string
    // in the list would be run as a statement.
    QTest::newRow("only comments and blanks") << "-- nothing\n  ;\n ; /* x; */ \n" << QStringList{};
    QTest::newRow("CR LF lines") << "create table a (\r\n  x int);\r\nb"
                                 << QStringList{"create table a (\r\n  x int)", "b"};
}

void TestSetup::splitSqlScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(SplitSqlScript(script), statements);
}

void TestSetup::schemaAndDemo()
{
    TestShop shop; // made by CreateQuendraDatabase with the demo data
    // The filter leaves out the server's own tables. Views are listed in rdb$relations too, so
    // adding a table or a view to the schema changes this count.
    QCOMPARE(shop.rows("select count(*) from rdb$relations where rdb$system_flag = 0"), QStringList{"5"});
    // Dialect 1 is what makes double-quoted text a string literal, the form the splitter is tested
    // with above.
    QCOMPARE(shop.rows("select mon$sql_dialect from mon$database"), QStringList{"1"});
    QCOMPARE(shop.rows("select trim(rdb$character_set_name) from rdb$database"), QStringList{"UTF8"});
    // Demo rentals of every kind: returned, out and overdue, out and not yet due.
    QVERIFY(shop.scalar("select count(*) from kolcsonzes where visszahozva is not null").toInt() > 0);
    QVERIFY(
        shop.scalar("select count(*) from kolcsonzes where visszahozva is null and kdlejar < 'now'").toInt() >
        0);
    QVERIFY(
        shop.scalar("select count(*) from kolcsonzes where visszahozva is null and kdlejar > 'now'").toInt() >
        0);
    QCOMPARE(shop.scalar("select fcim from filmek where find = 20"), QString("Hahó, Öcsi!"));
    // The references of a rental are enforced.
    QVERIFY_THROWS_EXCEPTION(rtl::Exception,
                             shop.exec({"insert into kolcsonzes values (99, 1, 999, 1, null, null, null)"}));
}

void TestSetup::existingFileRefused()
{
    TestShop shop;
    // The shop's file exists by now, so creation has to throw. The 20 films counted afterwards
    // show that the refusal left its content alone.
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, CreateQuendraDatabase(shop.databasePath(), false));
    QCOMPARE(shop.scalar("select count(*) from filmek"), QString("20"));
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
