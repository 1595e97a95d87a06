// What the main window gives beyond its views, in the running program: sorting by a column title,
// find next, copying rows, printing and saving the list, the rental slip, and the menu that holds
// them. Printouts are written as PDF by the code that feeds the preview and read with pdftotext.

#include "ProgramFixture.h"
#include "RentalSlip.h"
#include "Unit8.h"
#include "Unit9.h"
#include "dbctrls/ListPrintout.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>

using namespace forms;
using namespace dbctrls;

namespace {

db::TDataSet* shared() { return DataModule3->IBQuery1; }

QStringList keysShown()
{
    QStringList keys;
    for (const QString& row : GridRows(Form1->DBGrid1))
        keys << row.section('|', 0, 0);
    return keys;
}

void clickTitle(TDBGrid* grid, int column)
{
    QHeaderView* titles = grid->horizontalHeader();
    const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                    titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents(); // the sort runs from the event loop once the click is over
}

QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The values of a CSV text as a spreadsheet reads them: ';' between values, quotes around a value
// that holds one, a quote or a line end, doubled quotes inside.
QList<QStringList> readCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                value += text[++i];
            else if (c == '"')
                quoted = false;
            else
                value += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            row << value;
            value.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row << value;
            rows << row;
            row.clear();
            value.clear();
            ++i;
        } else {
            value += c;
        }
    }
    return rows;
}

} // namespace

class TestListTools : public ProgramTest {
    Q_OBJECT
protected:
    void started() override { showMainWindow(); }

private slots:
    void menuKeepsItsItems();
    void menuPerView_data();
    void menuPerView();
    void sortByTitle();
    void sortIsOneChange();
    void commandsActOnSortedRows();
    void sortEveryView();
    void sortKeepsTheRows_data();
    void sortKeepsTheRows();
    void sortStaysLazy();
    void findNext_data();
    void findNext();
    void findNextKeys();
    void findNextGivenUp();
    void copyRows();
    void copyInOtherGrids();
    void saveCsv();
    void saveCsvGivenUpWritesNothing();
    void printList();
    void printLongList();
    void rentalSlip();
    void rentalSlipWithoutRows();
};

void TestListTools::menuKeepsItsItems()
{
    TMainMenu* bar = Form1->MainMenu1;
    QCOMPARE(bar->actions().size(), 2);
    QCOMPARE(bar->actions().at(0), Form1->File1->Action());
    QCOMPARE(bar->actions().at(1), Form1->About1->Action());
    QCOMPARE(Form1->File1->Caption(), QString("File"));
    QCOMPARE(Form1->About1->Caption(), QString("About"));
    QCOMPARE(Form1->About1->Count(), 2);
    QCOMPARE(Form1->About1->Items(0), Form1->Hasznlat1);
    QCOMPARE(Form1->About1->Items(1), Form1->Nvjegy1);
    // The new items stand above "Kilépés", which stays last.
    const QList<TMenuItem*> file = {Form1->PrintList, Form1->SaveListAsCsv, Form1->PrintRentalSlip,
                                    Form1->ListToolsSeparator, Form1->Kilps1};
    QCOMPARE(Form1->File1->Count(), file.size());
    for (int i = 0; i < file.size(); ++i)
        QCOMPARE(Form1->File1->Items(i), file[i]);
    QCOMPARE(Form1->PrintList->Caption(), QString("Lista nyomtatása…"));
    QCOMPARE(Form1->SaveListAsCsv->Caption(), QString("Lista mentése CSV-be…"));
    QCOMPARE(Form1->PrintRentalSlip->Caption(), QString("Kölcsönzési bizonylat nyomtatása…"));
    QVERIFY(Form1->ListToolsSeparator->Action()->isSeparator());
    QCOMPARE(Form1->Kilps1->Caption(), QString("Kilépés"));
    for (TMenuItem* item : file)
        QVERIFY(item->Action()->shortcut().isEmpty());
}

void TestListTools::menuPerView_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("slip");
    QTest::newRow("films") << "Button1" << false;
    QTest::newRow("customers") << "Button2" << false;
    QTest::newRow("film categories") << "Button5" << false;
    QTest::newRow("price categories") << "Button6" << false;
    QTest::newRow("rentals") << "Button3" << true;
    QTest::newRow("films out") << "Button11" << false;
    QTest::newRow("overdue") << "Button10" << false;
}

