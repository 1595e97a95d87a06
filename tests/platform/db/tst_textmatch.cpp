// The search's comparison in the rows' native form against the field text it stands for: for
// every search text of the table, every cell of a table holding each column type a program uses
// (and a few more) must match exactly when its field text equals the search text.

#include "TestTables.h"
#include "rtl/SysUtils.h"

#include <QtTest>

using namespace db;

// Fills a scratch table once, then runs one comparison pass per data row over a shared connection.
// In a pass the row's separator and date and time formats go into the global format settings, the
// table is read anew, and a matcher prepared from the search text is asked about the cells one by
// one. Its answer has to agree with plain string equality on the cell's text. A final check on the
// number of equal cells shows whether the row exercised a real hit or a real miss.
class TestTextMatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // QtTest calls this after every data row, so one row's formats can't leak into the next.
    void cleanup() { rtl::FormatSettings() = rtl::TFormatSettings(); }

    void sameAsFieldText_data();
    void sameAsFieldText();

private:
    // Declared before the connection, so it is destroyed after it even if cleanupTestCase() never
    // runs.
    std::unique_ptr<TestTables> database_;
    std::unique_ptr<TestConnection> connection_;
};

void TestTextMatch::initTestCase()
{
    database_ = std::make_unique<TestTables>();
    database_->exec({"create table vegyes (k integer, i integer, s smallint, n numeric(9,2), m numeric(4,1), "
                     "q numeric(9,4), p numeric(15,2), x double precision, f float, d date, v varchar(20), "
                     "c char(6), o char(3) character set octets, b boolean)"});
    // The values sit on edges: 21474836.47 and 214748.3647 are both 2147483647 once scaled, and
    // row 6 is null in all columns but k. The literal in row 5 is split after \xBF because the
    // compiler would otherwise read the a, b and c that follow as more hex digits.
    database_->exec({
        "insert into vegyes values (1, 7, 7, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, '2026-12-16 00:00:00', '007', "
        "'ő', "
        "'abc', true)",
        "insert into vegyes values (2, -7, -32768, -0.05, -0.1, 0.0001, 0.1, 0.1, 0.1, '2026-12-16 "
        "13:05:09', "
        "'', 'abcdef', 'ab', false)",
        "insert into vegyes values (3, 0, 0, 0, 0, -1.2345, 0, 0, 0, '2026-12-16 13:05:09.5', ' 7', '', "
        "null, null)",
        "insert into vegyes values (4, 2147483647, 32767, 1500.50, 999.9, 0, -1000000000000, 1e15, -2.5, "
        "'0001-01-01 00:00:01', 'Kovács', 'Kovács', 'xyz', true)",
        "insert into vegyes values (5, -2147483648, 12, 21474836.47, -999.9, 214748.3647, 123456789012.34, "
        "-123.456, 3e38, '2026-01-02 03:04:05', '\xEF\xBB\xBF"
        "abc', 'ab ', '', false)",
        "insert into vegyes values (6, null, null, null, null, null, null, null, null, null, null, null, "
        "null, "
        "null)",
        "insert into vegyes values (7, 123, 1, 0.5, 0.5, 0.5, 0.5, 0.00001, 0.5, '9999-12-31 23:59:59', "
        "'árvíztűrő fúrógép', 'ÁRVÍZ', 'ő', true)",
    });
    connection_ = std::make_unique<TestConnection>(database_->databaseName(), database_->password());
}

void TestTextMatch::cleanupTestCase()
{
    // The connection goes first, while the database it is attached to still exists.
    connection_.reset();
    database_.reset();
}

