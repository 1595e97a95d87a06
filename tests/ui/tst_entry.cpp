// The entry windows, driven through the main window's "Új felvétele" as the staff use them, with
// every outcome checked in the database.

#include "OtherDesk.h"
#include "ProgramFixture.h"
#include "Unit10.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit9.h"

#include <QToolButton>

using namespace forms;
using namespace dbctrls;

namespace {

// Ties one entry form to what the shared tests need of it. The pointers are borrowed from the
// program's forms. The order of `edits` is the order in which `type` hands out its values, so it
// must match the column order of the data rows. The rental window picks rows in grids instead of
// typing, so the tests that use it build a Window with empty `edits`.
struct Window {
    TForm* form;
    TButton* view; // the main window's view that lists the window's table
    std::vector<TEdit*> edits;
    TButton* felvesz;
    QString table;
};

// Looks a window up by the name used in the data rows and reads the global form pointers at the
// moment of the call. A name that matches none of the three branches gets the price category
// window, so a new kind of window needs its own branch before the last return.
Window window(const QString& name)
{
    if (name == "film")
        return {Form2, Form1->Button1, {Form2->Edit1, Form2->Edit2, Form2->Edit3}, Form2->Button1, "filmek"};
    if (name == "customer")
        return {Form4,
                Form1->Button2,
                {Form4->Edit1, Form4->Edit2, Form4->Edit3, Form4->Edit4, Form4->Edit5, Form4->Edit6},
                Form4->Button1,
                "tagok"};
    if (name == "film category")
        return {Form5, Form1->Button5, {Form5->Edit1, Form5->Edit2}, Form5->Button1, "fkategoria"};
    return {
        Form10, Form1->Button6, {Form10->Edit1, Form10->Edit2, Form10->Edit3}, Form10->Button1, "penzugy"};
}

// Shows the window through "Új felvétele" from its table's view and runs `inside` while it is
// open; the window must be closed when `inside` ends (by the test or by the window itself).
void addThrough(const Window& w, const std::function<void()>& inside)
{
    // The view comes first because "Új felvétele" opens the window that belongs to the table
    // listed at that moment.
    w.view->Click();
    bool ran = false;
    // Clicking Button7 does not return until the entry window closes, so `inside` has to be queued
    // beforehand. A zero timer fires as soon as the window's own event loop starts to run, when
    // the window is already open.
    QTimer::singleShot(0, [&] {
        ran = true;
        inside();
        if (w.form->isVisible()) // a failed check must not leave the modal loop running
            w.form->Close();
    });
    Form1->Button7->Click();
    // Without this flag, a click that opened no window would skip the checks in `inside` and the
    // test would still pass. A failed QVERIFY leaves only the function or lambda it stands in, so
    // the calling test goes on to its own checks after a failure here.
    QVERIFY(ran);
    QVERIFY(!w.form->isVisible());
}

// Fills the edits in order and ignores surplus values: closeBoxWritesNothing gives six values to
// windows with two or three edits, and to the rental window with none. `value()` yields an empty
// string past the end of the list, so a short list clears the remaining edits.
void type(const Window& w, const QStringList& values)
{
    for (size_t i = 0; i < w.edits.size(); ++i)
        w.edits[i]->SetText(values.value(int(i)));
}

} // namespace

// The expected keys and counts rest on the demo shop's starting rows: 20 films, 7 film categories,
// 10 customers, 4 price categories and 14 rentals. Several tests write the same new keys, such as
// film 30 or rental 15, so each of them needs the shop in its starting state.
class TestEntry : public ProgramTest {
    Q_OBJECT
public:
    TestEntry() : ProgramTest(TestShop::Demo) {}

private slots:
    void insertLands_data();
    void insertLands();
    void emptyValueWritesNothing_data();
    void emptyValueWritesNothing();
    void rejectedValueKeepsWindow_data();
    void rejectedValueKeepsWindow();
    void closeBoxWritesNothing_data();
    void closeBoxWritesNothing();
    void layout_data();
    void layout();
    void customerFocusStartsOnFelvesz();
    void enterOnFelvesz();

