// The main window as a shop assistant uses it: start-up, the seven views, failures, exit.

#include "ProgramFixture.h"

using namespace forms;

// Drives the main window as a user would, on a shop made anew for each test, and checks what each
// action leaves in the labels, the buttons, the grid and the globals CurrentTable and
// CurrentKeyField. A test prepares the database, the query files and quendra.ini first and then
// builds a RunningProgram, because start-up already reads them. Errors the program reports collect
// in program.errors, which a test expects to be empty or compares with the message it provoked.
// The slots ending in _data supply the rows for the test of the same name. Form1 and DataModule3
// exist only while a program runs, so nothing taken from them may be kept between tests.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startUp();
    void views_data();
    void views();
    void reportsKeepKeyField();
    void viewReadsItsFileAgain();
    void overdueMoment();
    void overdueAtMidnight();
    void regionalFormatCannotRewriteOverdue_data();
    void regionalFormatCannotRewriteOverdue();
    void unreadableQueryFile_data();
    void unreadableQueryFile();
    void rejectedStatement();
    void unreachableAtStartUp();
    void unreadableSettings();
    void exitClosesConnection_data();
    void exitClosesConnection();
    void closeBoxEndsProgram();
    void enterPressesOnlyTheFocusedButton();
};

// The table is built on every call because the buttons belong to the running program's Form1; a
// static one would keep pointers into a window already destroyed. The data rows are made before
// any window exists, which is why they carry names and not buttons. An unknown name gives a null
// pointer.
static TButton* viewButton(const QString& name)
{
    const QHash<QString, TButton*> buttons = {{"Button1", Form1->Button1},  {"Button2", Form1->Button2},
                                              {"Button5", Form1->Button5},  {"Button6", Form1->Button6},
                                              {"Button3", Form1->Button3},  {"Button11", Form1->Button11},
                                              {"Button10", Form1->Button10}};
    return buttons.value(name);
}

void TestMainWindow::startUp()
{
    TestShop shop;
    RunningProgram program;
    QVERIFY(program.errors.isEmpty());
    QCOMPARE(Form1->Left(), 100);
    QCOMPARE(Form1->Top(), 80);
    QCOMPARE(Form1->Caption(), QString("Quendra"));
    QCOMPARE(Form1->ClientWidth(), 798);
    QCOMPARE(Form1->ClientHeight(), 556);
    QCOMPARE(Form1->Label2->Caption(), QString("Filmek"));
    QCOMPARE(CurrentTable, QString("filmek"));
    QCOMPARE(CurrentKeyField, QString("find"));
    QVERIFY(Form1->Button7->Enabled() && Form1->Button8->Enabled() && Form1->Button9->Enabled());
    // Button14 belongs to the rentals view alone; the good start has switched it off, which
    // unreachableAtStartUp contrasts with a failed one.
    QVERIFY(!Form1->Button14->Enabled());
    QCOMPARE(GridTitles(Form1->DBGrid1), (QStringList{"FIND", "FCIM", "FEV", "FKATIND"}));
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 20);
    QCOMPARE(GridRows(Form1->DBGrid1).first(), QString("1|A tanú|1969|1"));
    QCOMPARE(DataModule3->IBQuery1->RecNo(), 0);
}

// The column "records" is the state expected of Button7, Button8 and Button9 together, and
// "returned" that of Button14. The row counts fit the fixed shop of SeedFixedShop, not the demo
// shop with its 20 films.
void TestMainWindow::views_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("records");
    QTest::addColumn<bool>("returned");
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<int>("rows");
    QTest::newRow("films") << "Button1"
                           << "Filmek"
                           << "filmek"
                           << "find" << true << false << "FIND" << 4;
    QTest::newRow("customers") << "Button2"
                               << "Ügyfelek"
                               << "tagok"
                               << "tind" << true << false << "TIND" << 3;
    QTest::newRow("film categories") << "Button5"
                                     << "Film kategóriák"
                                     << "fkategoria"
                                     << "fkatind" << true << false << "FKATIND" << 2;
    QTest::newRow("price categories") << "Button6"
                                      << "Ár kategóriák"
                                      << "penzugy"
                                      << "pind" << true << false << "PIND" << 2;
    QTest::newRow("rentals") << "Button3"
                             << "Kölcsönzések"
                             << "kolcsonzes"
                             << "kind" << true << true << "KIND" << 3;
    // Two of the three rentals are still out. The reports show rentals but allow no work on
    // records, so all four record buttons are expected off.
    QTest::newRow("films out") << "Button11"
                               << "Kint lévő filmek"
                               << "kolcsonzes"
                               << "find" << false << false << "KIND" << 2;
    // One row only, at the moment views() fixes: rental 2 is past due, while rental 3 falls due at
    // midnight on 2026.12.20.
    QTest::newRow("overdue") << "Button10"
                             << "Elmaradások"
                             << "kolcsonzes"
                             << "find" << false << false << "KIND" << 1;
}