void TestTextMatch::sameAsFieldText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<bool>("found"); // some cell has this text

    const QString sep = ",", date = "yyyy.MM.dd", time = "H:mm:ss";
    // Shorthand for rows under the common formats; rows that vary a format call newRow themselves.
    auto add = [&](const char* name, const QString& text, bool found) {
        QTest::newRow(name) << text << sep << date << time << found;
    };
    add("empty: nulls and ''", "", true);
    add("whole number", "7", true);
    add("leading zeros: only the text", "007", true);
    add("leading blank", " 7", true);
    add("negative", "-7", true);
    add("zero", "0", true);
    add("minus zero", "-0", false);
    add("plus sign", "+7", false);
    add("largest integer", "2147483647", true);
    add("smallest integer", "-2147483648", true);
    // One above the largest integer. Narrowed to 32 bits it would wrap to -2147483648, which row 5
    // holds, and match falsely.
    add("beyond integers", "2147483648", false);
    add("smallest smallint", "-32768", true);
    add("fraction", "1,5", true);
    add("fraction with trailing zero", "1,50", false);
    add("fraction with point", "1.5", false);
    add("hundredths", "-0,05", true);
    // -0.05 scaled by 100 is -5, whose whole part is 0, so the sign is easily lost when the parts
    // are handled separately.
    add("hundredths without sign", "0,05", false);
    add("tenths", "-0,1", true);
    add("double's tenth", "0,1", true);
    // 0.1 stored in single precision and widened to double is no longer 0.1; at 15 significant
    // digits it reads like this.
    add("float's tenth", "0,100000001490116", true);
    add("four decimals", "0,0001", true);
    add("four decimals, negative", "-1,2345", true);
    add("largest scaled", "21474836,47", true);
    add("scaled whole", "1500,5", true);
    add("bare separator", "1500,", false);
    add("double, large", "1E15", true);
    add("double, large in digits", "1000000000000000", false);
    add("double, small", "1E-05", true);
    add("double, negative", "-123,456", true);
    add("float, large", "3,00000000549776E38", true);
    add("date at midnight", "2026.12.16", true);
    add("midnight written out", "2026.12.16 0:00:00", false);
    // Row 2 holds 13:05:09 and row 3 holds 13:05:09.5. Both have this text, so comparing for one
    // exact instant would miss row 3.
    add("date-time, fraction of a second held", "2026.12.16 13:05:09", true);
    add("seconds in one digit", "2026.12.16 13:05:9", false);
    add("date with a trailing dot", "2026.12.16. 13:05:09", false);
    add("without seconds", "2026.12.16 13:05", false);
    add("hour without leading zero", "2026.01.02 3:04:05", true);
    add("hour with leading zero", "2026.01.02 03:04:05", false);
    add("first year", "0001.01.01 0:00:01", true);
    add("last day", "9999.12.31 23:59:59", true);
    add("impossible date", "2026.02.30", false);
    add("char without its blanks", "ő", false);
    add("char with its blanks", "ő     ", true);
    add("char full", "abcdef", true);
    add("char of blanks", "      ", true);
    add("char and varchar alike", "Kovács", true);
    add("case differs", "kovács", false);
    add("accents", "árvíztűrő fúrógép", true);
    add("accents in capitals, padded", "ÁRVÍZ ", true);
    // Row 1 also holds a plain 'abc' in column o, so the hit count alone would not reveal a miss
    // on the marked cell in row 5; the cell-by-cell check does.
    add("byte-order mark dropped in reading", "abc", true);
    add("byte-order mark in the text", QString(QChar(0xFEFF)) + "abc", false);
    add("octets padded", QString("ab") + QChar(0), true);
    add("boolean", "True", true);
    add("boolean, lower case", "true", false);
    add("replacement character", QString(QChar(0xFFFD)), false);
    add("lone surrogate", QString(QChar(0xD800)), false);

    QTest::newRow("point as separator") << "1.5"
                                        << "." << date << time << true;
    QTest::newRow("comma under a point") << "1,5"
                                         << "." << date << time << false;
    QTest::newRow("ISO date-time") << "2026-12-16 13:05:09" << sep << "yyyy-MM-dd"
                                   << "HH:mm:ss" << true;
    QTest::newRow("ISO, hour without zero") << "2026-01-02 3:04:05" << sep << "yyyy-MM-dd"
                                            << "HH:mm:ss" << false;
    QTest::newRow("two-digit year") << "26.12.16" << sep << "yy.MM.dd" << time << true;
    // This text covers a whole minute, so it must match both 13:05:09 and 13:05:09.5.
    QTest::newRow("time without seconds") << "2026.12.16 13:05" << sep << date << "H:mm" << true;
    QTest::newRow("blanks in the date") << "2026. 12. 16. 13:05:09" << sep << "yyyy. MM. dd." << time << true;
}

void TestTextMatch::sameAsFieldText()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, dateFormat);
    QFETCH(QString, timeFormat);
    QFETCH(bool, found);
    // The formats must be in place before the matcher is prepared and the cell texts are made, as
    // both depend on them.
    rtl::FormatSettings().DecimalSeparator = separator.at(0);
    rtl::FormatSettings().ShortDateFormat = dateFormat;
    rtl::FormatSettings().LongTimeFormat = timeFormat;

    TIBQuery* q = &connection_->query;
    q->Close();
    q->SQL()->Assign({"select * from vegyes order by k"});
    q->Open();
    // The loop below is bounded by RecordCount(), so all rows have to be fetched first.
    q->FetchAll();
    const auto match = q->PrepareTextMatch(text);
    int hits = 0;
    for (int r = 0; r < q->RecordCount(); ++r) {
        q->SetRecNo(r);
        // Starts at 1 to skip k, whose row numbers would add hits of their own, such as 7 in the
        // last row.
        for (int f = 1; f < q->FieldCount(); ++f) {
            const QString cell = q->CellText(r, f);
            const bool expected = cell == text;
            // Matches() gets just the field, so it depends on SetRecNo() having made row r
            // current, while CellText() is given the row.
            QVERIFY2(match->Matches(q->Fields(f)) == expected,
                     qPrintable(QString("row %1, %2 \"%3\": %4")
                                    .arg(r + 1)
                                    .arg(q->Fields(f)->FieldName(), cell, expected ? "missed" : "matched")));
            hits += expected;
        }
    }
    // Guards the table itself: if no cell had the text, the loop would pass on misses alone. For
    // "7", columns i and s of row 1 give hits = 2, so found must be true.
    QCOMPARE(hits > 0, found);
}

QTEST_GUILESS_MAIN(TestTextMatch)
#include "tst_textmatch.moc"
