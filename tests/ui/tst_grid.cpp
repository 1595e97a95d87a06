// The data-aware grid over long results in the running program: the keys and the scroll bar reach
// every row through the data set, long fetches show progress and can be given up, the search says
// when it finds nothing, a fetch that fails is told once, and the grid's model keeps Qt's
// contract under QAbstractItemModelTester.

#include "ProgramFixture.h"
#include "Unit13.h"
#include "Unit8.h"
#include "Unit9.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace forms;
using namespace dbctrls;

namespace {

constexpr int kRows = 3000;

db::TDataSet* shared() { return DataModule3->IBQuery1; }

int rowsShown(TDBGrid* grid)
{
    return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
}

// The grid's current cell is on the data set's current row, and that row is on the screen.
void verifyGridFollows(TDBGrid* grid, db::TDataSet* ds)
{
    QCOMPARE(grid->currentIndex().row(), ds->RecNo());
    QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
}

// The progress window of the long work running now, once it has appeared.
TProgressWindow* progressWindow()
{
    return qobject_cast<TProgressWindow*>(QApplication::activeModalWidget());
}

// Gives up the long work that `start` sets off from its progress window, as the user would; `check`
// runs while the window is up.
void giveUpFromTheWindow(const std::function<void()>& start,
                         const std::function<void(TProgressWindow*)>& check)
{
    SetProgressWindowDelay(0);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        TProgressWindow* window = progressWindow();
        QVERIFY(window);
        seen = true;
        check(window);
    });
    start();
    QVERIFY(seen);
    QVERIFY(!progressWindow());
    QVERIFY(!LongWorkRunning());
}

QWidgetList visibleWindows()
{
    QWidgetList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

} // namespace

class TestGrid : public ProgramTest {
    Q_OBJECT
protected:
    void prepareShop(TestShop& shop) override;
    void started() override;

private slots:
    void openingFetchesTheFirstScreen();
    void keysMoveTheDataSet_data();
    void keysMoveTheDataSet();
    void scrollBarReachesTheLastRow();
    void givingUpKeepsRowsAndCurrentRow_data();
    void givingUpKeepsRowsAndCurrentRow();
    void progressWindow_data();
    void progressWindow();
    void navigatorLastGoesThroughLast();
    void searchMarksNothingFound();
    void lettersDoNotMoveAReadOnlyGrid();
    void fetchFailsAtFirstRow();
    void fetchFailsLaterShownOnce();
    void modelKeepsQtsContract();

private:
    TDBGrid* grid() const { return Form1->DBGrid1; }
};

void TestGrid::prepareShop(TestShop& shop)
{
    SeedFixedShop(shop);
    AddLongTable(shop, kRows);
    shop.exec({"insert into filmek select first 600 100 + row_number() over (), 'Film', 2000, 1 from "
               "rdb$fields a, rdb$fields b"});
    // The films view, and the new rental window's film list, list the long table.
    shop.writeFile("sql-select/filmek.sql", "SELECT n, t FROM sok ORDER BY n");
}

void TestGrid::started()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    grid()->setFocus();
    // The grid has asked for the rows it shows.
    QTRY_VERIFY(shared()->RecordCount() > rowsShown(grid()));
}

void TestGrid::openingFetchesTheFirstScreen()
{
    Form1->Button1->Click();
    QCoreApplication::processEvents(); // the grid asks for what it shows
    const int held = shared()->RecordCount();
    QVERIFY2(held > rowsShown(grid()) && held < 2 * rowsShown(grid()) + 20,
             qPrintable(QString::number(held)));
    QVERIFY(!shared()->AllFetched());
}

void TestGrid::keysMoveTheDataSet_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("to");
    const auto ctrlEnd = QKeyCombination(Qt::ControlModifier, Qt::Key_End);
    const auto ctrlHome = QKeyCombination(Qt::ControlModifier, Qt::Key_Home);
    const auto pageDown = QKeyCombination(Qt::Key_PageDown), pageUp = QKeyCombination(Qt::Key_PageUp);
    const auto down = QKeyCombination(Qt::Key_Down);
    QTest::newRow("Ctrl+End") << QList{ctrlEnd} << "last";
    QTest::newRow("Ctrl+End, Ctrl+Home") << QList{ctrlEnd, ctrlHome} << "first";
    QTest::newRow("PageDown") << QList{pageDown} << "a page on";
    QTest::newRow("PageDown twice, PageUp") << QList{pageDown, pageDown, pageUp} << "a page on";
    QTest::newRow("Ctrl+End, PageDown") << QList{ctrlEnd, pageDown} << "last";
    QTest::newRow("Ctrl+End, PageUp") << QList{ctrlEnd, pageUp} << "a page before the last";
    QTest::newRow("Down past the rows held") << QList{down, down} << "two after the last held";
}