void TestMainWindow::views()
{
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(bool, records);
    QFETCH(bool, returned);
    QFETCH(QString, firstTitle);
    QFETCH(int, rows);
    TestShop shop(TestShop::Empty);
    SeedFixedShop(shop);
    RunningProgram program;
    // The overdue report takes the time when its button is clicked, so the clock has to be fixed
    // before that click but may be fixed after the start. Without it the row count would depend on
    // the day the test runs.
    rtl::SetFixedNow(At("2026.12.15 12:00:00"));
    Form1->Button3->Click(); // start from another view's state
    QTest::mouseClick(viewButton(button), Qt::LeftButton);
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    QCOMPARE(Form1->Label2->Caption(), label);
    QCOMPARE(CurrentTable, table);
    // The two reports leave CurrentKeyField alone, so it still holds "kind" from the rentals view
    // clicked just before; the other views set their own key.
    QCOMPARE(CurrentKeyField, button == "Button11" || button == "Button10" ? QString("kind") : key);
    QCOMPARE(Form1->Button7->Enabled(), records);
    QCOMPARE(Form1->Button8->Enabled(), records);
    QCOMPARE(Form1->Button9->Enabled(), records);
    QCOMPARE(Form1->Button14->Enabled(), returned);
    // value(0) gives an empty text when the grid has no columns, so a failed view ends in a failed
    // comparison and not in an index out of range.
    QCOMPARE(GridTitles(Form1->DBGrid1).value(0), firstTitle);
    QCOMPARE(GridRows(Form1->DBGrid1).size(), rows);
    QCOMPARE(DataModule3->IBQuery1->RecNo(), 0);
    // The label widens to its text.
    QVERIFY(Form1->Label2->width() >= Form1->Label2->fontMetrics().horizontalAdvance(label));
}

// A report changes CurrentTable but keeps the key field of the last list shown: "find" after
// start-up, then "tind" once the customers were listed, and still "tind" after a second report.
void TestMainWindow::reportsKeepKeyField()
{
    TestShop shop;
    RunningProgram program;
    Form1->Button11->Click();
    QCOMPARE(CurrentKeyField, QString("find")); // nothing but the start-up view was shown
    Form1->Button2->Click();
    Form1->Button11->Click();
    QCOMPARE(CurrentTable, QString("kolcsonzes"));
    QCOMPARE(CurrentKeyField, QString("tind"));
    Form1->Button10->Click();
    QCOMPARE(CurrentKeyField, QString("tind"));
}

void TestMainWindow::viewReadsItsFileAgain()
{
    TestShop shop;
    RunningProgram program;
    // Both the file and the data change after the start, so the expected rows can only come from
    // reading them again at the click. The new text swaps the columns, which the titles show, and
    // mixes CRLF, a lone CR and LF as line ends.
    shop.writeFile("sql-select/filmek.sql",
                   "SELECT fcim, find\r\nFROM filmek\rWHERE find < 3\nORDER BY find");
    shop.exec({"update filmek set fcim = 'Új cím' where find = 1"});
    Form1->Button1->Click();
    QCOMPARE(GridTitles(Form1->DBGrid1), (QStringList{"FCIM", "FIND"}));
    QCOMPARE(GridRows(Form1->DBGrid1), (QStringList{"Új cím|1", "Macskafogó|2"}));
}