    void filmTakesCategoryShown();
    void filmSecondTryTakesCategoryShown();
    void filmWithoutCategories();
    void filmSecondShowingStartsAtFirstCategory();

    void rentalDueTime_data();
    void rentalDueTime();
    void rentalStartTakenAtShowing();
    void rentalListsReadAgain();
    void firstRentalOfEmptyTable();
    void rentalWithEmptyList();
    void rentalKeyTakenMeanwhile();
    void rentalRefusedOtherwiseShownOnce();
};

// `row` is the stored record with its columns joined by "|". It is read back with `check`, which
// selects by the key that was typed.
void TestEntry::insertLands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("row");
    // The closing 1 in the expected row is not typed. It is the category the window shows first,
    // stored because the navigator is left alone.
    QTest::newRow("film") << "film" << QStringList{"21", "Új film", "2020"}
                          << "select * from filmek where find = 21"
                          << "21|Új film|2020|1";
    // The apostrophe would break a statement glued together from the edits' text, and the second
    // value would end it and start a delete. Both must arrive as plain text.
    QTest::newRow("customer, hostile text")
        << "customer"
        << QStringList{"11", "O'Brien", "'); delete from filmek; --", "1990", "Budapest", "2026"}
        << "select * from tagok where tind = 11"
        << "11|O'Brien|'); delete from filmek; --|1990|Budapest|2026";
    // Two blanks must be stored as they are. Only a truly empty edit counts as missing, which
    // emptyValueWritesNothing covers.
    QTest::newRow("film category, blanks are a value")
        << "film category" << QStringList{"8", "  "} << "select * from fkategoria where fkatind = 8"
        << "8|  ";
    QTest::newRow("price category") << "price category" << QStringList{"5", "1200", "96"}
                                    << "select * from penzugy where pind = 5"
                                    << "5|1200|96";
}

void TestEntry::insertLands()
{
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    QFETCH(QString, check);
    QFETCH(QString, row);
    const Window w = window(name);
    addThrough(w, [&] {
        type(w, values);
        // A real mouse event rather than a call of `Click()`, so the way from the widget's event
        // to the handler is tested too.
        QTest::mouseClick(w.felvesz, Qt::LeftButton);
    });
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(shop_->rows(check), QStringList{row});
    // Films are counted whatever the window: 21 after the film row, otherwise still 20, which
    // shows that the delete typed as a customer's name was not run.
    QCOMPARE(shop_->scalar("select count(*) from filmek"), QString(name == "film" ? "21" : "20"));
    // The main window lists the table again, the new row included.
    QCOMPARE(CurrentTable, w.table);
    QVERIFY(GridRows(Form1->DBGrid1).contains(row.replace("1200", "1200")));
    // The edits keep their text for the next showing.
    QCOMPARE(w.edits.back()->Text(), values.back());
}

// The empty value stands first in the film category row, in the middle in the film row and last in
// the other two, so a check of only one edit would not pass.
void TestEntry::emptyValueWritesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("film") << "film" << QStringList{"21", "", "2020"};
    QTest::newRow("customer") << "customer" << QStringList{"11", "A", "B", "1990", "C", ""};
    QTest::newRow("film category") << "film category" << QStringList{"", "Western"};
    QTest::newRow("price category") << "price category" << QStringList{"5", "1200", ""};
}

void TestEntry::emptyValueWritesNothing()
{
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    const Window w = window(name);
    const QString count = "select count(*) from " + w.table;
    const QString before = shop_->scalar(count);
    Form1->Button3->Click();
    addThrough(w, [&] {
        type(w, values);
        w.felvesz->Click();
    });
    // A missing value is no error for the clerk: no message appears and the table keeps its row
    // count.
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->scalar(count), before);
    QCOMPARE(GridRows(Form1->DBGrid1).size(), before.toInt()); // its view is listed again
}