void TestListTools::menuPerView()
{
    QFETCH(QString, view);
    QFETCH(bool, slip);
    QVERIFY(!Form1->PrintRentalSlip->Enabled()); // the films view at start-up
    Form1->Button3->Click();
    const QHash<QString, TButton*> buttons = {{"Button1", Form1->Button1},  {"Button2", Form1->Button2},
                                              {"Button5", Form1->Button5},  {"Button6", Form1->Button6},
                                              {"Button3", Form1->Button3},  {"Button11", Form1->Button11},
                                              {"Button10", Form1->Button10}};
    QTest::mouseClick(buttons.value(view), Qt::LeftButton);
    QCOMPARE(Form1->PrintRentalSlip->Enabled(), slip);
    QVERIFY(Form1->PrintList->Enabled());
    QVERIFY(Form1->SaveListAsCsv->Enabled());
    QVERIFY(Form1->Kilps1->Enabled());
    QVERIFY(errors().isEmpty());
}

void TestListTools::sortByTitle()
{
    Form1->Button3->Click(); // rentals 1, 2, 3 by key
    TDBGrid* grid = Form1->DBGrid1;
    const QString file = DataModule3->IBQuery1->SQL()->Text();
    QCOMPARE(grid->SortMarkerColumn(), -1);
    grid->setColumnWidth(1, 150); // widened by the clerk
    clickTitle(grid, 5);          // KDLEJAR: 2026.12.02, 12.10, 12.20
    QCOMPARE(grid->columnWidth(1), 150);
    QCOMPARE(keysShown(), (QStringList{"1", "2", "3"}));
    QCOMPARE(grid->SortMarkerColumn(), 5);
    QVERIFY(!grid->SortMarkerDescending());
    clickTitle(grid, 5);
    QCOMPARE(keysShown(), (QStringList{"3", "2", "1"}));
    QVERIFY(grid->SortMarkerDescending());
    QVERIFY(grid->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 5);
    // Another column starts ascending; nulls come first; the key breaks the tie of the two out.
    clickTitle(grid, 6);
    QCOMPARE(keysShown(), (QStringList{"2", "3", "1"}));
    clickTitle(grid, 6);
    QCOMPARE(keysShown(), (QStringList{"1", "2", "3"}));
    // The view, its state and the current row are those of a fresh listing.
    QCOMPARE(Form1->Label2->Caption(), QString("Kölcsönzések"));
    QCOMPARE(CurrentTable, QString("kolcsonzes"));
    QCOMPARE(shared()->RecNo(), 0);
    QVERIFY(Form1->Button14->Enabled());
    // Choosing the view again lists it in its file's order.
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QCOMPARE(DataModule3->IBQuery1->SQL()->Text(), file);
    QCOMPARE(keysShown(), (QStringList{"1", "2", "3"}));
    QCOMPARE(grid->SortMarkerColumn(), -1);
    QVERIFY(!grid->horizontalHeader()->isSortIndicatorShown());
    clickTitle(grid, 0);
    clickTitle(grid, 0);
    QCOMPARE(keysShown(), (QStringList{"3", "2", "1"}));
    QVERIFY(errors().isEmpty());
}

// A sort is one reading again for the grid, not a close and an open; the order is the query's, so
// it outlasts a close and an open of the same statement (a lost connection's, say), and goes with
// the statement.
void TestListTools::sortIsOneChange()
{
    Form1->Button3->Click();
    TDBGrid* grid = Form1->DBGrid1;
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(grid->model(), &QAbstractItemModel::layoutChanged);
    clickTitle(grid, 5);
    clickTitle(grid, 5);
    QCOMPARE(keysShown(), (QStringList{"3", "2", "1"}));
    QCOMPARE(resets.count(), 2);
    QCOMPARE(layouts.count(), 0);
    shared()->Close();
    QCOMPARE(grid->SortMarkerColumn(), -1); // nothing listed, no arrow
    shared()->Open();
    QCOMPARE(keysShown(), (QStringList{"3", "2", "1"}));
    QCOMPARE(grid->SortMarkerColumn(), 5);
    QVERIFY(grid->SortMarkerDescending());
    QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 5);
    // A refused sort leaves the order and the arrow as they were.
    shop_->writeFile("sql-select/filmek.sql",
                     "SELECT FIRST 3 find, fcim || '' FROM filmek ORDER BY find DESC");
    Form1->Button1->Click();
    QCOMPARE(grid->SortMarkerColumn(), -1);
    resets.clear();
    clickTitle(grid, 0);
    QCOMPARE(errors().size(), 1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(keysShown(), (QStringList{"4", "3", "2"}));
    QCOMPARE(grid->SortMarkerColumn(), -1);
}

