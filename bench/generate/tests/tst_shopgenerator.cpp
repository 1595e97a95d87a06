/*
 * Generates small shops with generateShop and examines them with SQL through BareConnection.
 * initTestCase builds one shared shop that the reading tests query, while tests needing other
 * arguments create their own files in the same temporary directory. Repeatability is judged by a
 * fingerprint of the contents, and the refusal tests check both the exception and what is left on
 * disk. Several queries compare dates with the server's current moment, so they suit a freshly
 * generated shop.
 */
#include "BareConnection.h"
#include "ShopGenerator.h"
#include "db/engine/Firebird.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

std::string pathIn(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdString(); }

// Differs when the films' titles or the rentals' customer, film and price category differ.
// Dialect 1 multiplies integers in 32 bits, hence the doubles (exact at these sizes).
std::int64_t fingerprint(const std::string& db)
{
    // Each row is weighted by its number, so two swapped titles or rentals change the sum, which a
    // plain total would miss. For 3000 rentals the numbers add up to 4,501,500; times about 25
    // million for customer 25 that is some 1.1e14, well below the 2^53 up to which doubles hold
    // integers exactly. Dates and returns are not included, which everyReturnRecorded depends on.
    auto c = BareConnection::attach(db);
    return c.number("select sum(cast(find as double precision) * mod(hash(fcim), 1000003)) from filmek") *
               31 +
           c.number("select sum(cast(kind as double precision) * (tind * 1000003.0 + find * 1009 + pind)) "
                    "from kolcsonzes");
}

} // namespace

class TestShopGenerator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void databaseFormat();
    void rowCounts_data();
    void rowCounts();
    void rentalTimeline();
    void returnedShare();
    void hungarianTextKeepsItsCharacters();
    void plausibleValues();
    void sameSeedSameShop();
    void everyReturnRecorded();
    void refusals_data();
    void refusals();

private:
    QTemporaryDir dir_;
    // The shared shop's path. Tests must not change this database, because others count its rows
    // or compare its fingerprint.
    std::string shop_;
};

void TestShopGenerator::initTestCase()
{
    QVERIFY(dir_.isValid());
    db::ChooseLockDirectory();
    shop_ = pathIn(dir_, "shop.fdb");
    // rowCounts_data, rentalTimeline, returnedShare and everyReturnRecorded repeat these numbers,
    // so change them together. The last argument is left out, which gives the default share of
    // returned rentals.
    generateShop(shop_, 40, 25, 3000, 7);
}

void TestShopGenerator::databaseFormat()
{
    auto c = BareConnection::attach(shop_);
    QCOMPARE(c.number("select mon$sql_dialect from mon$database"), 1);
    QCOMPARE(c.number("select mon$page_size from mon$database"), 8192);
    QCOMPARE(c.number("select mon$forced_writes from mon$database"), 1);
    QCOMPARE(c.text("select trim(rdb$character_set_name) from rdb$database"), QString("UTF8"));
    // Requires the index to exist and to be active: a null flag counts as active, and a
    // deactivated index would make the count 0.
    QCOMPARE(c.number("select count(*) from rdb$indices where rdb$index_name = 'IX_KOLCSONZES_KDLEJAR' "
                      "and coalesce(rdb$index_inactive, 0) = 0"),
             1);
}

void TestShopGenerator::rowCounts_data()
{
    // The column names must match those in rowCounts' QFETCH. The 10 and 5 do not depend on
    // generateShop's arguments here; the other counts repeat those of initTestCase.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::newRow("categories") << "FKATEGORIA" << 10;
    QTest::newRow("price categories") << "PENZUGY" << 5;
    QTest::newRow("films") << "FILMEK" << 40;
    QTest::newRow("customers") << "TAGOK" << 25;
    QTest::newRow("rentals") << "KOLCSONZES" << 3000;
}

void TestShopGenerator::rowCounts()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    auto c = BareConnection::attach(shop_);
    QCOMPARE(c.number("select count(*) from " + table.toStdString()), rows);
}

void TestShopGenerator::rentalTimeline()
{
    auto c = BareConnection::attach(shop_);
    // The next query pairs rental n with n + 1, and a gap in the numbers would silently drop a
    // pair. The first and last number, with the row count, guard against that.
    QCOMPARE(c.number("select min(kind) from kolcsonzes"), 1);
    QCOMPARE(c.number("select max(kind) from kolcsonzes"), 3000);
    // Later rentals never start earlier.
    QCOMPARE(c.number("select count(*) from kolcsonzes a join kolcsonzes b on b.kind = a.kind + 1 "
                      "where b.kdatum < a.kdatum"),
             0);
    // The due time is the start plus the price category's hours (dialect 1 subtracts in days).
    QCOMPARE(c.number("select count(*) from kolcsonzes k join penzugy p on p.pind = k.pind "
                      "where abs((k.kdlejar - k.kdatum) * 24 - p.arlejar) > 0.001"),
             0);
    // In dialect 1 'now' cast to date includes the time of day, so a start later today is caught
    // too. The lower limit is 5 * 365 + 1 = 1826 days back.
    QCOMPARE(c.number("select count(*) from kolcsonzes where kdatum > cast('now' as date) "
                      "or kdatum < cast('now' as date) - 5 * 365 - 1"),
             0);
    // A rental still out has a null return time; its comparisons are then unknown and it is not
    // counted.
    QCOMPARE(c.number("select count(*) from kolcsonzes where visszahozva < kdatum "
                      "or visszahozva > cast('now' as date)"),
             0);
}