void TestMainWindow::overdueMoment()
{
    TestShop shop(TestShop::Empty);
    SeedFixedShop(shop);
    // Rental 7 below names film 99, which does not exist; with the foreign key in place the server
    // would refuse the insert.
    shop.exec({"alter table kolcsonzes drop constraint FK_KOLCSONZES_FILMEK"});
    shop.exec(
        {// due exactly at the moment, a second later, returned late, a film that is gone
         "insert into kolcsonzes values (4, 1, 4, 1, '2026-12-14 13:05:09', '2026-12-15 13:05:09', null)",
         "insert into kolcsonzes values (5, 1, 4, 1, '2026-12-14 13:05:10', '2026-12-15 13:05:10', null)",
         "insert into kolcsonzes values (6, 2, 1, 1, '2026-11-01 10:00:00', '2026-11-02 10:00:00', "
         "'2026-12-01 10:00:00')",
         "insert into kolcsonzes values (7, 2, 99, 1, '2026-11-01 10:00:00', '2026-11-02 10:00:00', null)"});
    RunningProgram program;
    rtl::SetFixedNow(At("2026.12.15 13:05:09"));
    Form1->Button10->Click();
    QVERIFY(program.errors.isEmpty());
    // Index 4 is the fifth line of the statement, where the moment stands as text in the program's
    // own date and time format.
    QCOMPARE(DataModule3->IBQuery1->SQL()->Lines().value(4),
             QString("and kdlejar <= \"2026.12.15 13:05:09\""));
    // A condition put in twice, or a line lost, would change this count.
    QCOMPARE(DataModule3->IBQuery1->SQL()->Count(), 6);
    QCOMPARE(GridTitles(Form1->DBGrid1),
             (QStringList{"KIND", "TVEZNEV", "TKERNEV", "FCIM", "KDATUM", "AROSSZEG", "ARLEJAR"}));
    // At 13:05:09 rental 4, due at that very second, is listed because the comparison is <=.
    // Rental 5 is due one second later, rental 6 has been returned and rental 7 has no film to
    // give a title, so all three stay out. Rental 2 comes from the fixed shop.
    QCOMPARE(GridRows(Form1->DBGrid1), (QStringList{"2|Kovács|Béla|Kontroll|2026.12.08 12:00:00|800|48",
                                                    "4|Kovács|Anna|Vuk|2026.12.14 13:05:09|500|24"}));
}

// At midnight the moment's text is the date alone, without 00:00:00. The server reads a bare date
// as midnight, so the comparison still holds for a rental due at exactly that time.
void TestMainWindow::overdueAtMidnight()
{
    TestShop shop(TestShop::Empty);
    SeedFixedShop(shop);
    RunningProgram program;
    rtl::SetFixedNow(At("2026.12.20"));
    Form1->Button10->Click();
    QCOMPARE(DataModule3->IBQuery1->SQL()->Lines().value(4), QString("and kdlejar <= \"2026.12.20\""));
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 2); // rental 3 falls due at that midnight
}

// Each format carries a double quote that would end the literal, followed by a condition that is
// true for every row. The first two rows hold the same date format, once wrapped in quotes in the
// settings file and once bare.
void TestMainWindow::regionalFormatCannotRewriteOverdue_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("date format, quoted")
        << R"(ShortDateFormat="yyyy.MM.dd'" or 1=1 or kdlejar <= "'yyyy.MM.dd")";
    QTest::newRow("date format") << R"(ShortDateFormat=yyyy.MM.dd'" or 1=1 or kdlejar <= "'yyyy.MM.dd)";
    QTest::newRow("time format") << R"(LongTimeFormat=H:mm:ss" or 1=1 or kdlejar <= "H:mm:ss)";
}

// The overdue statement holds the moment's text; a format from quendra.ini that could close its
// literal is refused at start-up, and the report runs with the default.
void TestMainWindow::regionalFormatCannotRewriteOverdue()
{
    QFETCH(QString, setting);
    TestShop shop(TestShop::Empty);
    SeedFixedShop(shop);
    // Written before the program is built, since the settings are read during start-up.
    shop.writeFile("quendra.ini", ("[Regional]\n" + setting + "\n").toUtf8());
    RunningProgram program;
    QCOMPARE(program.errors.size(), 1);
    // The format itself contains further equals signs, as in "1=1" and "<=", so only the part
    // before the first one is the setting's name, for example ShortDateFormat.
    const QString name = setting.section('=', 0, 0);
    QVERIFY2(program.errors.first().startsWith("A quendra.ini [Regional] részének " + name + " beállítása"),
             qPrintable(program.errors.first()));
    rtl::SetFixedNow(At("2026.12.15 12:00:00"));
    Form1->Button10->Click();
    // Still the one error from start-up: the report itself ran without another.
    QCOMPARE(program.errors.size(), 1);
    QCOMPARE(DataModule3->IBQuery1->SQL()->Lines().value(4),
             QString("and kdlejar <= \"2026.12.15 12:00:00\""));
    // Only rental 2 is overdue at this moment; a condition true for every row would have let
    // others in.
    QCOMPARE(GridRows(Form1->DBGrid1), QStringList{"2|Kovács|Béla|Kontroll|2026.12.08 12:00:00|800|48"});
}