void TestGrid::keysMoveTheDataSet()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, to);
    db::TDataSet* ds = shared();
    const int page = rowsShown(grid());
    const int lastHeld = ds->RecordCount() - 1;
    if (to == "two after the last held")
        grid()->setCurrentIndex(grid()->model()->index(lastHeld, 1));
    const int column = grid()->currentIndex().column();
    for (QKeyCombination key : keys) {
        QTest::keyClick(grid(), key.key(), key.keyboardModifiers());
        verifyGridFollows(grid(), ds);
    }
    const QHash<QString, int> rows = {{"last", kRows - 1},
                                      {"first", 0},
                                      {"a page on", page},
                                      {"a page before the last", kRows - 1 - page},
                                      {"two after the last held", lastHeld + 2}};
    QVERIFY(errors().isEmpty());
    QCOMPARE(ds->RecNo(), rows.value(to));
    QCOMPARE(ds->Fields(0)->AsInteger(), rows.value(to));
    QCOMPARE(grid()->currentIndex().column(), column);
}

void TestGrid::scrollBarReachesTheLastRow()
{
    db::TDataSet* ds = shared();
    QScrollBar* bar = grid()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Stepping past the rows held fetches a step, no more.
    const int held = ds->RecordCount();
    while (ds->RecordCount() == held)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(ds->RecordCount() < 4 * held);
    QCOMPARE(ds->RecNo(), 0);
    // The thumb dragged to the bottom and let go there.
    bar->setSliderDown(true);
    bar->setValue(bar->maximum());
    QVERIFY(ds->RecordCount() < 4 * held);
    bar->setSliderDown(false);
    QTRY_COMPARE(ds->RecNo(), kRows - 1);
    QCOMPARE(ds->RecordCount(), kRows);
    QCOMPARE(bar->value(), bar->maximum());
    verifyGridFollows(grid(), ds);
    QVERIFY(errors().isEmpty());
}

void TestGrid::givingUpKeepsRowsAndCurrentRow_data()
{
    QTest::addColumn<bool>("search");
    QTest::newRow("Ctrl+End") << false;
    QTest::newRow("search") << true;
}

void TestGrid::givingUpKeepsRowsAndCurrentRow()
{
    QFETCH(bool, search);
    db::TDataSet* ds = shared();
    grid()->setCurrentIndex(grid()->model()->index(5, 0));
    Form1->Edit1->SetText("nincs ilyen");
    GiveUpNextLongWorkAfter(1000);
    search ? Form1->Button13->Click() : QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(errors().isEmpty());
    QVERIFY2(ds->RecordCount() >= 1000 && ds->RecordCount() < 1100,
             qPrintable(QString::number(ds->RecordCount())));
    QCOMPARE(grid()->model()->rowCount(), ds->RecordCount());
    QCOMPARE(ds->RecNo(), 5);
    verifyGridFollows(grid(), ds);
    QVERIFY(!Form1->Edit1->Marked());
    // Asked again, the same command goes on from the rows held.
    search ? Form1->Button13->Click() : QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(ds->RecNo(), kRows - 1);
    QCOMPARE(Form1->Edit1->Marked(), search);
}

void TestGrid::progressWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Mégse") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
}

