// quendra.ini and the environment: the connection settings read exactly as written, the limit on a
// wait for the server, and the regional formats checked against what the server really converts,
// on a real embedded database.

#include "ConnectionSettings.h"
#include "TestShop.h"
#include "Unit3.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"

#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }
    void cleanup() { reset(); }

    void valuesReadAsWritten_data();
    void valuesReadAsWritten();
    void fileAndEnvironment_data();
    void fileAndEnvironment();
    void emptyPasswordOpensTheDatabase();
    void serverTimeout_data();
    void serverTimeout();
    void regionalFormats_data();
    void regionalFormats();

private:
    static void reset()
    {
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        rtl::FormatSettings() = {};
    }
};

void TestSettings::valuesReadAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("comma") << "a,b";
    QTest::newRow("semicolon") << "x;y";
    QTest::newRow("equals signs") << "p=q==";
    QTest::newRow("hash") << "#jelszó#";
    QTest::newRow("double quotes") << R"("idézett")";
    QTest::newRow("single quote inside") << "O'Brien\"s";
    QTest::newRow("blanks at the ends") << "  két szóköz  ";
    QTest::newRow("accents") << "ÁrvíztűrőTükörfúrógép";
    QTest::newRow("backslash and percent") << R"(C:\adat\%41%)";
    QTest::newRow("brackets") << "[Database]";
    QTest::newRow("empty") << "";
    QTest::newRow("everything") << R"( ;a,b;"c"=d#e'f\g ő )";
}

void TestSettings::valuesReadAsWritten()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString ini = dir.filePath("quendra.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("[Database]\r\nName=" + value + "\r\nUser=" + value + "\nPassword=" + value).toUtf8());
    f.close();
    const ConnectionSettings s = ConnectionSettings::Load(ini);
    QCOMPARE(s.databaseName, value);
    QCOMPARE(s.userName, value);
    QCOMPARE(s.password, value);
}

void TestSettings::fileAndEnvironment_data()
{
    QTest::addColumn<QByteArray>("file"); // none when null
    QTest::addColumn<QByteArrayList>("environment");
    QTest::addColumn<QStringList>("expected"); // name, user, password
    QTest::newRow("no file") << QByteArray() << QByteArrayList{} << QStringList{"database.gdb", "sysdba", ""};
    QTest::newRow("empty file") << QByteArray("") << QByteArrayList{}
                                << QStringList{"database.gdb", "sysdba", ""};
    QTest::newRow("the example file")
        << QByteArray("[Database]\nName=database.gdb\nUser=sysdba\n; Password=\n") << QByteArrayList{}
        << QStringList{"database.gdb", "sysdba", ""};
    QTest::newRow("all three") << QByteArray(
                                      "\xEF\xBB\xBF[Database]\r\nName=srv/3050:/q.gdb\r\nUser=KASSZA\r\n"
                                      "Password=titok\r\n")
                               << QByteArrayList{} << QStringList{"srv/3050:/q.gdb", "KASSZA", "titok"};
    QTest::newRow("comments, other sections, names in any case")
        << QByteArray(
               "# Name=no\n[Regional]\nName=no\n  [ database ]  \n ; User=no\nname=q.gdb\n  USER =kassza\n"
               "Password=first\nPassword=second\n[Other]\nPassword=no\n")
        << QByteArrayList{} << QStringList{"q.gdb", "kassza", "first"};
    QTest::newRow("empty password in the file")
        << QByteArray("[Database]\nUser=sysdba\nPassword=\n") << QByteArrayList{}
        << QStringList{"database.gdb", "sysdba", ""};
    QTest::newRow("the environment overrides")
        << QByteArray("[Database]\nUser=a\nPassword=b\n")
        << QByteArrayList{"ISC_USER", "SYSDBA", "ISC_PASSWORD", "x,y;z"}
        << QStringList{"database.gdb", "SYSDBA", "x,y;z"};
    QTest::newRow("an empty ISC_PASSWORD overrides too")
        << QByteArray("[Database]\nPassword=b\n") << QByteArrayList{"ISC_PASSWORD", ""}
        << QStringList{"database.gdb", "sysdba", ""};
    QTest::newRow("environment without a file")
        << QByteArray() << QByteArrayList{"ISC_USER", "u", "ISC_PASSWORD", "p"}
        << QStringList{"database.gdb", "u", "p"};
}

