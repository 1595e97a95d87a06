// quendra.ini and the environment: the connection settings read exactly as written, the limit on a
// wait for the server, and the regional formats checked against what the server really converts,
// on a real embedded database.

#include "ConnectionSettings.h"
#include "TestShop.h"
#include "Unit3.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"

#include <QtTest>

// Each test function runs once for every row of its _data partner, and init() and cleanup() run
// around each row. The environment and the format settings belong to the whole process, so without
// reset() a row that sets ISC_PASSWORD or a decimal point would change the outcome of the next
// one.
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
    void encodings_data();
    void encodings();
    void unreadable_data();
    void unreadable();
    void serverTimeout_data();
    void serverTimeout();
    void regionalFormats_data();
    void regionalFormats();

private:
    static void reset()
    {
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        // An empty initializer brings back the defaults written in TFormatSettings itself.
        rtl::FormatSettings() = {};
    }
};

// Each value holds something that a reader with lists, quoting, escapes, trimming or trailing
// comments would alter. "a,b" must stay one text, the outer blanks must survive, and a ";" after
// the equals sign must not begin a comment.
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
    // The three lines end differently on purpose: CR LF, a lone LF and the end of the file. A
    // reader that leaves a CR in the value or loses an unfinished last line fails here.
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
    // QByteArray() is null and means that no file is made, while QByteArray("") in the next row is
    // not null and makes an empty one. Both must give the same defaults.
    QTest::newRow("no file") << QByteArray() << QByteArrayList{} << QStringList{"database.gdb", "sysdba", ""};
    QTest::newRow("empty file") << QByteArray("") << QByteArrayList{}
                                << QStringList{"database.gdb", "sysdba", ""};
    QTest::newRow("the example file")
        << QByteArray("[Database]\nName=database.gdb\nUser=sysdba\n; Password=\n") << QByteArrayList{}
        << QStringList{"database.gdb", "sysdba", ""};
    // The three bytes in front are the UTF-8 byte order mark; left in place they would hide the
    // section header and all three settings with it.
    QTest::newRow("all three") << QByteArray(
                                      "\xEF\xBB\xBF[Database]\r\nName=srv/3050:/q.gdb\r\nUser=KASSZA\r\n"
                                      "Password=titok\r\n")
                               << QByteArrayList{} << QStringList{"srv/3050:/q.gdb", "KASSZA", "titok"};
    // Name counts only inside [Database], whose header may have blanks around and within it.
    // Section and key names match in any case, indented comments are skipped, and of two Password
    // lines the first wins.
    QTest::newRow("comments, other sections, names in any case")
        << QByteArray(
               "# Name=no\n[Regional]\nName=no\n  [ database ]  \n ; User=no\nname=q.gdb\n  USER =kassza\n"
               "Password=first\nPassword=second\n[Other]\nPassword=no\n")
        << QByteArrayList{} << QStringList{"q.gdb", "kassza", "first"};
    QTest::newRow("empty password in the file")
        << QByteArray("[Database]\nUser=sysdba\nPassword=\n") << QByteArrayList{}
        << QStringList{"database.gdb", "sysdba", ""};
    // The environment is a flat list of names and values in turn, so this row sets two variables.
    // The database name has no variable here and keeps its default.
    QTest::newRow("the environment overrides")
        << QByteArray("[Database]\nUser=a\nPassword=b\n")
        << QByteArrayList{"ISC_USER", "SYSDBA", "ISC_PASSWORD", "x,y;z"}
        << QStringList{"database.gdb", "SYSDBA", "x,y;z"};
    // A variable that is set but empty differs from one that is not set: it replaces the "b" of
    // the file with an empty password.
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
        // The file is closed as f leaves this block, so its bytes are written out before Load
        // reads them.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // Steps from pair to pair; the check on i + 1 keeps a name without a value from reading past
    // the end.
    for (qsizetype i = 0; i + 1 < environment.size(); i += 2)
        qputenv(environment[i].constData(), environment[i + 1]);
    const ConnectionSettings s = ConnectionSettings::Load(ini);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{s.databaseName, s.userName, s.password}), expected);
}

// The embedded engine needs no password: an empty one is not sent, and the program connects.
void TestSettings::emptyPasswordOpensTheDatabase()
{
    // Declared before the module, so it is destroyed after it: the shop outlasts the module that
    // has its database open.
    TestShop shop;
    shop.writeFile("quendra.ini", "[Database]\nName=database.gdb\nUser=sysdba\nPassword=\n");
    TDataModule3 module;
    module.IBQuery1->SQL()->Assign({"select count(*) from filmek"});
    module.IBQuery1->Open();
    // A count of 20 shows that the connection was made and that the shop's own films were read.
    QCOMPARE(module.IBQuery1->Fields(0)->AsString(), QString("20"));
}

