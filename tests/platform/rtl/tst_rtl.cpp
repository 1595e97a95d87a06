// Date-time text, its conversion back, adding hours, and text files read into lines.

#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QtTest>

using namespace rtl;

// Dates are checked mostly by their text, going through TDateTime and back, and files by the lines
// that TStrings makes of them. The format settings and the current folder belong to the whole
// process, so a test that changes them puts them back.
class TestRtl : public QObject {
    Q_OBJECT
private slots:
    void dateTimeText_data();
    void dateTimeText();
    void strToDateTimeRoundTrip_data();
    void strToDateTimeRoundTrip();
    void strToDateTimeRejects_data();
    void strToDateTimeRejects();
    void addingHours_data();
    void addingHours();
    void otherRegionalFormats();
    void lineEndings_data();
    void lineEndings();
    void missingFileNamesFullPath();
    void backslashFindsFolder();
    void fileSizeLimit_data();
    void fileSizeLimit();
};

void TestRtl::dateTimeText_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("mo");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("mi");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("afternoon") << 2026 << 12 << 15 << 13 << 5 << 9 << 0 << "2026.12.15 13:05:09";
    // The hour has no leading zero, while month, day, minutes and seconds are padded to two
    // digits.
    QTest::newRow("one digit hour") << 2026 << 1 << 2 << 7 << 0 << 0 << 0 << "2026.01.02 7:00:00";
    QTest::newRow("midnight: date alone") << 2026 << 12 << 15 << 0 << 0 << 0 << 0 << "2026.12.15";
    // Milliseconds are neither shown nor rounded up: 999 of them after midnight still count as
    // midnight, and the time is left out.
    QTest::newRow("fraction does not count") << 2026 << 12 << 15 << 0 << 0 << 0 << 999 << "2026.12.15";
    // A single whole second is enough to bring the time part back.
    QTest::newRow("one second past midnight") << 2026 << 12 << 15 << 0 << 0 << 1 << 0 << "2026.12.15 0:00:01";
}

void TestRtl::dateTimeText()
{
    QFETCH(int, y);
    QFETCH(int, mo);
    QFETCH(int, d);
    QFETCH(int, h);
    QFETCH(int, mi);
    QFETCH(int, s);
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(DateTimeToStr(EncodeDateTime({y, mo, d, h, mi, s, ms})), text);
}

void TestRtl::strToDateTimeRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("back");
    QTest::newRow("full") << "2026.12.15 13:05:09"
                          << "2026.12.15 13:05:09";
    QTest::newRow("date alone") << "2026.12.15"
                                << "2026.12.15";
    // Missing seconds are read as zero, so this is the one row whose text comes back longer than
    // it went in.
    QTest::newRow("no seconds") << "2026.12.15 13:05"
                                << "2026.12.15 13:05:00";
    QTest::newRow("leap day") << "2028.02.29 23:59:59"
                              << "2028.02.29 23:59:59";
}

void TestRtl::strToDateTimeRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, back);
    QCOMPARE(DateTimeToStr(StrToDateTime(text)), back);
}

void TestRtl::strToDateTimeRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("month 13") << "2026.13.01";
    // Every number is within its own range here; only the date as a whole does not exist.
    QTest::newRow("30 February") << "2026.02.30 10:00:00";
    QTest::newRow("hour 25") << "2026.12.15 25:00:00";
    QTest::newRow("words") << "tegnap";
    // The whole text must be used up. A valid date and time with something after it is refused
    // too.
    QTest::newRow("trailing junk") << "2026.12.15 10:00:00x";
}

void TestRtl::strToDateTimeRejects()
{
    QFETCH(QString, text);
    try {
        StrToDateTime(text);
        // Reached only if nothing was thrown, so accepting the text is the failure.
        QFAIL("accepted");
    } catch (const EConvertError& e) {
        // The message must quote the rejected text, so that the user can see which entry was
        // wrong.
        QVERIFY(e.Message().contains(text));
    }
}