void TestListTools::commandsActOnSortedRows()
{
    TDBGrid* grid = Form1->DBGrid1;
    // "Visszahozva" on the first row of the rentals sorted by key, descending: rental 3.
    Form1->Button3->Click();
    clickTitle(grid, 0);
    clickTitle(grid, 0);
    QCOMPARE(grid->FirstColumnText(), QString("3"));
    Form1->Button14->Click();
    QVERIFY(!shop_->scalar("select visszahozva from kolcsonzes where kind = 3").isEmpty());
    QVERIFY(shop_->scalar("select visszahozva from kolcsonzes where kind = 2").isEmpty());
    // "Törlés" on the first film by title, descending: Vuk (4).
    Form1->Button1->Click();
    clickTitle(grid, 1);
    clickTitle(grid, 1);
    QCOMPARE(keysShown(), (QStringList{"4", "3", "2", "1"}));
    MessageDlgSetNextAnswer(mrYes);
    Form1->Button9->Click();
    QCOMPARE(shop_->scalar("select count(*) from filmek where find = 4"), QString("0"));
    QCOMPARE(shop_->scalar("select count(*) from filmek"), QString("3"));
    // "Keresés" finds in the sorted order, and without a match stops on the sorted list's last row.
    Form1->Button2->Click(); // Kovács Anna 1, Nagy Péter 2, Kovács Béla 3
    clickTitle(grid, 2);     // by given name: Anna, Béla, Péter
    Form1->Edit1->SetText("Kovács");
    Form1->Button13->Click();
    QCOMPARE(grid->FirstColumnText(), QString("1"));
    Form1->Edit1->SetText("nincs ilyen");
    Form1->Button13->Click();
    QCOMPARE(grid->FirstColumnText(), QString("2"));
    QVERIFY(errors().isEmpty());
}

// Every column of every view, both ways, on the demo shop's files: the server takes each sorted
// statement and lists the same rows.
void TestListTools::sortEveryView()
{
    program_.reset();
    shop_ = std::make_unique<TestShop>(TestShop::Demo);
    program_ = std::make_unique<RunningProgram>();
    rtl::SetFixedNow(At("2026.12.15 12:00:00"));
    TDBGrid* grid = Form1->DBGrid1;
    for (TButton* view : {Form1->Button1, Form1->Button2, Form1->Button5, Form1->Button6, Form1->Button3,
                          Form1->Button11, Form1->Button10}) {
        view->Click();
        QStringList unsorted = GridRows(grid);
        unsorted.sort();
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            for (bool descending : {false, true}) {
                clickTitle(grid, column);
                QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
                QCOMPARE(grid->SortMarkerColumn(), column);
                QCOMPARE(grid->SortMarkerDescending(), descending);
                QStringList sorted = GridRows(grid);
                sorted.sort();
                QCOMPARE(sorted, unsorted);
            }
    }
}