void TestSettings::serverTimeout_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("refused");
    // Without the line the limit is 30 seconds, and each refused row expects the same 30. The
    // accepted range is tested at both edges: 1 and 3600 pass, 0 and 3601 do not.
    QTest::newRow("none") << QByteArray() << 30 << false;
    QTest::newRow("ten") << QByteArray("ServerTimeout=10") << 10 << false;
    // The key matches in lower case, and the blanks around the number do no harm.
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
    // Checked before DataModuleCreate runs, so the limit must be in place once the module is
    // constructed. The constructor stands outside the try block: a bad value must not throw there,
    // only below.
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

// The letters ű and ő are not in Latin-1, so a reader that falls back to it cannot pass. The
// semicolon and the comma inside values must survive each encoding, and the "." differs from the
// default separator, which makes it visible whether [Regional] was read.
static const QString kUnicodeSettings = "; Árvíztűrő\r\n[Database]\r\nName=Kő bolt;2.gdb\r\nUser=KASSZA\r\n"
                                        "Password=tükör,fúró gép\r\n[Regional]\r\nDecimalSeparator=.\r\n";

static QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding,
                           mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // The call gives an object that encodes only when it is turned into the returned QByteArray,
    // which happens while the encoder still exists.
    return encoder(text);
}

void TestSettings::encodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("UTF-8") << encoded(kUnicodeSettings, QStringConverter::Utf8, false);
    QTest::newRow("UTF-8 with its mark") << encoded(kUnicodeSettings, QStringConverter::Utf8, true);
    QTest::newRow("UTF-16 LE with its mark (Notepad's Unicode)")
        << encoded(kUnicodeSettings, QStringConverter::Utf16LE, true);
    QTest::newRow("UTF-16 BE with its mark") << encoded(kUnicodeSettings, QStringConverter::Utf16BE, true);
    QTest::newRow("UTF-32 LE with its mark") << encoded(kUnicodeSettings, QStringConverter::Utf32LE, true);
    QTest::newRow("UTF-32 BE with its mark") << encoded(kUnicodeSettings, QStringConverter::Utf32BE, true);
}

// The same settings in each encoding the program reads: every value as written, the database the
// file names opened, the regional section in force.
void TestSettings::encodings()
{
    QFETCH(QByteArray, file);
    TestShop shop;
    // The copy is made before the films are deleted from database.gdb. Only the copy then holds 20
    // films, so the final count tells whether the database named in the file was opened or the
    // default one.
    QVERIFY(QFile::copy(shop.path("database.gdb"), shop.path("Kő bolt;2.gdb")));
    shop.exec({"delete from kolcsonzes", "delete from filmek"});
    shop.writeFile("quendra.ini", file);
    // Read before ISC_USER and ISC_PASSWORD are set below; after that the environment would hide
    // the user and password that came from the file.
    const ConnectionSettings s = ConnectionSettings::Load();
    QCOMPARE((QStringList{s.databaseName, s.userName, s.password}),
             (QStringList{"Kő bolt;2.gdb", "KASSZA", "tükör,fúró gép"}));
    LoadRegionalSettings();
    QCOMPARE(rtl::FormatSettings().DecimalSeparator, QChar('.'));
    qputenv("ISC_USER", "sysdba"); // the embedded engine knows no KASSZA
    qputenv("ISC_PASSWORD", "");
    TDataModule3 module;
    module.IBQuery1->SQL()->Assign({"select count(*) from filmek"});
    module.IBQuery1->Open();
    QCOMPARE(module.IBQuery1->Fields(0)->AsString(), QString("20"));
}