// Each row has exactly one value the server refuses. Four fail in conversion to a number, for
// example "2026.12.15" where 2026 is accepted, and the last one repeats the key of an existing
// customer.
void TestEntry::rejectedValueKeepsWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("film: year") << "film" << QStringList{"21", "Új film", "tavaly"};
    QTest::newRow("customer: registration date")
        << "customer" << QStringList{"11", "A", "B", "1990", "C", "2026.12.15"};
    QTest::newRow("film category: index") << "film category" << QStringList{"x", "Western"};
    QTest::newRow("price category: fee") << "price category" << QStringList{"5", "sok pénz", "24"};
    QTest::newRow("customer: existing id") << "customer" << QStringList{"1", "A", "B", "1990", "C", "2026"};
}

void TestEntry::rejectedValueKeepsWindow()
{
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    const Window w = window(name);
    const QString count = "select count(*) from " + w.table;
    const QString before = shop_->scalar(count);
    addThrough(w, [&] {
        type(w, values);
        w.felvesz->Click();
        QVERIFY(w.form->isVisible());
        QCOMPARE(errors().size(), 1);
        // The two accepted texts belong to the two kinds of refusal in the data: a value that
        // cannot be converted, and a key that is already taken.
        QVERIFY2(errors().first().contains("conversion error") || errors().first().contains("PRIMARY"),
                 qPrintable(errors().first()));
        QCOMPARE(w.edits.back()->Text(), values.back());
        // The refused attempt leaves the main grid without columns, and the list is not put back
        // while the window waits for a correction.
        QCOMPARE(Form1->DBGrid1->model()->columnCount(), 0);
        // Corrected, the row goes in.
        if (name.startsWith("customer"))
            w.edits[0]->SetText("11"), w.edits[5]->SetText("2026");
        else if (name == "film")
            w.edits[2]->SetText("2020");
        else if (name == "film category")
            w.edits[0]->SetText("8");
        else
            w.edits[1]->SetText("1500");
        w.felvesz->Click();
    });
    // Still one message, so the corrected attempt raised none. The count grows by exactly one, so
    // the refused attempt left no row behind.
    QCOMPARE(errors().size(), 1);
    QCOMPARE(shop_->scalar(count).toInt(), before.toInt() + 1);
}

void TestEntry::closeBoxWritesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("film") << "film";
    QTest::newRow("customer") << "customer";
    QTest::newRow("film category") << "film category";
    QTest::newRow("price category") << "price category";
    QTest::newRow("rental") << "rental";
}

void TestEntry::closeBoxWritesNothing()
{
    QFETCH(QString, name);
    // `window` does not know the rental window, and asking it for "rental" would return the price
    // category window. The Window is therefore put together here.
    const Window w =
        name == "rental" ? Window{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"} : window(name);
    const QString count = "select count(*) from " + w.table;
    const QString before = shop_->scalar(count);
    addThrough(w, [&] {
        type(w, {"99", "a", "1999", "b", "c", "2020"});
        w.form->close(); // the title bar's close box
    });
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->scalar(count), before);
    // Closing without saving still lists the window's table again, with as many rows as before.
    QCOMPARE(CurrentTable, w.table);
    QCOMPARE(GridRows(Form1->DBGrid1).size(), before.toInt());
    if (!w.edits.empty()) // the typed text waits for the next showing
        addThrough(w, [&] {
            QCOMPARE(w.edits[0]->Text(), QString("99"));
            w.form->Close();
        });
}

void TestEntry::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("frame"); // left, top, client width, client height
    QTest::newRow("film") << "film"
                          << "Új film felvétele az adatbázisba" << QRect(201, 138, 523, 294);
    QTest::newRow("customer") << "customer"
                              << "Új ügyfél felvétele" << QRect(174, 162, 506, 301);
    QTest::newRow("film category") << "film category"
                                   << "új film kategória felvétele" << QRect(217, 107, 326, 324);
    QTest::newRow("price category") << "price category"
                                    << "új árkategória felvétele" << QRect(315, 158, 403, 207);
    QTest::newRow("rental") << "rental"
                            << "Új kölcsönzés felvétele" << QRect(230, 143, 643, 483);
}