void TestMainWindow::unreadableQueryFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size"); // the file's size, made sparse; removed when negative
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("table");
    const auto add = [](const char* name, const char* button, const char* file, qint64 size,
                        const char* reason, const char* label, const char* table) {
        QTest::newRow(name) << QString(button) << QString(file) << size << QString(reason) << QString(label)
                            << QString(table);
    };
    // The label changes before the file is read, and a list view sets CurrentTable only after it,
    // so the customers' failure leaves "filmek" from the start. A report sets its table before
    // reading, so the next row expects "kolcsonzes".
    add("customers, missing", "Button2", "tagok.sql", -1, "No such file or directory", "Ügyfelek", "filmek");
    add("films out, missing", "Button11", "kintlevof.sql", -1, "No such file or directory",
        "Kint lévő filmek", "kolcsonzes");
    // 100 * 1024 * 1024 is the 104857600 in the message; the limit it names, 1048576, is 1024 *
    // 1024.
    add("customers, 100 MB", "Button2", "tagok.sql", qint64(100) * 1024 * 1024,
        "The file is 104857600 bytes long; at most 1048576 bytes are read", "Ügyfelek", "filmek");
}

// A view's query file that cannot be read stops the view with the file-open error, which names the
// file; a file far too large is refused before it is read.
void TestMainWindow::unreadableQueryFile()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    QFETCH(QString, label);
    QFETCH(QString, table);
    TestShop shop;
    QFile query(shop.path("sql-select/" + file));
    QVERIFY(size < 0 ? query.remove() : query.resize(size));
    RunningProgram program;
    program.errors.clear(); // the rental window's lists read the same files at start-up
    QTest::mouseClick(viewButton(button), Qt::LeftButton);
    QCOMPARE(program.errors.size(), 1);
    QCOMPARE(program.errors.first(),
             QString("Cannot open file \"%1\". %2.").arg(shop.path("sql-select/" + file), reason));
    QCOMPARE(Form1->Label2->Caption(), label);
    QCOMPARE(CurrentTable, table);
    QCOMPARE(CurrentKeyField, QString("find"));
    // The films shown since start-up must be gone as well, or they would stand under the label of
    // a view that failed.
    QVERIFY(!DataModule3->IBQuery1->Active());
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), 0);
    QCOMPARE(Form1->DBGrid1->model()->columnCount(), 0);
}

// Here the file is readable and the server refuses its statement, so the failure comes later than
// in unreadableQueryFile: CurrentTable has already moved on to "penzugy". The server reports the
// unquoted column name in capitals.
void TestMainWindow::rejectedStatement()
{
    TestShop shop;
    shop.writeFile("sql-select/penzugy.sql", "SELECT nincs FROM penzugy");
    RunningProgram program;
    program.errors.clear();
    Form1->Button6->Click();
    QCOMPARE(program.errors.size(), 1);
    QVERIFY2(program.errors.first().contains("Column unknown\nNINCS"), qPrintable(program.errors.first()));
    QCOMPARE(CurrentTable, QString("penzugy"));
    QCOMPARE(Form1->DBGrid1->model()->columnCount(), 0);
}

void TestMainWindow::unreachableAtStartUp()
{
    TestShop shop;
    // The database is moved away before the start, so the very first connection fails.
    QVERIFY(QFile::rename(shop.databasePath(), shop.path("elsewhere.gdb")));
    RunningProgram program;
    // The main window's error, then one from each later window that opens a data set.
    QVERIFY(program.errors.size() > 1);
    for (const QString& error : program.errors)
        QVERIFY2(error.contains("database.gdb"), qPrintable(error));
    program.errors.clear();
    QCOMPARE(Form1->Left(), 100);
    QCOMPARE(Form1->Label2->Caption(), QString("Filmek"));
    QCOMPARE(CurrentTable, QString("filmek"));
    // A good start leaves this button off, as startUp checks. Here the films view failed after
    // setting its label and table but before it came to the buttons.
    QVERIFY(Form1->Button14->Enabled());
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), 0);
    // The server (here: the file) is back: the first view action works.
    QVERIFY(QFile::rename(shop.path("elsewhere.gdb"), shop.databasePath()));
    // The click has to connect again by itself; the program is not restarted.
    Form1->Button2->Click();
    QVERIFY(program.errors.isEmpty());
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 10);
}