void TestGrid::progressWindow()
{
    QFETCH(QString, how);
    db::TDataSet* ds = shared();
    giveUpFromTheWindow([&] { QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier); },
                        [&](TProgressWindow* window) {
                            QVERIFY(window->isModal());
                            const QLabel* label = window->findChild<QLabel*>();
                            QVERIFY(label->text().startsWith(QString("Sorok betöltése… ")));
                            QVERIFY(ds->Fetching());
                            // The main window takes no input meanwhile: a click on "Ügyfelek" and
                            // keys in the grid reach nothing.
                            const QPoint at = Form1->Button2->mapTo(Form1, Form1->Button2->rect().center());
                            QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, at);
                            QTest::keyClick(Form1->windowHandle(), Qt::Key_Home, Qt::ControlModifier);
                            QCOMPARE(Form1->Label2->Caption(), QString("Filmek"));
                            auto* cancel = window->findChild<QPushButton*>();
                            QCOMPARE(cancel->text(), QString("Mégse"));
                            if (how == "button")
                                QTest::mouseClick(cancel, Qt::LeftButton);
                            else if (how == "escape")
                                QTest::keyClick(window, Qt::Key_Escape);
                            else
                                window->close();
                        });
    QVERIFY(errors().isEmpty());
    QCOMPARE(ds->RecNo(), 0);
    QVERIFY(ds->RecordCount() > 64 && ds->RecordCount() < kRows);
    QCOMPARE(Form1->Label2->Caption(), QString("Filmek"));
    QCOMPARE(CurrentTable, QString("filmek"));
}

void TestGrid::navigatorLastGoesThroughLast()
{
    Form8->Show();
    db::TDataSet* films = Form8->IBTable1;
    QVERIFY(!films->AllFetched());
    giveUpFromTheWindow([] { Form8->DBNavigator1->Button(nbLast)->click(); },
                        [](TProgressWindow* window) {
                            QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton);
                        });
    QCOMPARE(films->RecNo(), 0);
    SetProgressWindowDelay(-1);
    Form8->DBNavigator1->Button(nbLast)->click();
    QCOMPARE(films->RecordCount(), 604);
    QCOMPARE(films->RecNo(), 603);
    QCOMPARE(films->Fields(0)->AsString(), QString("700"));
    verifyGridFollows(Form8->DBGrid1, films);
    Form8->Close();
}

void TestGrid::searchMarksNothingFound()
{
    db::TDataSet* ds = shared();
    Form1->Edit1->SetText("nincs ilyen");
    QTest::mouseClick(Form1->Button13, Qt::LeftButton);
    QCOMPARE(ds->RecNo(), kRows - 1);
    verifyGridFollows(grid(), ds);
    QVERIFY(Form1->Edit1->Marked());
    const QColor pale = Form1->Edit1->palette().color(QPalette::Base);
    QVERIFY(pale.red() > pale.green() && pale.red() > pale.blue() && pale.lightness() > 180);
    QCOMPARE(visibleWindows(), QWidgetList{Form1});
    // The same search again keeps the mark; a change of the text takes it away.
    QTest::mouseClick(Form1->Button13, Qt::LeftButton);
    QVERIFY(Form1->Edit1->Marked());
    QTest::keyClick(Form1->Edit1, Qt::Key_Backspace);
    QVERIFY(!Form1->Edit1->Marked());
    // A search that finds its row leaves no mark.
    Form1->Edit1->SetText("1234");
    QTest::mouseClick(Form1->Button13, Qt::LeftButton);
    QCOMPARE(ds->RecNo(), 1234);
    QVERIFY(!Form1->Edit1->Marked());
    QVERIFY(errors().isEmpty());
}

void TestGrid::lettersDoNotMoveAReadOnlyGrid()
{
    Form1->Button2->Click(); // customers: Kovács, Nagy, Kovács
    grid()->setCurrentIndex(grid()->model()->index(0, 1));
    QTest::keyClicks(grid(), "Nagy");
    QTest::keyClicks(grid(), "Kov");
    QCOMPARE(shared()->RecNo(), 0);
    QCOMPARE(grid()->currentIndex().row(), 0);
    QVERIFY(!grid()->Editor());
}

void TestGrid::fetchFailsAtFirstRow()
{
    // The server fails on the first row fetched, not when it prepares the statement.
    shop_->writeFile("sql-select/filmek.sql", "SELECT n, CAST(t AS CHAR(2)) AS t FROM sok ORDER BY n");
    Form1->Button1->Click();
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains("string right truncation"), qPrintable(errors().first()));
    QVERIFY(!shared()->Active());
    QCOMPARE(grid()->model()->columnCount(), 0);
    Form1->Button13->Click();
    QCOMPARE(errors().value(1), QString("Cannot perform this operation on a closed dataset."));
}