// Films 1 A tanú (1969), 2 Kontroll (2003), 3 Macskafogó (1986), 4 Vuk (1981).
void TestListTools::sortKeepsTheRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("keys"); // after the click; empty when the sort is refused
    QTest::addColumn<QString>("error");
    const auto add = [](const char* name, const char* file, int column, const QStringList& keys,
                        const QString& error = {}) {
        QTest::newRow(name) << file << column << keys << error;
    };
    add("ROWS", "SELECT find, fcim, fev, fkatind\r\nFROM filmek\r\nORDER BY find DESC ROWS 2\r\n", 1,
        {"3", "4"});
    add("FIRST", "SELECT FIRST 2 find, fcim, fev FROM filmek ORDER BY fev;", 1, {"1", "4"});
    add("OFFSET and FETCH",
        "SELECT find, fcim FROM filmek ORDER BY find OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY", 1, {"2", "3"});
    add("q'{…}'", "SELECT find, q'{it's ORDER BY 2}' AS megj, fev FROM filmek", 2, {"1", "4", "3", "2"});
    add("an unnamed column", "SELECT FIRST 3 find, fcim || '' FROM filmek ORDER BY find", 0, {},
        "A lista nem rendezhető oszlop szerint: az utasítása a sorok egy részét adja (FIRST, SKIP, ROWS, "
        "OFFSET "
        "vagy FETCH), és így minden oszlopának saját név kell. A(z) 2. oszlopnak nincs neve: a "
        "lekérdezésfájlban adjon neki egyet (… AS név).");
}

// A click on a title lists the view's own rows, in a new order: a file that picks some rows by
// its own order keeps them, a literal stays as written. What cannot be sorted so says why and
// leaves the list as it was.
void TestListTools::sortKeepsTheRows()
{
    QFETCH(QString, file);
    QFETCH(int, column);
    QFETCH(QStringList, keys);
    QFETCH(QString, error);
    shop_->writeFile("sql-select/filmek.sql", file.toUtf8());
    Form1->Button1->Click();
    TDBGrid* grid = Form1->DBGrid1;
    QStringList unsorted = GridRows(grid);
    clickTitle(grid, column);
    if (!error.isEmpty()) {
        QCOMPARE(errors(), QStringList{error});
        QCOMPARE(GridRows(grid), unsorted);
        QCOMPARE(grid->SortMarkerColumn(), -1);
        return;
    }
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(keysShown(), keys);
    QCOMPARE(grid->SortMarkerColumn(), column);
    QStringList sorted = GridRows(grid);
    sorted.sort();
    unsorted.sort();
    QCOMPARE(sorted, unsorted);
    if (file.contains("megj"))
        for (const QString& row : sorted)
            QCOMPARE(row.section('|', 1, 1), QString("it's ORDER BY 2"));
}

void TestListTools::sortStaysLazy()
{
    UseLongFilmsView(*shop_, 3000);
    TDBGrid* grid = Form1->DBGrid1;
    clickTitle(grid, 0);
    clickTitle(grid, 0);
    QCoreApplication::processEvents();
    QCOMPARE(grid->FirstColumnText(), QString("2999"));
    QVERIFY(!shared()->AllFetched());
    QVERIFY2(shared()->RecordCount() < 200, qPrintable(QString::number(shared()->RecordCount())));
    // Ctrl+End still reaches the last row of the sorted list.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->FirstColumnText(), QString("0"));
    QVERIFY(errors().isEmpty());
}

// Customers: Kovács Anna (Budapest, 1985), Nagy Péter (Szeged, 1978), Kovács Béla (Pécs, 1990),
// and one with nulls but the name.
void TestListTools::findNext_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("marked");
    QTest::newRow("part of a field") << 0 << "agy" << 1 << false;
    QTest::newRow("the next row, not the current") << 0 << "Kovács" << 2 << false;
    QTest::newRow("case ignored") << 0 << "KOVÁCS" << 2 << false;
    QTest::newRow("accents count") << 0 << "kovacs" << 0 << true;
    QTest::newRow("wraps to the top") << 2 << "kovács" << 0 << false;
    QTest::newRow("the current row last") << 1 << "péter" << 1 << false;
    QTest::newRow("a number's text") << 0 << "99" << 2 << false;
    QTest::newRow("past a null field") << 0 << "üres" << 3 << false;
    QTest::newRow("nothing found") << 1 << "nincs ilyen" << 1 << true;
    QTest::newRow("an empty search box: nothing happens") << 1 << "" << 1 << false;
}