void TestShopGenerator::returnedShare()
{
    auto c = BareConnection::attach(shop_);
    const auto returned = c.number("select count(*) from kolcsonzes where visszahozva is not null");
    // For 3000 rentals the limits are 2760 and 2940, around the 2850 that 95% would give. The
    // share need not be exact.
    QVERIFY2(returned > 3000 * 0.92 && returned < 3000 * 0.98, QByteArray::number(qlonglong(returned)));
    QVERIFY(c.number("select count(*) from kolcsonzes where visszahozva is null "
                     "and kdlejar < cast('now' as date)") > 0);
}

void TestShopGenerator::hungarianTextKeepsItsCharacters()
{
    auto c = BareConnection::attach(shop_);
    QCOMPARE(c.text("select fkleir from fkategoria where fkatind = 2"), QString("Vígjáték"));
    // In UTF-8 this word takes 11 bytes, so a length of 8 shows that the engine stores it as
    // characters and not as bytes of another character set.
    QCOMPARE(c.number("select char_length(fkleir) from fkategoria where fkatind = 2"), 8);
    QCOMPARE(c.number("select count(*) from fkategoria where fkleir = 'Animációs'"), 1);
}

void TestShopGenerator::plausibleValues()
{
    auto c = BareConnection::attach(shop_);
    QCOMPARE(c.number("select count(*) from filmek where fev < 1950 or fev > 2026 or fcim = ''"), 0);
    // The pattern asks for a space, then a comma and a space, another space and a dot, in that
    // order.
    QCOMPARE(
        c.number("select count(*) from tagok where tregeve < tszuleve + 16 or tlakcim not like '% %, % %.%'"),
        0);
    // rowCounts expects five price categories, so four distinct durations mean that two categories
    // share one.
    QCOMPARE(c.number("select count(distinct arlejar) from penzugy"), 4);
}

void TestShopGenerator::sameSeedSameShop()
{
    const auto a = pathIn(dir_, "a.fdb"), b = pathIn(dir_, "b.fdb"), other = pathIn(dir_, "other.fdb");
    generateShop(a, 20, 10, 200, 3);
    generateShop(b, 20, 10, 200, 3);
    // The third shop differs in its seed alone. Without it, a generator that ignored the seed
    // would pass.
    generateShop(other, 20, 10, 200, 4);
    QCOMPARE(fingerprint(a), fingerprint(b));
    QVERIFY(fingerprint(a) != fingerprint(other));
}

// A shop whose staff record every return: all rentals back but the newest, which are out (the
// older of them overdue); customers, films and dates as in the same seed's default shop.
void TestShopGenerator::everyReturnRecorded()
{
    const auto shop = pathIn(dir_, "returned.fdb");
    // Same arguments as the shared shop plus 157 rentals out, so equal fingerprints show that the
    // extra argument leaves films, customers and price categories alone.
    generateShop(shop, 40, 25, 3000, 7, 157);
    QCOMPARE(fingerprint(shop), fingerprint(shop_));
    auto c = BareConnection::attach(shop);
    QCOMPARE(c.number("select count(*) from kolcsonzes where visszahozva is null"), 157);
    // 3000 - 157 + 1 = 2844. With exactly 157 rentals out and none numbered below 2844, those out
    // are the newest, 2844 to 3000.
    QCOMPARE(c.number("select min(kind) from kolcsonzes where visszahozva is null"), 3000 - 157 + 1);
    QVERIFY(
        c.number(
            "select count(*) from kolcsonzes where visszahozva is null and kdlejar < cast('now' as date)") >
        0);
    QCOMPARE(c.number("select count(*) from kolcsonzes where visszahozva < kdatum "
                      "or visszahozva > cast('now' as date)"),
             0);
}

void TestShopGenerator::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("existing");
    // A non-empty content means the file is there beforehand; an empty one means the path must not
    // exist afterwards.
    QTest::newRow("existing file") << "existing.fdb" << QByteArray("not a database");
    QTest::newRow("missing folder") << "no/such/folder/shop.fdb" << QByteArray();
}

void TestShopGenerator::refusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, existing);
    const QString path = dir_.filePath(name);
    if (!existing.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(existing);
    }
    try {
        // The counts are valid, so the path is the only reason to refuse.
        generateShop(path.toStdString(), 5, 5, 5);
        QFAIL("generateShop succeeded");
    } catch (const std::runtime_error& e) {
        // The message has to name the path, so that the user sees which target was refused.
        QVERIFY2(QString(e.what()).contains(path), e.what());
    }
    if (!existing.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refusal must leave the file already there byte for byte as it was.
        QCOMPARE(f.readAll(), existing);
    } else {
        QVERIFY(!QFile::exists(path));
    }
    // Zero films is refused as a wrong argument. std::invalid_argument does not derive from
    // std::runtime_error, so it is checked apart from the path errors above.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             generateShop(dir_.filePath("x.fdb").toStdString(), 0, 5, 5));
}

QTEST_GUILESS_MAIN(TestShopGenerator)
#include "tst_shopgenerator.moc"