// QRect serves only as a holder of four numbers here: the form's own position and the size of its
// client area, without the title bar and frame.
void TestEntry::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, frame);
    TForm* form = name == "rental" ? Form9 : window(name).form;
    QCOMPARE(form->Caption(), caption);
    QCOMPARE(QRect(form->Left(), form->Top(), form->ClientWidth(), form->ClientHeight()), frame);
    QCOMPARE(form->BorderStyle(), bsDialog);
    // The forms exist from the start of the program but stay hidden until "Új felvétele" shows
    // them.
    QVERIFY(form->isHidden());
}

void TestEntry::customerFocusStartsOnFelvesz()
{
    const Window w = window("customer");
    addThrough(w, [&] {
        // Focus arrives with the activation of the window, which may take a few turns of the event
        // loop, so the check is repeated until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form4->Button1));
        Form4->Button1->Click(); // at once, with the edits empty: nothing written
    });
    QCOMPARE(shop_->scalar("select count(*) from tagok"), QString("10"));
    // The film window's "Felvesz" comes before the year in tab order.
    auto nextStop = [](QWidget* from) {
        // Qt's focus chain is a ring that also holds widgets Tab passes over, such as labels.
        // Those are skipped, and the walk ends at `from` at the latest when that widget takes Tab
        // itself.
        QWidget* stop = from;
        do
            stop = stop->nextInFocusChain();
        while (!(stop->focusPolicy() & Qt::TabFocus));
        return stop;
    };
    QCOMPARE(nextStop(Form2->Edit2), static_cast<QWidget*>(Form2->Button1));
    QCOMPARE(nextStop(Form2->Button1), static_cast<QWidget*>(Form2->Edit3));
}

// A clerk tabs from the title to "Felvesz" and presses Enter.
void TestEntry::enterOnFelvesz()
{
    const Window w = window("film");
    addThrough(w, [&] {
        type(w, {"30", "Enterrel", "1999"});
        // Focus changes and key events depend on the window being active, so the keys must wait
        // for that.
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        Form2->Edit2->setFocus();
        QTest::keyClick(Form2->Edit2, Qt::Key_Return); // an edit's Enter writes nothing
        QVERIFY(w.form->isVisible());
        QTest::keyClick(Form2->Edit2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form2->Button1));
        QTest::keyClick(Form2->Button1, Qt::Key_Return);
    });
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->rows("select fcim, fkatind from filmek where find = 30"), QStringList{"Enterrel|1"});
    const Window rental{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"};
    addThrough(rental, [&] {
        Form9->Button1->setFocus();
        // The keypad's Enter is a different key code from Return, so it needs a check of its own.
        // The rental goes in with the rows selected at opening, which makes 15 out of 14.
        QTest::keyClick(Form9->Button1, Qt::Key_Enter, Qt::KeypadModifier);
    });
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes"), QString("15"));
}

// The film must be stored with the category on display when "Felvesz" is pressed. The walk is 1,
// two steps to 3, last to 7, one back to 6, and 6 is what the database must hold.
void TestEntry::filmTakesCategoryShown()
{
    const Window w = window("film");
    addThrough(w, [&] {
        QCOMPARE(Form2->DBText1->Caption(), QString("Vígjáték"));
        QVERIFY(!Form2->DBNavigator1->ButtonEnabled(nbFirst));
        Form2->DBNavigator1->Button(nbNext)->click();
        Form2->DBNavigator1->Button(nbNext)->click();
        QCOMPARE(Form2->DBText1->Caption(), QString("Akció"));
        QCOMPARE(Form2->DBText2->Caption(), QString("3"));
        // The main grid behind lists the categories and follows.
        QCOMPARE(GridTitles(Form1->DBGrid1), (QStringList{"FKATIND", "FKLEIR"}));
        // Grid rows count from 0, so category 3 is row 2.
        QCOMPARE(Form1->DBGrid1->currentIndex().row(), 2);
        Form2->DBNavigator1->Button(nbLast)->click();
        QVERIFY(!Form2->DBNavigator1->ButtonEnabled(nbNext));
        QVERIFY(!Form2->DBNavigator1->ButtonEnabled(nbLast));
        Form2->DBNavigator1->Button(nbPrior)->click();
        type(w, {"30", "Vissza a jövőbe II.", "1989"});
        w.felvesz->Click();
    });
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->rows("select fkatind from filmek where find = 30"), QStringList{"6"});
    // After the insert the main grid is back on the films, and the category label is no longer
    // bound to a field.
    QCOMPARE(GridTitles(Form1->DBGrid1).first(), QString("FIND"));
    QCOMPARE(Form2->DBText1->DataField(), QString());
}