void TestListTools::findNext()
{
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(int, to);
    QFETCH(bool, marked);
    shop_->exec({"insert into tagok values (4, 'Üres', null, null, null, null)"});
    Form1->Button2->Click();
    Form1->DBGrid1->setCurrentIndex(Form1->DBGrid1->model()->index(from, 1));
    Form1->Edit1->SetText(text);
    Form1->DBGrid1->setFocus();
    QTest::keyClick(Form1->DBGrid1, Qt::Key_F3);
    QCOMPARE(shared()->RecNo(), to);
    QCOMPARE(Form1->DBGrid1->currentIndex().row(), to);
    QCOMPARE(Form1->Edit1->Marked(), marked);
    QVERIFY(errors().isEmpty());
}

void TestListTools::findNextKeys()
{
    Form1->Button2->Click();
    Form1->DBGrid1->setFocus();
    // Ctrl+F puts the cursor into the search box, its text selected for typing over.
    Form1->Edit1->SetText("régi");
    QTest::keyClick(Form1->DBGrid1, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Edit1));
    QCOMPARE(Form1->Edit1->selectedText(), QString("régi"));
    QTest::keyClicks(Form1->Edit1, "nagy");
    // F3 from the search box finds; again it goes on and comes round to the same row.
    QTest::keyClick(Form1->Edit1, Qt::Key_F3);
    QCOMPARE(shared()->RecNo(), 1);
    QTest::keyClick(Form1->Edit1, Qt::Key_F3);
    QCOMPARE(shared()->RecNo(), 1);
    // A miss marks the box as "Keresés" does, with the current row kept, until the text changes.
    QTest::keyClicks(Form1->Edit1, "x");
    QTest::keyClick(Form1->Edit1, Qt::Key_F3);
    QVERIFY(Form1->Edit1->Marked());
    QCOMPARE(shared()->RecNo(), 1);
    QTest::keyClick(Form1->Edit1, Qt::Key_Backspace);
    QVERIFY(!Form1->Edit1->Marked());
    // "Keresés" keeps its exact meaning: a part of a name does not match, the last row is current.
    Form1->Button13->Click();
    QCOMPARE(shared()->RecNo(), 2);
    QVERIFY(Form1->Edit1->Marked());
    // The mark is the miss of that list's search: another view never searched shows none.
    Form1->Button1->Click();
    QVERIFY(!Form1->Edit1->Marked());
    QCOMPARE(Form1->Edit1->Text(), QString("nagy"));
    QVERIFY(errors().isEmpty());
}

void TestListTools::findNextGivenUp()
{
    UseLongFilmsView(*shop_, 3000);
    Form1->Edit1->SetText("2990");
    GiveUpNextLongWorkAfter(1000);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_F3);
    QCOMPARE(shared()->RecNo(), 0);
    QVERIFY(!Form1->Edit1->Marked());
    QTest::keyClick(Form1->DBGrid1, Qt::Key_F3);
    QCOMPARE(shared()->RecNo(), 2990);
    QVERIFY(errors().isEmpty());
}

void TestListTools::copyRows()
{
    shop_->exec({"insert into filmek values (5, 'Tab\there, \"quoted\"', 2020, 1)"});
    Form1->Button1->Click();
    TDBGrid* grid = Form1->DBGrid1;
    grid->setFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The current row.
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString("FIND\tFCIM\tFEV\tFKATIND\n2\tKontroll\t2003\t2\n"));
    // Shift+Down selects whole rows.
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(shared()->RecNo(), 4);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString("FIND\tFCIM\tFEV\tFKATIND\n"
                                        "2\tKontroll\t2003\t2\n"
                                        "3\tMacskafogó\t1986\t1\n"
                                        "4\tVuk\t1981\t1\n"
                                        "5\t\"Tab\there, \"\"quoted\"\"\"\t2020\t1\n"));
    // Ctrl+click picks rows one by one; a plain click selects one cell again.
    const auto click = [&](int row, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods,
                          grid->visualRect(grid->model()->index(row, 1)).center());
    };
    click(0, Qt::NoModifier);
    click(2, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(),
             QString("FIND\tFCIM\tFEV\tFKATIND\n1\tA tanú\t1969\t1\n3\tMacskafogó\t1986\t1\n"));
    click(3, Qt::NoModifier);
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 1);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString("FIND\tFCIM\tFEV\tFKATIND\n4\tVuk\t1981\t1\n"));
    // A click on a title selects nothing.
    clickTitle(grid, 3);
    QVERIFY(grid->selectionModel()->selectedIndexes().size() <= 1);
    QVERIFY(errors().isEmpty());
}