void TestSettings::fileAndEnvironment()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, environment);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath("quendra.ini");
    if (!file.isNull()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    for (qsizetype i = 0; i + 1 < environment.size(); i += 2)
        qputenv(environment[i].constData(), environment[i + 1]);
    const ConnectionSettings s = ConnectionSettings::Load(ini);
    QCOMPARE((QStringList{s.databaseName, s.userName, s.password}), expected);
}

// The embedded engine needs no password: an empty one is not sent, and the program connects.
void TestSettings::emptyPasswordOpensTheDatabase()
{
    TestShop shop;
    shop.writeFile("quendra.ini", "[Database]\nName=database.gdb\nUser=sysdba\nPassword=\n");
    TDataModule3 module;
    module.IBQuery1->SQL()->Assign({"select count(*) from filmek"});
    module.IBQuery1->Open();
    QCOMPARE(module.IBQuery1->Fields(0)->AsString(), QString("20"));
}

void TestSettings::serverTimeout_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("refused");
    QTest::newRow("none") << QByteArray() << 30 << false;
    QTest::newRow("ten") << QByteArray("ServerTimeout=10") << 10 << false;
    QTest::newRow("blanks around") << QByteArray("servertimeout= 5 ") << 5 << false;
    QTest::newRow("the least") << QByteArray("ServerTimeout=1") << 1 << false;
    QTest::newRow("an hour") << QByteArray("ServerTimeout=3600") << 3600 << false;
    QTest::newRow("zero") << QByteArray("ServerTimeout=0") << 30 << true;
    QTest::newRow("over an hour") << QByteArray("ServerTimeout=3601") << 30 << true;
    QTest::newRow("negative") << QByteArray("ServerTimeout=-5") << 30 << true;
    QTest::newRow("fraction") << QByteArray("ServerTimeout=1.5") << 30 << true;
    QTest::newRow("with a unit") << QByteArray("ServerTimeout=30s") << 30 << true;
    QTest::newRow("empty") << QByteArray("ServerTimeout=") << 30 << true;
}