// Settings that cannot be read end the start-up before any window, as the program's entry runs it:
// the box names the file, and no database is opened in the place of the one they name.
void TestMainWindow::unreadableSettings()
{
    TestShop shop;
    shop.writeFile("quendra.ini",
                   QStringEncoder(QStringConverter::Utf16LE)(u"[Database]\r\nName=srv:/q.gdb\r\n"));
    QStringList errors;
    // CreateProgram is run directly and not through RunningProgram, because the start is meant to
    // fail; the hook collects the text in place of a box that would wait for an answer.
    SetErrorBoxHook([&errors](const QString& text) { errors << text; });
    QVERIFY(!Dispatch(CreateProgram));
    // The hook refers to the local list and must not outlive it.
    SetErrorBoxHook({});
    QCOMPARE(errors,
             QStringList{QString("A(z) „%1” beállításfájl nem olvasható: a(z) 1. sora nem UTF-8 kódolású "
                                 "szöveg. Mentse el a fájlt UTF-8 kódolással.")
                             .arg(shop.path("quendra.ini"))});
    QVERIFY(!DataModule3);
    QVERIFY(!Form1);
    QVERIFY(!Application->MainForm());
}

void TestMainWindow::exitClosesConnection_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("Kilép") << false;
    QTest::newRow("Kilépés") << true;
}

// Leaving by the button or the menu closes the transaction and the connection at once, while the
// objects still exist. The close box differs: closeBoxEndsProgram finds the database still
// connected.
void TestMainWindow::exitClosesConnection()
{
    QFETCH(bool, menu);
    TestShop shop;
    RunningProgram program;
    // Shown first, so that the later check for a hidden window proves that the exit hid it.
    Form1->Show();
    menu ? Form1->Kilps1->Click() : Form1->Button4->Click();
    QVERIFY(program.errors.isEmpty());
    QVERIFY(!DataModule3->IBDatabase1->Connected());
    QVERIFY(!DataModule3->IBTransaction1->InTransaction());
    QVERIFY(!Form1->isVisible());
    QVERIFY(forms::Application->Terminated());
}

// The inner block ends the program before the test does, so the last checks can see that the
// global pointers were reset and that the shop can be read afterwards with its 20 films intact.
void TestMainWindow::closeBoxEndsProgram()
{
    TestShop shop;
    {
        RunningProgram program;
        Form1->Show();
        Form1->close(); // the title bar's close box
        QVERIFY(forms::Application->Terminated());
        QVERIFY(DataModule3->IBDatabase1->Connected()); // committed when the objects go
    }
    QVERIFY(DataModule3 == nullptr && Form1 == nullptr);
    QCOMPARE(shop.scalar("select count(*) from filmek"), QString("20"));
}

// No button of the main window is a default button: Enter in the search text searches nothing,
// while Enter on a focused button presses it, as Space does.
void TestMainWindow::enterPressesOnlyTheFocusedButton()
{
    TestShop shop(TestShop::Empty);
    SeedFixedShop(shop);
    RunningProgram program;
    Form1->Show();
    // Setting the focus needs a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->Button2->Click();
    Form1->Edit1->SetText("Péter");
    Form1->Edit1->setFocus();
    // Return on the main keyboard and Enter on the keypad are different keys in Qt, so both are
    // tried.
    QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    QTest::keyClick(Form1->Edit1, Qt::Key_Enter, Qt::KeypadModifier);
    // The searched customer is not in the first row, so a search set off by either key would have
    // moved the record away from 0.
    QCOMPARE(DataModule3->IBQuery1->RecNo(), 0);
    Form1->Button13->setFocus();
    QTest::keyClick(Form1->Button13, Qt::Key_Return);
    // RecNo counts from 0, so the hit is the second customer listed.
    QCOMPARE(DataModule3->IBQuery1->RecNo(), 1);
    Form1->Button3->setFocus();
    QTest::keyClick(Form1->Button3, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(Form1->Label2->Caption(), QString("Kölcsönzések"));
    QVERIFY(program.errors.isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