void TestGrid::fetchFailsLaterShownOnce()
{
    shop_->exec({"update sok set t = 'túl hosszú' where n = 200"});
    shop_->writeFile("sql-select/filmek.sql", "SELECT n, CAST(t AS CHAR(3)) AS t FROM sok ORDER BY n");
    Form1->Button1->Click();
    QVERIFY(errors().isEmpty());
    // Qt's view asks for more rows until the fetch fails: the error waits for Qt's call to return.
    QAbstractItemModel* m = grid()->model();
    while (m->canFetchMore({})) {
        m->fetchMore({});
        QVERIFY(errors().isEmpty());
    }
    QTRY_COMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains("string right truncation"), qPrintable(errors().first()));
    QCOMPARE(shared()->RecordCount(), 200);
    QCOMPARE(m->rowCount(), 200);
    QVERIFY(shared()->AllFetched());
    // Nothing asks the server again: scrolling, the search and Ctrl+End work on the rows held.
    QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(shared()->RecNo(), 199);
    Form1->Edit1->SetText("150");
    Form1->Button13->Click();
    QCOMPARE(shared()->RecNo(), 150);
    RunPutOffWork();
    QCOMPARE(errors().size(), 1);
}

void TestGrid::modelKeepsQtsContract()
{
    // Qt 6.4's tester calls fetchMore from its handler of every signal of the model; the model
    // fetches nothing while it announces a change, so the rows held are those of the program.
    QAbstractItemModelTester mainGrid(grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester editorGrid(Form8->DBGrid1->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester pickerGrid(Form9->DBGrid2->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The main grid: one reset per opening, fetching as it scrolls, Last, the search, a delete.
    QSignalSpy resets(grid()->model(), &QAbstractItemModel::modelReset);
    Form1->Button3->Click(); // closed, then opened
    QCOMPARE(resets.count(), 2);
    shared()->Close();
    resets.clear();
    Form1->Button1->Click();
    QCOMPARE(resets.count(), 1);
    QTest::keyClick(grid(), Qt::Key_PageDown);
    QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
    Form1->Edit1->SetText("17");
    Form1->Button13->Click();
    QCOMPARE(shared()->RecNo(), 17);
    Form1->Button2->Click();
    MessageDlgSetNextAnswer(mrYes);
    Form1->Button9->Click(); // customer 1 still has rentals: the server refuses

    // An editor grid: fetch, insert, cancel, insert and post, delete, refresh.
    Form8->Show();
    db::TDataSet* films = Form8->IBTable1;
    TDBNavigator* nav = Form8->DBNavigator1;
    QTest::keyClick(Form8->DBGrid1, Qt::Key_PageDown);
    QAbstractItemModel* editorModel = Form8->DBGrid1->model();
    QSignalSpy inserted(editorModel, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(editorModel, &QAbstractItemModel::rowsRemoved);
    QSignalSpy editorResets(editorModel, &QAbstractItemModel::modelReset);
    nav->BtnClick(nbInsert);
    nav->BtnClick(nbCancel);
    // A row inserted and dropped is told as such, not by showing everything again.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(editorResets.count(), 0);
    nav->BtnClick(nbNext);
    nav->BtnClick(nbInsert);
    films->FieldByName("FIND")->SetAsString("900");
    films->FieldByName("FCIM")->SetAsString("Új film");
    nav->BtnClick(nbPost);
    MessageDlgSetNextAnswer(mrOk);
    nav->BtnClick(nbDelete);
    nav->BtnClick(nbLast);
    nav->BtnClick(nbPrior);
    MessageDlgSetNextAnswer(mrOk);
    nav->BtnClick(nbDelete);
    nav->BtnClick(nbRefresh);
    Form8->DBGrid1->setCurrentIndex(Form8->DBGrid1->model()->index(3, 0));
    QTest::keyClick(Form8->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Form8->DBGrid1, Qt::Key_Down); // appends a row after the last
    QCOMPARE(films->State(), db::TDataSetState::dsInsert);
    QTest::keyClick(Form8->DBGrid1, Qt::Key_Escape);
    Form8->Close();
    QVERIFY2(errors().size() == 1 && errors().first().contains("FOREIGN KEY"),
             qPrintable(errors().join('\n')));
    QCOMPARE(shop_->scalar("select count(*) from filmek"), QString("603"));

    // A picker grid: scrolled and taken to its end.
    TDBGrid* picker = Form9->DBGrid2;
    picker->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QTest::keyClick(picker, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(picker->DataSet()->RecordCount(), kRows);
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