void TestListTools::copyInOtherGrids()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A picker of the new rental window is read-only: it copies rows.
    TDBGrid* picker = Form9->DBGrid2;
    picker->DataSet()->First();
    QTest::keyClick(picker, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text().section('\n', 1, 1), QString("1\tA tanú\t1969\t1"));
    // An editor's grid can write: Ctrl+C copies the cell, as Qt's views do.
    Form8->Show();
    TDBGrid* editor = Form8->DBGrid1;
    editor->setCurrentIndex(editor->model()->index(0, 1));
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString("A tanú"));
    QCOMPARE(editor->selectionMode(), QAbstractItemView::SingleSelection);
    Form8->Close();
}

void TestListTools::saveCsv()
{
    shop_->exec(
        {"create table vegyes (n integer, t varchar(40), x double precision, d date, c char(3))",
         "insert into vegyes values (1, 'a;b', 1.5, '2026-12-15 13:05:09', 'á')",
         "insert into vegyes values (2, 'say \"hi\"', -0.25, '2026-12-15 00:00:00', null)",
         "insert into vegyes values (3, 'line one' || ascii_char(13) || ascii_char(10) || 'line two', "
         "null, null, 'x')",
         "insert into vegyes values (4, 'árvíztűrő fúrógép', 1000000, '2026-01-02 03:04:05', '')"});
    shop_->writeFile("sql-select/filmek.sql", "SELECT n, t, x, d, c FROM vegyes ORDER BY n");
    Form1->Button1->Click();
    const QString path = shop_->path("lista.csv");
    SaveFileDialogSetNextAnswer(path);
    Form1->SaveListAsCsv->Click();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains("1;\"a;b\";1,5;2026.12.15 13:05:09;á  \r\n"));
    QVERIFY(bytes.contains(";-0,25;2026.12.15;\r\n"));
    // Read back, it is the grid: titles, then every row's field texts.
    const QList<QStringList> csv = readCsv(QString::fromUtf8(bytes.mid(3)));
    QCOMPARE(csv.value(0), GridTitles(Form1->DBGrid1));
    QStringList rows;
    for (const QStringList& row : csv.mid(1))
        rows << row.join('|');
    QCOMPARE(rows, GridRows(Form1->DBGrid1));
    QCOMPARE(csv.value(3).value(1), QString("line one\r\nline two"));
    QCOMPARE(csv.value(4).value(2), QString("1000000"));
    // Cancelled in the file dialog, nothing is written.
    QFile::remove(path);
    SaveFileDialogSetNextAnswer(QString());
    Form1->SaveListAsCsv->Click();
    QVERIFY(!QFile::exists(path));
    QVERIFY(errors().isEmpty());
}

void TestListTools::saveCsvGivenUpWritesNothing()
{
    UseLongFilmsView(*shop_, 3000);
    const QString path = shop_->path("lista.csv");
    // A file of that name stays as it was; a new one is not made.
    shop_->writeFile("lista.csv", "régi");
    for (const QString& name : {path, shop_->path("uj.csv")}) {
        GiveUpNextLongWorkAfter(500);
        SaveFileDialogSetNextAnswer(name);
        Form1->SaveListAsCsv->Click();
        QVERIFY(errors().isEmpty());
        QCOMPARE(shared()->RecNo(), 0);
    }
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("régi"));
    QVERIFY(!QFile::exists(shop_->path("uj.csv")));
    QCOMPARE(QDir(shop_->dir()).entryList({"*.csv*", "*.new"}).size(), 1);
    old.close();
    // Asked again, every row is written.
    SaveFileDialogSetNextAnswer(path);
    Form1->SaveListAsCsv->Click();
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(readCsv(QString::fromUtf8(old.readAll().mid(3))).size(), 3001);
}