// The insert empties the category labels before it runs; when the server refuses the film, the
// second "Felvesz" writes it with the category that was shown for the first.
void TestEntry::filmSecondTryTakesCategoryShown()
{
    const Window w = window("film");
    addThrough(w, [&] {
        Form2->DBNavigator1->Button(nbNext)->click();
        Form2->DBNavigator1->Button(nbNext)->click();
        QCOMPARE(Form2->DBText1->Caption(), QString("Akció"));
        type(w, {"1", "Vissza a jövőbe II.", "1989"}); // film 1 exists
        QTest::mouseClick(w.felvesz, Qt::LeftButton);
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains("PRIMARY"), qPrintable(errors().first()));
        QVERIFY(w.form->isVisible());
        QCOMPARE(Form2->DBText1->Caption(), QString()); // detached, as before the insert
        QVERIFY(!Form2->DBNavigator1->ButtonEnabled(nbFirst));
        w.edits[0]->SetText("1"); // pressed again unchanged: refused again, the category still kept
        QTest::mouseClick(w.felvesz, Qt::LeftButton);
        // The kept category has to survive more than one refusal, not just the first.
        QCOMPARE(errors().size(), 2);
        w.edits[0]->SetText("30");
        QTest::mouseClick(w.felvesz, Qt::LeftButton);
    });
    QCOMPARE(errors().size(), 2);
    QCOMPARE(shop_->rows("select fcim, fkatind from filmek where find = 30"),
             QStringList{"Vissza a jövőbe II.|3"});
    // The next showing starts from its own list; nothing of the refused try is left.
    addThrough(w, [&] {
        // Category 3 was kept for the refused film only. A new showing is back at category 1, and
        // film 31 is stored with it.
        QCOMPARE(Form2->DBText2->Caption(), QString("1"));
        type(w, {"31", "Harmadik", "2001"});
        w.felvesz->Click();
    });
    QCOMPARE(shop_->rows("select fkatind from filmek where find = 31"), QStringList{"1"});
}

void TestEntry::filmWithoutCategories()
{
    // With no category to take, "Felvesz" behaves as with an empty edit: no message and no film,
    // although the three edits are filled.
    shop_->exec({"delete from fkategoria"});
    const Window w = window("film");
    addThrough(w, [&] {
        QCOMPARE(Form2->DBText1->Caption(), QString());
        for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast})
            QVERIFY(!Form2->DBNavigator1->ButtonEnabled(b));
        type(w, {"30", "Cím", "2000"});
        w.felvesz->Click();
    });
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->scalar("select count(*) from filmek"), QString("20"));
}

// The first showing is left on the last category and closed without saving. The second must begin
// at the first category again and store that one.
void TestEntry::filmSecondShowingStartsAtFirstCategory()
{
    const Window w = window("film");
    addThrough(w, [&] {
        Form2->DBNavigator1->Button(nbLast)->click();
        w.form->close();
    });
    addThrough(w, [&] {
        QCOMPARE(Form2->DBText1->Caption(), QString("Vígjáték"));
        type(w, {"31", "Második", "2001"});
        w.felvesz->Click();
    });
    QCOMPARE(shop_->rows("select fcim, fkatind from filmek where find = 31"), QStringList{"Második|1"});
}

