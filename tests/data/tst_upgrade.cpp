// Bringing a database of an earlier version up to date: on a database made with the schema as the
// first versions had it (old-schema.sql), the missing indexes and the collation are added once,
// nothing else in the schema or the data changes, and the result holds what a new database holds;
// the same through `quendra-createdb --upgrade`, run twice.

#include "DatabaseSetup.h"
#include "SchemaUpgrade.h"
#include "TestShop.h"
#include "db/IBQuery.h"

#include <QProcess>
#include <QtTest>

namespace {

// The schema as the catalogue describes it: tables and their columns with their types, the
// constraints, the indexes with their columns and direction, and the collations of our own.
QStringList schemaOf(const TestDatabase& db)
{
    QStringList schema;
    schema << db.rows(
        "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) || ' ' || "
        "rf.rdb$field_position || ' ' || f.rdb$field_type || ' ' || coalesce(f.rdb$field_length, 0) "
        "|| ' ' || coalesce(f.rdb$character_set_id, -1) || ' ' || coalesce(rf.rdb$null_flag, 0) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
        "where r.rdb$system_flag = 0 order by 1");
    schema << db.rows("select trim(rdb$constraint_name) || ' ' || trim(rdb$constraint_type) || ' ' || "
                      "trim(rdb$relation_name) || ' ' || trim(coalesce(rdb$index_name, '')) "
                      "from rdb$relation_constraints where rdb$constraint_name not starting with 'INTEG_' "
                      "order by 1");
    schema << db.rows(
        "select trim(i.rdb$index_name) || ' ' || trim(i.rdb$relation_name) || ' ' || "
        "coalesce(i.rdb$unique_flag, 0) || ' ' || coalesce(i.rdb$index_type, 0) || ' ' || "
        "coalesce(i.rdb$index_inactive, 0) || ' (' || "
        "(select cast(list(trim(s.rdb$field_name), ', ') as varchar(200)) from (select "
        "rdb$field_name from rdb$index_segments where rdb$index_name = i.rdb$index_name order by "
        "rdb$field_position) s) || ')' from rdb$indices i where coalesce(i.rdb$system_flag, 0) = 0 "
        "order by 1");
    schema << db.rows("select trim(rdb$collation_name) || ' ' || rdb$character_set_id || ' ' || "
                      "trim(coalesce(rdb$base_collation_name, '')) || ' ' || "
                      "coalesce(cast(rdb$specific_attributes as varchar(200)), '') from rdb$collations "
                      "where coalesce(rdb$system_flag, 0) = 0 order by 1");
    return schema;
}

QStringList names(const QList<SchemaStep>& steps)
{
    QStringList n;
    for (const SchemaStep& s : steps)
        n << s.name;
    return n;
}

// quendra-createdb with `args`: its exit code, then what it printed.
std::pair<int, QString> createdb(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QUENDRA_CREATEDB), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// What the first versions' schema lacks.
const QStringList kAdded{"IX_KOLCSONZES_KIND_DESC", "IX_KOLCSONZES_VISSZAHOZVA_KIND", "HUNGARIAN"};

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseHoldsEveryStep();
    void upgradeAddsWhatIsMissingOnce();
    void commandLine();
};

void TestUpgrade::newDatabaseHoldsEveryStep()
{
    QCOMPARE(names(SchemaSteps()), QStringList{"IX_KOLCSONZES_KDLEJAR"} + kAdded);
    TestShop current(TestShop::Demo);
    QCOMPARE(MissingStepsIn(current), QStringList());
    TestShop old(TestShop::Demo, true, TestShop::Old);
    QCOMPARE(MissingStepsIn(old), kAdded);
}

void TestUpgrade::upgradeAddsWhatIsMissingOnce()
{
    QStringList newSchema;
    {
        TestShop current(TestShop::Demo);
        newSchema = schemaOf(current);
    }
    TestShop old(TestShop::Demo, true, TestShop::Old);
    const QStringList schemaBefore = schemaOf(old), dataBefore = ShopRows(old);
    QVERIFY(dataBefore.size() > 40);
    {
        TestConnection c(old.databaseName(), old.password());
        const SchemaUpgrade upgrade = UpgradeSchema(c.database, c.query, ReadSchemaState(c.query).missing);
        QCOMPARE(upgrade.outcome, SchemaUpgrade::Done);
        QCOMPARE(upgrade.added, kAdded);
        QCOMPARE(names(ReadSchemaState(c.query).missing), QStringList());
    }
    const QStringList schemaAfter = schemaOf(old);
    QCOMPARE(schemaAfter, newSchema);
    // What was there before is there still, as it was; only the steps' objects are new.
    QStringList added;
    for (const QString& line : schemaAfter)
        if (!schemaBefore.contains(line))
            added << line.section(' ', 0, 0);
    QCOMPARE(added, kAdded);
    for (const QString& line : schemaBefore)
        QVERIFY2(schemaAfter.contains(line), qPrintable(line));
    QCOMPARE(ShopRows(old), dataBefore);
}

void TestUpgrade::commandLine()
{
    TestShop old(TestShop::Demo, true, TestShop::Old);
    const QStringList dataBefore = ShopRows(old);
    const auto [code, said] = createdb({"--upgrade", old.databasePath()});
    QCOMPARE(code, 0);
    for (const QString& step : kAdded)
        QVERIFY2(said.contains("added " + step), qPrintable(said));
    const QStringList upgraded = schemaOf(old);

    // Run twice: nothing to do, nothing changed.
    const auto [again, saidAgain] = createdb({"--upgrade", old.databasePath()});
    QCOMPARE(again, 0);
    QVERIFY2(saidAgain.contains("up to date; nothing done"), qPrintable(saidAgain));
    QCOMPARE(schemaOf(old), upgraded);
    QCOMPARE(ShopRows(old), dataBefore);

    QCOMPARE(createdb({"--upgrade"}).first, 2);
    QCOMPARE(createdb({"--upgrade", "--demo", old.databasePath()}).first, 2);
    const auto [missing, saidMissing] = createdb({"--upgrade", old.path("nincs.gdb")});
    QCOMPARE(missing, 1);
    QVERIFY(!QFile::exists(old.path("nincs.gdb")));
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