void TestListTools::printList()
{
    Form1->Button3->Click();
    clickTitle(Form1->DBGrid1, 0);
    clickTitle(Form1->DBGrid1, 0);
    const QString path = shop_->path("lista.pdf");
    WithPreview([] { Form1->PrintList->Click(); },
                [&](TPrintPreview* preview) {
                    QCOMPARE(preview->Preview()->PageCount(), 1);
                    QVERIFY(preview->windowTitle().contains("Kölcsönzések"));
                    preview->SavePdfAs(path);
                });
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    const QString text = pdfText(path);
    for (const char* expected : {"Kölcsönzések", "2026.12.15 12:00:00", "KIND", "KDATUM", "VISSZAHOZVA",
                                 "2026.12.02 9:00:00", "2026.12.20", "1/1. oldal"})
        QVERIFY2(text.contains(QString(expected)), qPrintable(QString(expected) + " not in:\n" + text));
    // In the sorted order, as shown.
    QVERIFY(text.indexOf("2026.12.19") < text.indexOf("2026.12.08 12:00:00"));
    QVERIFY(text.indexOf("2026.12.08 12:00:00") < text.indexOf("2026.12.01 10:00:00"));
}

void TestListTools::printLongList()
{
    UseLongFilmsView(*shop_, 3000);
    const QString path = shop_->path("hosszu.pdf");
    TListPrintout printout(*DataModule3->IBQuery1, "Filmek", rtl::DateTimeToStr(rtl::Now()));
    QCOMPARE(shared()->RecordCount(), 3000);
    QCOMPARE(shared()->RecNo(), 0);
    SavePdf(printout, path);
    const QString text = pdfText(path);
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() > 30, qPrintable(QString::number(pages.size())));
    const QString count = QString::number(pages.size());
    QVERIFY(pages.first().contains("1/" + count + ". oldal"));
    QVERIFY(pages.last().contains(count + "/" + count + ". oldal"));
    // Every page has the caption and the titles; every row is there once.
    int rows = 0;
    for (const QString& page : pages) {
        QVERIFY(page.contains("Filmek") && page.contains("2026.12.15 12:00:00"));
        QVERIFY(page.contains(QRegularExpression("\\bN\\s+T\\b")));
        rows += page.count(QRegularExpression("^\\s*\\d+\\s+sor\\s*$", QRegularExpression::MultilineOption));
    }
    QCOMPARE(rows, 3000);
    QVERIFY(pages.last().contains(QRegularExpression("\\b2999\\s+sor")));
}

void TestListTools::rentalSlip()
{
    Form1->Button3->Click();
    Form1->DBGrid1->setCurrentIndex(Form1->DBGrid1->model()->index(1, 0)); // rental 2
    const QString path = shop_->path("bizonylat.pdf");
    WithPreview([] { Form1->PrintRentalSlip->Click(); },
                [&](TPrintPreview* preview) {
                    QCOMPARE(preview->Preview()->PageCount(), 1);
                    preview->SavePdfAs(path);
                });
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    const QString text = pdfText(path);
    for (const char* expected :
         {"Kölcsönzési bizonylat", "Kölcsönzés száma:", "Ügyfél:", "Kovács Béla", "Film:", "Kontroll",
          "Díj:", "800 Ft", "Kölcsönzési idő:", "48 óra", "Kölcsönzés kezdete:", "2026.12.08 12:00:00",
          "Visszahozási határidő:", "2026.12.10 12:00:00", "Az ügyfél aláírása", "2026.12.15 12:00:00"})
        QVERIFY2(text.contains(QString(expected)), qPrintable(QString(expected) + " not in:\n" + text));
    QVERIFY(QRegularExpression("Kölcsönzés száma:\\s+2\\b").match(text).hasMatch());
    // The key is a bound value: a text that is no key finds no rental and changes nothing.
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, ReadRentalSlip("2 or 1=1"));
    QCOMPARE(ReadRentalSlip("3").customer, QString("Nagy Péter"));
}

void TestListTools::rentalSlipWithoutRows()
{
    shop_->exec({"delete from kolcsonzes"});
    Form1->Button3->Click();
    Form1->PrintRentalSlip->Click();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(errors().isEmpty());
}

QTEST_MAIN(TestListTools)
#include "tst_listtools.moc"