// `priceRow` is the row in the price grid, counted from 0. Rows 0, 1 and 2 stand for 24, 48 and 72
// hours, and row 4 is the zero-hour category that the test adds itself.
void TestEntry::rentalDueTime_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("priceRow");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("due");
    QTest::newRow("0 hours") << "2026.05.01 10:15:30" << 4 << "2026.05.01 10:15:30"
                             << "2026.05.01 10:15:30";
    QTest::newRow("24 hours") << "2026.05.01 10:15:30" << 0 << "2026.05.01 10:15:30"
                              << "2026.05.02 10:15:30";
    QTest::newRow("48 hours") << "2026.05.01 10:15:30" << 1 << "2026.05.01 10:15:30"
                              << "2026.05.03 10:15:30";
    // 72 hours from 31 January 22:00 run over the month's end to 3 February 22:00.
    QTest::newRow("month end") << "2026.01.31 22:00:00" << 2 << "2026.01.31 22:00:00"
                               << "2026.02.03 22:00:00";
    // In Central Europe the clocks go forward on 29 March 2026, inside this rental. The due time
    // keeps the clock reading of 12:00; 48 elapsed hours would give 13:00.
    QTest::newRow("daylight saving") << "2026.03.28 12:00:00" << 1 << "2026.03.28 12:00:00"
                                     << "2026.03.30 12:00:00";
    // A time of exactly midnight is written as the date alone, for the start and for the due time
    // alike.
    QTest::newRow("midnight") << "2026.12.15" << 0 << "2026.12.15"
                              << "2026.12.16";
}

void TestEntry::rentalDueTime()
{
    QFETCH(QString, now);
    QFETCH(int, priceRow);
    QFETCH(QString, start);
    QFETCH(QString, due);
    shop_->exec({"insert into penzugy values (5, 0, 0)"});
    // The clock must be fixed before the window is shown, because the start is taken at that
    // moment and not at "Felvesz".
    rtl::SetFixedNow(At(now));
    const Window w{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"};
    addThrough(w, [&] {
        QCOMPARE(Form9->Label6->Caption(), start);
        // Rows 2 and 4 are customer 3 and film 5, as keys run from 1 and rows from 0. The price
        // key is likewise `priceRow` + 1. The expected record ends in "|" because `visszahozva` is
        // still empty in a new rental.
        SelectCell(Form9->DBGrid1, 2);
        SelectCell(Form9->DBGrid2, 4);
        SelectCell(Form9->DBGrid3, priceRow);
        w.felvesz->Click();
    });
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(
        shop_->rows(
            "select kind, tind, find, pind, kdatum, kdlejar, visszahozva from kolcsonzes where kind = 15"),
        QStringList{QString("15|3|5|%1|%2|%3|").arg(priceRow + 1).arg(start, due)});
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 15);
}