void TestSettings::unreadable_data()
{
    QTest::addColumn<QByteArray>("file"); // a folder when null
    QTest::addColumn<QString>("error");   // after the file's name
    // The expected texts take up the message just after the file's name, because the temporary
    // folder differs from run to run; unreadable() puts the beginning and the path in front.
    const QString line =
        "” beállításfájl nem olvasható: a(z) %1. sora nem UTF-8 kódolású szöveg. Mentse el a "
        "fájlt UTF-8 kódolással.";
    const QString notText =
        "” beállításfájl nem olvasható: nem UTF-8, UTF-16 vagy UTF-32 kódolású szöveg. Mentse el "
        "a fájlt UTF-8 kódolással.";
    const QString kinds =
        "” beállításfájl %1. sora nem értelmezhető. Egy sor lehet üres, megjegyzés (az elején "
        "„;” vagy „#”), szakasz („[Database]”) vagy beállítás („Name=…”).";
    const QByteArray utf16 =
        encoded("[Database]\r\nName=srv/3050:/q.gdb\r\n", QStringConverter::Utf16LE, false);
    QTest::newRow("UTF-16 without its mark") << utf16 << line.arg(1);
    QTest::newRow("UTF-16 with an odd byte")
        << QByteArray("\xFF\xFE") + utf16 + QByteArray("\x0A") << notText;
    // The bytes 3D D8 are the unit D83D, the first half of a surrogate pair, and no second half
    // follows. The length is even, so this is a different case from the row above.
    QTest::newRow("UTF-16 with half a character")
        << QByteArray("\xFF\xFE") + utf16 + QByteArray("\x3D\xD8", 2) << notText;
    // The byte F5 is ő in Windows-1250 but occurs nowhere in UTF-8. It stands in the third line,
    // which the message must name.
    QTest::newRow("Windows-1250") << QByteArray("[Database]\r\nName=srv/3050:/q.gdb\r\nPassword=K\xF5\r\n")
                                  << line.arg(3);
    // The length is given because the constructor would otherwise stop at the NUL: 11 bytes for
    // the header line, 20 for the setting, then the NUL and the LF make 33.
    QTest::newRow("a NUL") << QByteArray("[Database]\nName=srv/3050:/q.gdb\0\n", 33) << line.arg(2);
    // C5 begins a two-byte character, and the file ends before its second byte.
    QTest::newRow("UTF-8 cut in a character") << QByteArray("[Database]\nPassword=K\xC5") << line.arg(2);
    // The faulty line holds a password, so the message may give its number but not its content;
    // unreadable() looks for "titok" for this reason.
    QTest::newRow("a line without '='")
        << QByteArray("[Database]\nName=srv/3050:/q.gdb\nPassword titok\n") << kinds.arg(3);
    QTest::newRow("a section without ']'") << QByteArray("[Database\nName=srv/3050:/q.gdb\n") << kinds.arg(1);
    QTest::newRow("a value without a name")
        << QByteArray("[Database]\r\n =srv/3050:/q.gdb\r\n") << kinds.arg(2);
    // Two bytes repeated 1048576 times make 2097152, twice the limit. The content is one long
    // comment, which would be a valid file if it were shorter.
    QTest::newRow("2 MB") << QByteArray("; ").repeated(1024 * 1024)
                          << "\". The file is 2097152 bytes long; at most 1048576 bytes are read";
    // On Linux fopen opens a folder for reading without an error, so openForReading has no errno
    // to word and uses QFile's own text instead.
    QTest::newRow("a folder") << QByteArray() << "\". file to open is a directory";
}

// A settings file that is there but cannot be read stops the program's settings with an error
// that names the file, never a password; no default takes a setting's place.
void TestSettings::unreadable()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString ini = dir.filePath("quendra.ini");
    if (file.isNull()) {
        QVERIFY(QDir(dir.path()).mkdir("quendra.ini"));
    } else {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // A text that begins with a double quote is an error of opening the file, worded in English by
    // rtl; the others are the settings reader's own messages.
    const QString expected = (error.startsWith('"') ? "Cannot open file \"" : "A(z) „") + ini + error;
    // Both loaders read the same file and must refuse it with the same words, though each needs a
    // different section of it.
    for (const auto& load : std::initializer_list<std::function<void()>>{
             [&] { ConnectionSettings::Load(ini); }, [&] { LoadRegionalSettings(ini); }}) {
        try {
            load();
            // Reached only if load() did not throw, which would mean that an unreadable file was
            // accepted.
            QFAIL("read");
        } catch (const rtl::Exception& e) {
            QCOMPARE(e.Message(), expected);
            QVERIFY(!e.Message().contains("titok"));
        }
    }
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
    // For 4 May 2026 this format writes "04/05/2026", which the server takes as 5 April: a valid
    // date, but the wrong one. With dots the order is the other way round, so "MM.dd.yyyy" fails
    // in the same manner.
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
    // Seconds may be left out, and colons or dots may separate the fields, but the order stays
    // hours, minutes, seconds.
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
    // Holds for refused formats as well: one unusable setting must not keep the others in the
    // section from taking effect.
    QCOMPARE(fs.DecimalSeparator, QChar('.'));
    const QString& inForce = setting == "ShortDateFormat" ? fs.ShortDateFormat : fs.LongTimeFormat;
    if (!accepted) {
        QVERIFY(error.startsWith("A quendra.ini [Regional] részének " + setting +
                                 " beállítása nem használható: „" + format + "”."));
        // The refused text must not stay behind in the settings, where later formatting would pick
        // it up.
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
        // A format without seconds writes 03:02:01 as 3:02, so the value expected back is
        // 03:02:00.
        if (!fs.LongTimeFormat.contains('s'))
            moment.second = 0;
        // Built without the regional settings, as an independent statement of the same moment. The
        // numbers are not padded, so the first one reads "2026-5-4 3:2:1".
        const QString iso = QString("%1-%2-%3 %4:%5:%6")
                                .arg(moment.year)
                                .arg(moment.month)
                                .arg(moment.day)
                                .arg(moment.hour)
                                .arg(moment.minute)
                                .arg(moment.second);
        // rdb$database has exactly one row, so the count is 1 when the server converts the text to
        // that moment and 0 when it gets another. Both texts go in through one arg call, so a
        // percent sign in the first could not be taken for a placeholder.
        QCOMPARE(
            shop.scalar(
                QString("select count(*) from rdb$database where cast('%1' as date) = '%2'").arg(text, iso)),
            QString("1"));
        // Exact comparison of doubles works here because both sides come from EncodeDateTime with
        // the same parts.
        QCOMPARE(rtl::StrToDateTime(text), rtl::EncodeDateTime(moment));
    }
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