void TestRtl::addingHours_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("due");
    QTest::newRow("48 hours") << "2026.05.01 10:15:30" << 48 << "2026.05.03 10:15:30";
    QTest::newRow("0 hours") << "2026.05.01 10:15:30" << 0 << "2026.05.01 10:15:30";
    QTest::newRow("month end") << "2026.01.31 22:00:00" << 24 << "2026.02.01 22:00:00";
    QTest::newRow("year end") << "2026.12.31 23:59:59" << 72 << "2027.01.03 23:59:59";
    // Midnight plus whole days is midnight again, so the result is a date alone.
    QTest::newRow("from midnight") << "2026.12.15" << 24 << "2026.12.16";
    // Local wall-clock time: a rental over the spring change keeps its hour.
    QTest::newRow("daylight saving") << "2026.03.28 12:00:00" << 48 << "2026.03.30 12:00:00";
}

void TestRtl::addingHours()
{
    QFETCH(QString, start);
    QFETCH(int, hours);
    QFETCH(QString, due);
    const TDateTime value = StrToDateTime(start);
    // The value counts days, with the time as a fraction. It is turned into hours, the hours are
    // added, and the sum is turned back: 48 hours move it by exactly two days, and the time shown
    // must not slip by a second.
    QCOMPARE(DateTimeToStr((value * 24 + hours) / 24), due);
}

void TestRtl::otherRegionalFormats()
{
    // This is a copy, whereas FormatSettings() gives access to the shared settings themselves, so
    // the next two lines change them for the whole program.
    TFormatSettings saved = FormatSettings();
    FormatSettings().ShortDateFormat = "dd/MM/yyyy";
    FormatSettings().LongTimeFormat = "HH:mm:ss";
    // The day comes first in this format, so 4 March is 04/03, and HH pads the hour to 05.
    QCOMPARE(DateTimeToStr(EncodeDateTime({2026, 3, 4, 5, 6, 7, 0})), QString("04/03/2026 05:06:07"));
    // Reading must follow the same settings as writing; with the default order this text would not
    // be understood.
    QCOMPARE(DateTimeToStr(StrToDateTime("04/03/2026 05:06:07")), QString("04/03/2026 05:06:07"));
    FormatSettings() = saved;
}

void TestRtl::lineEndings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The last line has no line end and must still count as a line. The empty line in the middle
    // must be kept.
    QTest::newRow("CR LF") << QByteArray("SELECT *\r\nFROM filmek\r\n\r\nORDER BY 1");
    QTest::newRow("LF") << QByteArray("SELECT *\nFROM filmek\n\nORDER BY 1\n");
    // A lone CR ends a line too, and two in a row make an empty line between them.
    QTest::newRow("CR") << QByteArray("SELECT *\rFROM filmek\r\rORDER BY 1\r");
    QTest::newRow("mixed") << QByteArray("SELECT *\r\nFROM filmek\r\nORDER BY 1");
}

void TestRtl::lineEndings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QFile f(dir.filePath("q.sql"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the data, so the load below sees the whole file.
    f.close();
    TStrings lines;
    lines.LoadFromFile(f.fileName());
    // The "mixed" row has no empty line in its bytes, so it gets a list of its own.
    const QStringList expected = QTest::currentDataTag() == QByteArray("mixed")
                                     ? QStringList{"SELECT *", "FROM filmek", "ORDER BY 1"}
                                     : QStringList{"SELECT *", "FROM filmek", "", "ORDER BY 1"};
    QCOMPARE(lines.Lines(), expected);
    // Text() ends each line with CR LF, the last one included, whatever line ends the file had.
    QCOMPARE(lines.Text(), expected.join("\r\n") + "\r\n");
}

void TestRtl::missingFileNamesFullPath()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The relative name below is resolved against the current folder, so the test moves into its
    // own.
    QDir::setCurrent(dir.path());
    TStrings lines;
    lines.Add("kept");
    try {
        lines.LoadFromFile("sql-select\\nincs.sql");
        QFAIL("loaded");
    } catch (const EFOpenError& e) {
        // The backslash has become a slash and the name a full path. The folder is taken in
        // canonical form because the temporary one may lie behind a symbolic link.
        QCOMPARE(e.Message(),
                 QString("Cannot open file \"%1/sql-select/nincs.sql\". No such file or directory")
                     .arg(QDir(dir.path()).canonicalPath()));
    }
    // A load that fails must leave the earlier lines alone.
    QCOMPARE(lines.Lines(), QStringList{"kept"});
    QDir::setCurrent(previous);
}