// The limit reaches the connection; a value that cannot be used leaves the default and is said
// as the program starts.
void TestSettings::serverTimeout()
{
    QFETCH(QByteArray, line);
    QFETCH(int, seconds);
    QFETCH(bool, refused);
    TestShop shop(TestShop::Empty, false);
    shop.writeFile("quendra.ini", "[Database]\nName=database.gdb\n" + line + "\n");
    TDataModule3 module;
    QCOMPARE(module.IBDatabase1->WaitLimit, std::chrono::seconds(seconds));
    QString error;
    try {
        module.DataModuleCreate();
    } catch (const rtl::Exception& e) {
        error = e.Message();
    }
    if (refused)
        QVERIFY2(
            error.startsWith("A quendra.ini [Database] részének ServerTimeout beállítása nem használható: „" +
                             line.mid(line.indexOf('=') + 1) + "”."),
            qPrintable(error));
    else
        QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSettings::regionalFormats_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");
    const char* date = "ShortDateFormat";
    const char* time = "LongTimeFormat";
    QTest::newRow("default date") << date << "yyyy.MM.dd" << true;
    QTest::newRow("ISO date") << date << "yyyy-MM-dd" << true;
    QTest::newRow("year first, slashes") << date << "yyyy/M/d" << true;
    QTest::newRow("Hungarian spaced") << date << "yyyy. MM. dd" << true;
    QTest::newRow("year first, blanks") << date << "yyyy MM dd" << true;
    QTest::newRow("day first, dots") << date << "dd.MM.yyyy" << true;
    QTest::newRow("month first, slashes") << date << "MM/dd/yyyy" << true;
    QTest::newRow("day first, slashes: read as month first") << date << "dd/MM/yyyy" << false;
    QTest::newRow("day first, dashes") << date << "dd-MM-yyyy" << false;
    QTest::newRow("month first, dots: read as day first") << date << "MM.dd.yyyy" << false;
    QTest::newRow("two-digit year first: read as the day") << date << "yy.MM.dd" << false;
    QTest::newRow("trailing dot: refused for a date alone") << date << "yyyy.MM.dd." << false;
    QTest::newRow("no separators") << date << "yyyyMMdd" << false;
    QTest::newRow("month name") << date << "yyyy.MMM.dd" << false;
    QTest::newRow("no day") << date << "yyyy.MM" << false;
    QTest::newRow("quoted literal") << date << "yyyy.MM.dd'x'" << false;
    QTest::newRow("double quote") << date << "yyyy.MM.dd\"" << false;
    QTest::newRow("other letters") << date << "yyyy.MM.dd or" << false;
    QTest::newRow("empty date") << date << "" << false;
    QTest::newRow("default time") << time << "H:mm:ss" << true;
    QTest::newRow("two-digit hours") << time << "HH:mm:ss" << true;
    QTest::newRow("no seconds") << time << "H:mm" << true;
    QTest::newRow("dots") << time << "hh.mm.ss" << true;
    QTest::newRow("seconds first") << time << "ss:mm:HH" << false;
    QTest::newRow("am/pm") << time << "h:mm:ss AP" << false;
    QTest::newRow("milliseconds") << time << "H:mm:ss.zzz" << false;
    QTest::newRow("dashes") << time << "H-mm-ss" << false;
    QTest::newRow("quote") << time << "H:mm:ss'" << false;
}

// An accepted format is one whose text the server converts to the moment it was made from and
// that the program reads back; a refused one leaves the default in force and says which setting.
void TestSettings::regionalFormats()
{
    QFETCH(QString, setting);
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    TestShop shop(TestShop::Empty, false);
    shop.writeFile("quendra.ini",
                   ("[Regional]\n" + setting + "=" + format + "\nDecimalSeparator=.\n").toUtf8());
    QString error;
    try {
        LoadRegionalSettings();
    } catch (const rtl::Exception& e) {
        error = e.Message();
    }
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    QCOMPARE(fs.DecimalSeparator, QChar('.'));
    const QString& inForce = setting == "ShortDateFormat" ? fs.ShortDateFormat : fs.LongTimeFormat;
    if (!accepted) {
        QVERIFY(error.startsWith("A quendra.ini [Regional] részének " + setting +
                                 " beállítása nem használható: „" + format + "”."));
        QCOMPARE(inForce, setting == "ShortDateFormat" ? QString("yyyy.MM.dd") : QString("H:mm:ss"));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(inForce, format);
    // A day below 13 tells day and month apart; midnight gives the date alone.
    for (rtl::DateTimeParts moment :
         {rtl::DateTimeParts{2026, 5, 4, 3, 2, 1, 0}, rtl::DateTimeParts{2026, 12, 15, 13, 5, 9, 0},
          rtl::DateTimeParts{2026, 1, 5, 0, 0, 0, 0}}) {
        const QString text = rtl::DateTimeToStr(moment);
        if (!fs.LongTimeFormat.contains('s'))
            moment.second = 0;
        const QString iso = QString("%1-%2-%3 %4:%5:%6")
                                .arg(moment.year)
                                .arg(moment.month)
                                .arg(moment.day)
                                .arg(moment.hour)
                                .arg(moment.minute)
                                .arg(moment.second);
        QCOMPARE(
            shop.scalar(
                QString("select count(*) from rdb$database where cast('%1' as date) = '%2'").arg(text, iso)),
            QString("1"));
        QCOMPARE(rtl::StrToDateTime(text), rtl::EncodeDateTime(moment));
    }
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