void TestEntry::rentalStartTakenAtShowing()
{
    const Window w{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"};
    rtl::SetFixedNow(At("2026.12.15 09:00:00"));
    addThrough(w, [&] { w.felvesz->Click(); });
    // The same form is shown a second time, so a start kept from the first showing would still
    // read 9:00 here. The stored text has no leading zero in the hour: 09:00:00 comes back as
    // 9:00:00.
    rtl::SetFixedNow(At("2026.12.15 17:30:00"));
    addThrough(w, [&] {
        QCOMPARE(Form9->Label6->Caption(), QString("2026.12.15 17:30:00"));
        w.felvesz->Click();
    });
    QCOMPARE(shop_->rows("select kdatum from kolcsonzes where kind > 14 order by kind"),
             (QStringList{"2026.12.15 9:00:00", "2026.12.15 17:30:00"}));
}

// Two things must hold across showings: the row picked earlier is selected again, and the lists
// are read anew, so that customer 11, added in between, can be chosen.
void TestEntry::rentalListsReadAgain()
{
    const Window w{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"};
    addThrough(w, [&] {
        SelectCell(Form9->DBGrid1, 2);
        w.form->close();
    });
    // A customer registered during the run, through the customer window.
    const Window customer = window("customer");
    addThrough(customer, [&] {
        type(customer, {"11", "Új", "Ügyfél", "2000", "Eger", "2026"});
        customer.felvesz->Click();
    });
    addThrough(w, [&] {
        QCOMPARE(Form9->IBQuery1->Fields(0)->AsString(), QString("3")); // the row picked before
        Form9->IBQuery1->Last();
        QCOMPARE(Form9->IBQuery1->Fields(0)->AsString(), QString("11"));
        w.felvesz->Click();
    });
    QCOMPARE(shop_->rows("select tind from kolcsonzes where kind = 15"), QStringList{"11"});
}

// With no rental there is no highest key to count on from, and the first one must get 1. The other
// three values are the first rows of the lists, selected without a click.
void TestEntry::firstRentalOfEmptyTable()
{
    shop_->exec({"delete from kolcsonzes"});
    const Window w{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"};
    addThrough(w, [&] { w.felvesz->Click(); });
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->rows("select kind, tind, find, pind from kolcsonzes"), QStringList{"1|1|1|1"});
}

void TestEntry::rentalWithEmptyList()
{
    // Rentals go first because they refer to customers, and the server would refuse to delete a
    // customer who is still referred to.
    shop_->exec({"delete from kolcsonzes", "delete from tagok"});
    const Window w{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"};
    addThrough(w, [&] {
        w.felvesz->Click(); // sent all the same; the server refuses the empty customer
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains("conversion error from string \"\""),
                 qPrintable(errors().first()));
        QVERIFY(w.form->isVisible());
        w.form->Close();
    });
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes"), QString("0"));
}

// Another desk records a rental at the same moment: both computed key 15. The other one commits
// first; this desk's "Felvesz" runs again with key 16, and the clerk sees nothing of it.
void TestEntry::rentalKeyTakenMeanwhile()
{
    const Window w{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"};
    // Declared outside the lambda because it must outlive the entry window: it is questioned after
    // the window has closed.
    std::unique_ptr<OtherDeskRental> other;
    addThrough(w, [&] {
        SelectCell(Form9->DBGrid1, 1); // customer 2
        // The other desk starts after the window is open and before "Felvesz", so that both work
        // from the same highest key, 14. The two rentals are for different customers, 1 and 2, and
        // the stored rows show which desk got which key.
        other = std::make_unique<OtherDeskRental>(shop_->databaseName(), shop_->password(), 1);
        w.felvesz->Click();
    });
    // This has to be asked before `reset()` destroys the other desk's object.
    QVERIFY(other->SawWaiting());
    other.reset();
    // The first attempt was refused for its key, yet no message may reach the clerk.
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(shop_->rows("select kind, tind from kolcsonzes where kind > 14 order by kind"),
             (QStringList{"15|1", "16|2"}));
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 16);
}

// A refusal of another kind is not run again: the customer picked was deleted at another desk.
void TestEntry::rentalRefusedOtherwiseShownOnce()
{
    // Added before the window opens so that the list holds this customer, and with the highest key
    // so that `Last()` lands on it.
    shop_->exec({"insert into tagok values (99, 'Törölt', 'Tamás', 1990, 'Győr', 2026)"});
    const Window w{Form9, Form1->Button3, {}, Form9->Button1, "kolcsonzes"};
    addThrough(w, [&] {
        Form9->IBQuery1->Last();
        QCOMPARE(Form9->DBGrid1->FirstColumnText(), QString("99"));
        // The open window still lists the customer, so the rental is sent with key 99 and the
        // server refuses it for the reference, not for the rental's own key.
        shop_->exec({"delete from tagok where tind = 99"});
        w.felvesz->Click();
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains("FOREIGN KEY"), qPrintable(errors().first()));
        QVERIFY(w.form->isVisible());
        w.form->Close();
    });
    // Counted again after closing: neither a repeated attempt nor the close may have added a
    // message.
    QCOMPARE(errors().size(), 1);
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes"), QString("14"));
}

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// at the end, after the class is complete.
QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