void TestRtl::backslashFindsFolder()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sql-select");
    QFile f(dir.filePath("sql-select/a.sql"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // No line end is written, so the file is exactly one line.
    f.write("SELECT 1 FROM rdb$database");
    f.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TStrings lines;
    // The separator is a backslash, yet the file in the subfolder must be found on a system that
    // uses slashes.
    lines.LoadFromFile("sql-select\\a.sql");
    QCOMPARE(lines.Count(), 1);
    QDir::setCurrent(previous);
}

void TestRtl::fileSizeLimit_data()
{
    QTest::addColumn<QString>("file");  // in the test's folder, or a device
    // A size of -1 means that the test makes no file and uses the path as it is.
    QTest::addColumn<qint64>("size");   // made sparse, of 'x' and line ends where it is read
    QTest::addColumn<QString>("error"); // the reason, after the file's name; none when it loads
    const qint64 limit = TStrings::MaxFileBytes;
    // Exactly the limit is still allowed; the next row goes one byte over it and is refused.
    QTest::newRow("at the limit") << "q.sql" << limit << QString();
    QTest::newRow("one byte more")
        << "q.sql" << limit + 1
        << QString("The file is %1 bytes long; at most %2 bytes are read.").arg(limit + 1).arg(limit);
    QTest::newRow("100 MB")
        << "q.sql" << qint64(100) * 1024 * 1024
        << QString("The file is 104857600 bytes long; at most %1 bytes are read.").arg(limit);
    // A device reports no useful length, so the limit has to hold while reading, and the message
    // cannot name a size. One arg() fills both places of %1.
    QTest::newRow("a device without end")
        << "/dev/zero" << qint64(-1)
        << QString("The file is longer than %1 bytes; at most %1 bytes are read.").arg(limit);
}

// A query file far too large is refused before it is read, with its name, and the lines stay.
void TestRtl::fileSizeLimit()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // An absolute name such as /dev/zero is returned unchanged, while "q.sql" lands in the
    // temporary folder.
    const QString path = QDir(dir.path()).absoluteFilePath(file);
    if (size >= 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the file that will be read gets real content: size / 2 pairs of "x" and a line end,
        // which needs an even limit. The refused ones are just stretched to their size, so 100 MB
        // need not be written.
        if (error.isEmpty())
            QCOMPARE(f.write(QByteArray("x\n").repeated(int(size / 2))), size);
        else
            QVERIFY(f.resize(size));
    }
    TStrings lines;
    lines.Add("kept");
    try {
        lines.LoadFromFile(path);
        QVERIFY2(error.isEmpty(), "loaded");
        // Each pair of bytes is one line, so the count shows that nothing was cut off at the
        // limit.
        QCOMPARE(lines.Count(), int(size / 2));
    } catch (const EFOpenError& e) {
        // The message has no full stop at its end, but the expected reasons do, so one is added
        // before comparing.
        QCOMPARE(e.Message() + '.', QString("Cannot open file \"%1\". %2").arg(QDir::cleanPath(path), error));
        QCOMPARE(lines.Lines(), QStringList{"kept"});
    }
}

QTEST_GUILESS_MAIN(TestRtl)
#include "tst_rtl.moc"
