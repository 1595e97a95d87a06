// The four table editors in the running program: reached by "Módosítás", edited from the keyboard
// and the navigator as the staff would, and checked in the database.

#include "ProgramFixture.h"
#include "Unit11.h"
#include "Unit12.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit8.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>

using namespace forms;
using namespace dbctrls;

namespace {

// Gives one flag per button from nbFirst to nbRefresh, in enum order. The tests use a TNavigateBtn
// value as an index into it, as in [nbPrior], and mid(0, 4) for the four moving buttons, so the
// enum has to start at zero and have no gaps.
QList<bool> enabledButtons(TDBNavigator* navigator)
{
    QList<bool> out;
    for (int b = nbFirst; b <= nbRefresh; ++b)
        out << navigator->Button(TNavigateBtn(b))->isEnabled();
    return out;
}

} // namespace

// Tests that open an editor with Form1->Button8 put their checks in a zero timer, because that
// click does not return until the editor is closed. Tests that call Show() on an editor go
// straight on after it. A slot ending in _data supplies the rows for the slot of the same name,
// which Qt Test runs once per row.
class TestEditors : public ProgramTest {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void rowsInKeyOrder_data();
    void rowsInKeyOrder();
    void modifyShowsEditorThenView_data();
    void modifyShowsEditorThenView();
    void modifyOpensAtTheCurrentRow_data();
    void modifyOpensAtTheCurrentRow();
    void modifyOnARentalDeepInTheHistory();
    void editPostedAndListed();
    void editTheKeyColumn();
    void insertFromTheKeyboard();
    void refusals();
    void blanksPostedAsTyped_data();
    void blanksPostedAsTyped();
    void deleteAnswers_data();
    void deleteAnswers();
    void deleteDialogItself();
    void keyboard();
    void refreshAfterEntryWindow();
    void rowDeletedThroughMainWindow();
    void returnInMainWindowThenPostOfAnotherColumn();
    void anotherDeskMeanwhile_data();
    void anotherDeskMeanwhile();
    void rowLockedByAnotherDesk();
    void failedOpen_data();
    void failedOpen();
    void navigatorOnEmptyTable();
    void editStateSurvivesClosing();
    void exitDiscardsPendingKeepsPosted();
};

void TestEditors::layout_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("frame"); // position and client size
    QTest::addColumn<QString>("title");
    // Here the window caption and the heading on the form differ by one word. For the other three
    // forms the two texts are the same.
    QTest::newRow("TForm8") << "Form8"
                            << "Filmek és kategóriák módosítása" << QRect(242, 114, 682, 418)
                            << "Filmek és film kategóriák módosítása";
    QTest::newRow("TForm11") << "Form11"
                             << "Regisztrált ügyfél adatainak módosítása" << QRect(192, 107, 610, 367)
                             << "Regisztrált ügyfél adatainak módosítása";
    QTest::newRow("TForm12") << "Form12"
                             << "Az árkategóriák módosítása" << QRect(234, 165, 447, 351)
                             << "Az árkategóriák módosítása";
    QTest::newRow("TForm13") << "Form13"
                             << "Kölcsönzés adatainak módosítása" << QRect(192, 107, 688, 374)
                             << "Kölcsönzés adatainak módosítása";
}

void TestEditors::layout()
{
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QRect, frame);
    QFETCH(QString, title);
    // Any name not listed ends up at Form13, so a row for a further form needs its own branch here
    // or it would be compared with the wrong window.
    TForm* f = form == "Form8"    ? static_cast<TForm*>(Form8)
               : form == "Form11" ? static_cast<TForm*>(Form11)
               : form == "Form12" ? static_cast<TForm*>(Form12)
                                  : static_cast<TForm*>(Form13);
    QCOMPARE(f->Caption(), caption);
    QCOMPARE(f->BorderStyle(), bsDialog);
    // The rectangle mixes two things: its corner is the form's position and its size is the client
    // area. For Form8 that means Left 242, Top 114, ClientWidth 682 and ClientHeight 418.
    QCOMPARE(QRect(f->Left(), f->Top(), f->ClientWidth(), f->ClientHeight()), frame);
    // The heading is looked up by type and not by name, so this relies on the lookup finding the
    // heading and not some other label on the form.
    auto* label = f->findChild<TLabel*>();
    QCOMPARE(label->Caption(), title);
    QCOMPARE(label->font().pixelSize(), 16);
    // The editors exist from the start of the program but must stay hidden until they are called
    // for.
    QVERIFY(!f->isVisible());
}

// Each statement orders by the key column, because without it the database may return the rows in
// any order and the comparison would mean nothing.
void TestEditors::rowsInKeyOrder_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("select");
    QTest::newRow("films") << "Form8.DBGrid1"
                           << "select * from filmek order by find";
    QTest::newRow("categories") << "Form8.DBGrid2"
                                << "select * from fkategoria order by fkatind";
    QTest::newRow("customers") << "Form11"
                               << "select * from tagok order by tind";
    QTest::newRow("prices") << "Form12"
                            << "select * from penzugy order by pind";
    QTest::newRow("rentals") << "Form13"
                             << "select * from kolcsonzes order by kind";
}

void TestEditors::rowsInKeyOrder()
{
    QFETCH(QString, grid);
    QFETCH(QString, select);
    TDBGrid* g = grid == "Form8.DBGrid1"   ? Form8->DBGrid1
                 : grid == "Form8.DBGrid2" ? Form8->DBGrid2
                 : grid == "Form11"        ? Form11->DBGrid1
                 : grid == "Form12"        ? Form12->DBGrid1
                                           : Form13->DBGrid1;
    // Both sides give one string per row with the cells joined by a bar, such as 2|Kontroll
    // (2003)|2003|2, so values and row order are checked in one comparison.
    QCOMPARE(GridRows(g), shop_->rows(select));
    // The mark sits in the vertical header of the current row. Finding it at row 0 also shows that
    // a freshly opened table stands on its first record.
    QCOMPARE(g->model()->headerData(0, Qt::Vertical).toString(), QString("\u25B6")); // the row indicator
}

// Five views lead to four editors: filmek and fkategoria both open Form8, which has a grid for
// each.
void TestEditors::modifyShowsEditorThenView_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("firstTitle");
    QTest::newRow("filmek") << "filmek"
                            << "Form8"
                            << "FIND";
    QTest::newRow("tagok") << "tagok"
                           << "Form11"
                           << "TIND";
    QTest::newRow("fkategoria") << "fkategoria"
                                << "Form8"
                                << "FKATIND";
    QTest::newRow("penzugy") << "penzugy"
                             << "Form12"
                             << "PIND";
    QTest::newRow("kolcsonzes") << "kolcsonzes"
                                << "Form13"
                                << "KIND";
}

// Lists a view in the main window, opens its editor, lists something else behind the open editor
// and closes it. Afterwards the main window must be back at the view it started from.
void TestEditors::modifyShowsEditorThenView()
{
    QFETCH(QString, view);
    QFETCH(QString, editor);
    QFETCH(QString, firstTitle);
    TButton* button = view == "filmek"       ? Form1->Button1
                      : view == "tagok"      ? Form1->Button2
                      : view == "fkategoria" ? Form1->Button5
                      : view == "penzugy"    ? Form1->Button6
                                             : Form1->Button3;
    button->Click();
    // Another view listed meanwhile shows the command re-lists the editor's own view.
    QString shown;
    // The timer has to be set before Button8 is clicked. It fires inside the event loop of the
    // modal editor, the one moment when the test can act while that click is still waiting.
    QTimer::singleShot(0, [&] {
        // The guard runs when the lambda ends, so the report below is listed first and the editor
        // closes after it. Without the close, the click on Button8 would never return.
        auto close = qScopeGuard([] {
            for (TForm* f : {static_cast<TForm*>(Form8), static_cast<TForm*>(Form11),
                             static_cast<TForm*>(Form12), static_cast<TForm*>(Form13)})
                if (f->isVisible())
                    f->Close();
        });
        if (auto* active = qobject_cast<TForm*>(QApplication::activeModalWidget()))
            shown = active->Caption();
        Form1->Button11->Click(); // films out: a report
    });
    Form1->Button8->Click();
    const QString caption = editor == "Form8"    ? Form8->Caption()
                            : editor == "Form11" ? Form11->Caption()
                            : editor == "Form12" ? Form12->Caption()
                                                 : Form13->Caption();
    // The caption was noted while the editor was up. If no modal form had appeared it would still
    // be empty and the comparison would fail.
    QCOMPARE(shown, caption);
    QCOMPARE(CurrentTable, view);
    QCOMPARE(GridTitles(Form1->DBGrid1).first(), firstTitle);
    QVERIFY(errors().isEmpty());
}

void TestEditors::modifyOpensAtTheCurrentRow_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("row"); // of the main window's list
    for (const char* view : {"filmek", "tagok", "fkategoria", "penzugy", "kolcsonzes"}) {
        QTest::addRow("%s, first row", view) << view << 0;
        QTest::addRow("%s, last row", view)
            << view << (QString(view) == "fkategoria" || QString(view) == "penzugy" ? 1 : 2);
    }
}

// Makes a row current in the main window and checks that the editor opens on the record with the
// same key. For fkategoria the table to look at is Form8's second one, IBTable2.
void TestEditors::modifyOpensAtTheCurrentRow()
{
    QFETCH(QString, view);
    QFETCH(int, row);
    TButton* button = view == "filmek"       ? Form1->Button1
                      : view == "tagok"      ? Form1->Button2
                      : view == "fkategoria" ? Form1->Button5
                      : view == "penzugy"    ? Form1->Button6
                                             : Form1->Button3;
    db::TIBTable* table = view == "filmek"       ? Form8->IBTable1
                          : view == "tagok"      ? Form11->IBTable1
                          : view == "fkategoria" ? Form8->IBTable2
                          : view == "penzugy"    ? Form12->IBTable1
                                                 : Form13->IBTable1;
    button->Click();
    SelectCell(Form1->DBGrid1, row, 1);
    // The key is taken as text from the first column of the main grid, so it can be compared
    // directly with field 0 of the editor's table, whatever the type of the key.
    const QString key = Form1->DBGrid1->FirstColumnText();
    QString shown;
    QTimer::singleShot(0, [&] {
        // Read while the editor is still open, before the close below lets the main window go on.
        shown = table->Fields(0)->AsString();
        if (auto* active = qobject_cast<TForm*>(QApplication::activeModalWidget()))
            active->Close();
    });
    Form1->Button8->Click();
    QCOMPARE(shown, key);
    QVERIFY(errors().isEmpty());
}

// A rental deep in a long history: the editor reads the rentals from it on, and those before it as
// the clerk goes up to them (Up, the scroll bar), a thousand at a time, or to the first.
void TestEditors::modifyOnARentalDeepInTheHistory()
{
    // Adds rentals with the keys 4 to 3003 after the three already there: row_number() runs from 1
    // to 3000 and 3 is added to it. The system table joined with itself only serves as a source of
    // enough rows. With no gaps in the keys, the row positions below can be worked out from them.
    shop_->exec({"insert into kolcsonzes select first 3000 3 + row_number() over (), 1, 1, 1, "
                 "'2026-12-01 10:00:00', '2026-12-02 10:00:00', '2026-12-02 09:00:00' "
                 "from rdb$fields a, rdb$fields b"});
    Form1->Button3->Click();
    Form1->Edit1->SetText("2990");
    Form1->Button13->Click();
    QCOMPARE(Form1->DBGrid1->FirstColumnText(), QString("2990"));
    db::TIBTable* t = Form13->IBTable1;
    TDBGrid* grid = Form13->DBGrid1;
    QScrollBar* bar = grid->verticalScrollBar();
    // A failed check inside the lambda leaves the lambda but not the test function. The flag is
    // set on the lambda's last line, so the check after the click catches both an early exit and a
    // timer that never ran.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        // A failed comparison returns from the lambda at once. The guard closes the editor on that
        // path too, otherwise the test would hang in the modal loop.
        auto close = qScopeGuard([] { Form13->Close(); });
        QCOMPARE(t->Fields(0)->AsString(), QString("2990"));
        // From rental 2970 to the last one, 3003, there are 34 rows. A count near 3000 would mean
        // that the whole history had been read.
        QVERIFY(t->RecordCount() < 100);
        // Read from a few rows before it: rows above it show.
        QCOMPARE(t->CellText(0, 0), QString("2970"));
        QVERIFY(grid->rowAt(0) < t->RecNo());
        QVERIFY(enabledButtons(Form13->DBNavigator1)[nbPrior]);
        grid->setFocus();
        SelectCell(grid, 0, 1);
        // Up on the first row held has to fetch the block before it. The rows 1970 to 2969 are put
        // in front, so the cursor lands on 2969 and row 0 becomes 1970.
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(t->Fields(0)->AsString(), QString("2969"));
        // The new rows in front shift the numbering of those already held. Grid and table must
        // agree on the new position, or the next edit would go to another record than the one
        // shown.
        QCOMPARE(grid->currentIndex().row(), t->RecNo());
        QCOMPARE(t->CellText(0, 0), QString("1970"));
        // The scroll bar a step above the first row held: the thousand before come, the current row
        // stays, and the row above the one that was on top shows on top.
        bar->setValue(0);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // The second block covers the keys 970 to 1969.
        QCOMPARE(t->CellText(0, 0), QString("970"));
        QCOMPARE(t->Fields(0)->AsString(), QString("2969"));
        // Rental 1970 was on top before the step. With 970 at row 0, the row above it, 1969, is
        // row 999, so the list appears to move by one line although a thousand rows came in.
        QCOMPARE(bar->value(), 999);
        // Going to the first record skips the stepwise reading and must reach rental 1, however
        // many rows are still unread before it.
        Form13->DBNavigator1->BtnClick(nbFirst);
        QCOMPARE(t->Fields(0)->AsString(), QString("1"));
        QVERIFY(!enabledButtons(Form13->DBNavigator1)[nbPrior]);
        checked = true;
    });
    Form1->Button8->Click();
    QVERIFY(checked);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
}

void TestEditors::editPostedAndListed()
{
    Form1->Button1->Click();
    QTimer::singleShot(0, [] {
        auto close = qScopeGuard([] { Form8->Close(); });
        TDBGrid* grid = Form8->DBGrid1;
        SelectCell(grid, 1, 1);
        TypeIntoCell(grid, "Kontroll (2003)");
        QCOMPARE(Form8->IBTable1->State(), db::TDataSetState::dsEdit);
        QCOMPARE(grid->model()->headerData(1, Qt::Vertical).toString(), QString("I"));
        // The key goes to the cell's own line edit, which has the input while a cell is being
        // edited. Leaving the row is what posts the change, with no press of the navigator.
        QTest::keyClick(grid->Editor(), Qt::Key_Down); // the next row: the change is posted
        QCOMPARE(Form8->IBTable1->State(), db::TDataSetState::dsBrowse);
        // Record numbers count from 0: the edit was on row 1, film 2, and the cursor is now on row
        // 2.
        QCOMPARE(Form8->IBTable1->RecNo(), 2);
    });
    Form1->Button8->Click();
    QVERIFY(errors().isEmpty());
    // The main window shows the new title because its view is listed again once the editor closes.
    QVERIFY(GridRows(Form1->DBGrid1).contains("2|Kontroll (2003)|2003|2"));
    QCOMPARE(shop_->scalar("select fcim from filmek where find = 2"), QString("Kontroll (2003)"));
}

// Changes the key itself, from 4 to 40. The record has to be found by its old key while the new
// one is written. The list read back shows that Vuk moved to 40 and that no row was added or lost.
void TestEditors::editTheKeyColumn()
{
    Form8->Show();
    TDBGrid* grid = Form8->DBGrid1;
    SelectCell(grid, 3, 0);
    TypeIntoCell(grid, "40");
    // The cell is still open for typing here, so the post must first take over the text in it.
    Form8->DBNavigator1->BtnClick(nbPost);
    Form8->Close();
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->rows("select find, fcim from filmek order by find"),
             QStringList({"1|A tanú", "2|Kontroll", "3|Macskafogó", "40|Vuk"}));
}

// Fills a new price row cell by cell. Tab moves from cell to cell, Return ends the typing and the
// navigator posts the row.
void TestEditors::insertFromTheKeyboard()
{
    Form12->Show();
    TDBGrid* grid = Form12->DBGrid1;
    // Row 1 is current, so the new row takes position 1 and the price that was there moves to
    // position 2.
    SelectCell(grid, 1, 0);
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(Form12->IBTable1->State(), db::TDataSetState::dsInsert);
    QCOMPARE(Form12->IBTable1->RecNo(), 1); // before the current row
    QCOMPARE(grid->model()->rowCount(), 3);
    TypeIntoCell(grid, "3");
    QTest::keyClick(grid->Editor(), Qt::Key_Tab);
    // The decimal sign is a comma, both when typed and when the value is shown again.
    TypeIntoCell(grid, "1200,5");
    QTest::keyClick(grid->Editor(), Qt::Key_Tab);
    QCOMPARE(grid->currentIndex().column(), 2);
    TypeIntoCell(grid, "96");
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
    QCOMPARE(shop_->scalar("select count(*) from penzugy"), QString("2")); // not yet posted
    Form12->DBNavigator1->BtnClick(nbPost);
    Form12->Close();
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->rows("select * from penzugy order by pind"),
             QStringList({"1|500|24", "2|800|48", "3|1200,5|96"}));
    // The grid keeps the new row where it was inserted, between 1 and 2, although its key is 3.
    // The query sorts by key, so the two lists differ in order.
    QCOMPARE(GridRows(grid), QStringList({"1|500|24", "3|1200,5|96", "2|800|48"}));
}

// Input that cannot be stored must leave the clerk where the mistake is, with the typed text still
// there. Each refusal is checked for its message, for the cursor position and for the state of the
// table.
void TestEditors::refusals()
{
    Form13->Show();
    TDBGrid* grid = Form13->DBGrid1;
    db::TIBTable* table = Form13->IBTable1;
    // A text of the wrong kind: refused by name, and the cell keeps it.
    SelectCell(grid, 0, 1);
    TypeIntoCell(grid, "abc");
    QTest::keyClick(grid->Editor(), Qt::Key_Tab);
    QCOMPARE(errors(), QStringList{"'abc' is not a valid integer value for field 'TIND'"});
    QVERIFY(grid->Editor());
    QCOMPARE(grid->Editor()->text(), QString("abc"));
    // The refused text also cancels the move: Tab would otherwise have gone on to column 2.
    QCOMPARE(grid->currentIndex().column(), 1);
    // Esc drops it all.
    QTest::keyClick(grid->Editor(), Qt::Key_Escape);
    QCOMPARE(table->State(), db::TDataSetState::dsBrowse);
    // Esc ends the edit of the whole record, so the field has its old value again and not the
    // refused text.
    QCOMPARE(table->Fields(1)->AsString(), QString("1"));

    // A required column left empty: refused before any statement, the focus on that column.
    errors().clear();
    // The cursor is on row 0, so the new row becomes row 0 and the rentals move down by one.
    QTest::keyClick(grid, Qt::Key_Insert);
    SelectCell(grid, 0, 0);
    TypeIntoCell(grid, "4");
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
    Form13->DBNavigator1->BtnClick(nbPost);
    QCOMPARE(errors(), QStringList{"Field 'TIND' must have a value."});
    // Column 1 is TIND, the column named in the message. The cursor was in column 0, where the key
    // was typed, and is taken to the one that needs a value.
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
    QCOMPARE(table->State(), db::TDataSetState::dsInsert);
    // A refused post keeps the new row and what was typed into it, so the clerk only has to add
    // the missing value.
    QCOMPARE(table->Fields(0)->AsString(), QString("4"));
    // A move to another row is refused the same way: the grid stays on the new row.
    errors().clear();
    SelectCell(grid, 2, 3);
    QCOMPARE(errors(), QStringList{"Field 'TIND' must have a value."});
    QCOMPARE(table->RecNo(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
    // Closing an editor does not drop a pending row, so it is cancelled here first.
    Form13->DBNavigator1->BtnClick(nbCancel);
    Form13->Close();
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes"), QString("3"));
}

void TestEditors::blanksPostedAsTyped_data()
{
    QTest::addColumn<int>("column"); // of TAGOK: 1 is TVEZNEV, 3 is TSZULEVE
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("error");
    QTest::newRow("text of blanks") << 1 << "   "
                                    << "[   ]"
                                    << "";
    QTest::newRow("text with blanks around") << 1 << "  Kiss  "
                                             << "[  Kiss  ]"
                                             << "";
    QTest::newRow("text emptied") << 1 << ""
                                  << "null"
                                  << "";
    // Blanks are accepted in a text column but are not a number. The post is refused and the
    // stored year, 1985, stays. An emptied cell is different: it is stored as null.
    QTest::newRow("number of blanks") << 3 << "   "
                                      << "[1985]"
                                      << "'   ' is not a valid integer value for field 'TSZULEVE'";
    QTest::newRow("number emptied") << 3 << ""
                                    << "null"
                                    << "";
}

void TestEditors::blanksPostedAsTyped()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    Form11->Show();
    TDBGrid* grid = Form11->DBGrid1;
    SelectCell(grid, 0, column);
    if (typed.isEmpty()) {
        // To get an emptied cell, a letter is typed first and then erased. The cell has then
        // really been edited, although its final text is empty.
        TypeIntoCell(grid, "x");
        grid->Editor()->selectAll();
        QTest::keyClick(grid->Editor(), Qt::Key_Backspace);
    } else {
        TypeIntoCell(grid, typed);
    }
    Form11->DBNavigator1->BtnClick(nbPost);
    QCOMPARE(errors(), error.isEmpty() ? QStringList() : QStringList{error});
    // A refused edit is still pending at this point and would outlive the closing of the form.
    // After a successful post there is nothing left to cancel.
    Form11->DBNavigator1->BtnClick(nbCancel);
    Form11->Close();
    const QString name = column == 1 ? "tveznev" : "tszuleve";
    // The brackets make leading and trailing blanks visible. In SQL joining anything to null gives
    // null, so coalesce turns an empty column into the word null: three blanks read as [   ] and a
    // missing value as null.
    QCOMPARE(shop_->scalar(
                 QString("select coalesce('[' || %1 || ']', 'null') from tagok where tind = 1").arg(name)),
             stored);
}

void TestEditors::deleteAnswers_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("answer");
    QTest::newRow("navigator, OK") << false << int(mrOk);
    QTest::newRow("navigator, Cancel") << false << int(mrCancel);
    QTest::newRow("Ctrl+Delete, OK") << true << int(mrOk);
    QTest::newRow("Ctrl+Delete, Cancel") << true << int(mrCancel);
}

void TestEditors::deleteAnswers()
{
    QFETCH(bool, keyboard);
    QFETCH(int, answer);
    Form13->Show();
    SelectCell(Form13->DBGrid1, 1, 0);
    // The answer must be set before the delete is started, because the question is asked during
    // that very call.
    MessageDlgSetNextAnswer(TModalResult(answer));
    if (keyboard)
        QTest::keyClick(Form13->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    else
        Form13->DBNavigator1->BtnClick(nbDelete);
    Form13->Close();
    QVERIFY(errors().isEmpty());
    // Exactly one question may be asked, by the keyboard as well as by the navigator, and its
    // wording and buttons must be the same for both.
    QCOMPARE(MessageDlgHistory().size(), size_t(1));
    QCOMPARE(MessageDlgHistory().front().msg, QString("Delete record?"));
    QCOMPARE(MessageDlgHistory().front().type, mtConfirmation);
    QCOMPARE(MessageDlgHistory().front().buttons, TMsgDlgButtons({mbOK, mbCancel}));
    const bool deleted = answer == mrOk;
    QCOMPARE(shop_->rows("select kind from kolcsonzes order by kind"),
             deleted ? QStringList({"1", "3"}) : QStringList({"1", "2", "3"}));
    // After a delete the cursor is on the record that followed, rental 3. After Cancel it stays on
    // rental 2. The table can still be read here because closing the form leaves it open.
    QCOMPARE(Form13->IBTable1->Fields(0)->AsString(), deleted ? QString("3") : QString("2"));
}

void TestEditors::deleteDialogItself()
{
    Form12->Show();
    // No answer is set beforehand, so the real message box appears and the timer looks at it from
    // inside its event loop.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString("Confirm"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->defaultButton()->text(), QString("OK"));
        // Esc has to count as Cancel. The two prices counted at the end show that nothing was
        // deleted.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Form12->DBNavigator1->BtnClick(nbDelete);
    Form12->Close();
    QCOMPARE(shop_->scalar("select count(*) from penzugy"), QString("2"));
}

void TestEditors::keyboard()
{
    Form8->Show();
    // Focus changes are part of this test, and Qt delivers them dependably only to the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(Form8));
    TDBGrid* films = Form8->DBGrid1;
    db::TIBTable* table = Form8->IBTable1;
    films->setFocus();
    // Down on the last row appends a row; Esc drops it.
    SelectCell(films, 3, 1);
    // Row 3 is the last of the four films, so there is no next row to go to and a new one is
    // appended at position 4.
    QTest::keyClick(films, Qt::Key_Down);
    QCOMPARE(table->State(), db::TDataSetState::dsInsert);
    QCOMPARE(table->RecNo(), 4);
    QTest::keyClick(films, Qt::Key_Down); // no second new row after an untouched one
    QCOMPARE(films->model()->rowCount(), 5);
    QTest::keyClick(films, Qt::Key_Escape);
    QCOMPARE(table->State(), db::TDataSetState::dsBrowse);
    QCOMPARE(films->model()->rowCount(), 4);
    // Dropping the appended row takes the cursor back to the row it came from.
    QCOMPARE(table->RecNo(), 3);
    // Tab and Shift+Tab between cells.
    QTest::keyClick(films, Qt::Key_Tab);
    QCOMPARE(films->currentIndex().column(), 2);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    QTest::keyClick(films, Qt::Key_Backtab);
    QCOMPARE(films->currentIndex().column(), 1);
    // A new row left untouched is dropped when the focus goes to another control.
    QTest::keyClick(films, Qt::Key_Insert);
    QCOMPARE(films->model()->rowCount(), 5);
    // The second grid is on the same form, so the new row has to go although the window itself
    // stays active.
    Form8->DBGrid2->setFocus();
    QCOMPARE(table->State(), db::TDataSetState::dsBrowse);
    QCOMPARE(films->model()->rowCount(), 4);
    // The main window's grid is not editable: typing starts nothing.
    Form8->Close();
    QTest::keyClick(Form1->DBGrid1, 'x');
    QVERIFY(!Form1->DBGrid1->Editor());
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->scalar("select count(*) from filmek"), QString("4"));
}

// Checks the two ways an editor catches up with rows added elsewhere: being shown again and the
// refresh button. In both cases the cursor must stay with its record.
void TestEditors::refreshAfterEntryWindow()
{
    Form8->Show();
    SelectCell(Form8->DBGrid1, 2, 0);
    Form8->Close();
    // The new film window adds film 0.
    Form1->Button1->Click();
    QTimer::singleShot(0, [] {
        // The entry window may already have closed after its button was pressed, hence the test
        // for visibility. If it is still up, closing it lets the click on Button7 return.
        auto close = qScopeGuard([] {
            if (Form2->isVisible())
                Form2->Close();
        });
        // Key 0 sorts before the existing films, so each of them moves down by one row. A cursor
        // kept by row number instead of by key would end up on the wrong film.
        Form2->Edit1->SetText("0");
        Form2->Edit2->SetText("Nulla");
        Form2->Edit3->SetText("2000");
        Form2->Button1->Click();
    });
    Form1->Button7->Click();
    QCOMPARE(shop_->scalar("select fcim from filmek where find = 0"), QString("Nulla"));
    SelectCell(Form1->DBGrid1, 3, 0); // film 3, after the new film 0

    QTimer::singleShot(0, [this] {
        auto close = qScopeGuard([] { Form8->Close(); });
        // Read again as it is shown, at the row current in the main window.
        QCOMPARE(GridRows(Form8->DBGrid1).first(), QString("0|Nulla|2000|1"));
        QCOMPARE(Form8->IBTable1->Fields(0)->AsString(), QString("3"));
        QCOMPARE(Form8->DBGrid1->currentIndex().row(), 3);
        // Another desk adds a film while the editor is shown: refresh lists it.
        shop_->exec({"insert into filmek values (5, 'Szindbád', 1971, 2)"});
        // Still five rows, film 0 and the first four: the other desk's film is not listed until
        // the editor reads the table again.
        QCOMPARE(GridRows(Form8->DBGrid1).size(), 5);
        Form8->DBNavigator1->BtnClick(nbRefresh);
        QCOMPARE(GridRows(Form8->DBGrid1).last(), QString("5|Szindbád|1971|2"));
        QCOMPARE(Form8->IBTable1->Fields(0)->AsString(), QString("3"));
        QCOMPARE(Form8->DBGrid1->currentIndex().row(), 3);
    });
    Form1->Button8->Click();
    QVERIFY(errors().isEmpty());
}

// The editor is closed with its cursor on film 4, and that film is then deleted from the main
// window. The next showing must cope with a current row that no longer exists.
void TestEditors::rowDeletedThroughMainWindow()
{
    Form8->Show();
    QCOMPARE(GridRows(Form8->DBGrid1).size(), 4); // read before the delete
    SelectCell(Form8->DBGrid1, 3, 1);
    Form8->Close();
    Form1->Button1->Click();
    SelectCell(Form1->DBGrid1, 3, 0);
    MessageDlgSetNextAnswer(mrYes);
    Form1->Button9->Click(); // film 4
    // Shown again, the editor lists the table as it is: the film is gone, the last row current.
    Form8->Show();
    QCOMPARE(GridRows(Form8->DBGrid1), shop_->rows("select * from filmek order by find"));
    QCOMPARE(Form8->IBTable1->RecNo(), 0);
    Form8->Close();
    QVERIFY(errors().isEmpty());
}

// The editor has read rental 3 while it was still out, and the main window then books its return.
// A later post of the price column must not write the old empty return time back over the new one.
void TestEditors::returnInMainWindowThenPostOfAnotherColumn()
{
    Form13->Show();
    QCOMPARE(GridRows(Form13->DBGrid1).size(), 3); // every rental read
    Form13->Close();
    Form1->Button3->Click();
    SelectCell(Form1->DBGrid1, 2, 0);
    // The clock is fixed before the return is booked, so the time stored in VISSZAHOZVA can be
    // compared to the second.
    rtl::SetFixedNow(At("2026.12.15 16:37:31"));
    Form1->Button14->Click(); // rental 3 returned
    QTimer::singleShot(0, [] {
        auto close = qScopeGuard([] { Form13->Close(); });
        SelectCell(Form13->DBGrid1, 2, 3); // rental 3's PIND
        TypeIntoCell(Form13->DBGrid1, "2");
        Form13->DBNavigator1->BtnClick(nbPost);
    });
    Form1->Button8->Click();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    // Both values must be there: the price typed in the editor and the return time written by the
    // main window.
    QCOMPARE(shop_->rows("select pind, visszahozva from kolcsonzes where kind = 3"),
             QStringList{"2|2026.12.15 16:37:31"});
}

// Another desk's work while the editor is shown, then the clerk's post or delete in it.
void TestEditors::anotherDeskMeanwhile_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QStringList>("elsewhere"); // committed by the other desk
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed"); // "" deletes the row with the navigator
    // Empty when the change must go through. Otherwise a tag for the kind of refusal: gone for a
    // deleted row, changed for one altered in the meantime.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("ordinary post") << "Form11" << QStringList{} << 0 << 1 << "Kovacsne"
                                   << ""
                                   << "select tveznev, tkernev from tagok where tind = 1"
                                   << QStringList{"Kovacsne|Anna"};
    // The two desks touch different columns of rental 2. Both changes can stay only if the post
    // leaves the return time as the other desk wrote it.
    QTest::newRow("a return, then a post of the due time: both kept")
        << "Form13" << QStringList{"update kolcsonzes set visszahozva = '2026-12-15 16:37:31' where kind = 2"}
        << 1 << 5 << "2026.12.12 12:00:00"
        << ""
        << "select kdlejar, visszahozva from kolcsonzes where kind = 2"
        << QStringList{"2026.12.12 12:00:00|2026.12.15 16:37:31"};
    QTest::newRow("surname here, given name there: both kept")
        << "Form11" << QStringList{"update tagok set tkernev = 'Aniko' where tind = 1"} << 0 << 1
        << "Kovacsne"
        << ""
        << "select tveznev, tkernev from tagok where tind = 1" << QStringList{"Kovacsne|Aniko"};
    QTest::newRow("the same column: the second is told, nothing written")
        << "Form11" << QStringList{"update tagok set tveznev = 'Szabó' where tind = 1"} << 0 << 1
        << "Kovacsne"
        << "changed"
        << "select tveznev, tkernev from tagok where tind = 1" << QStringList{"Szabó|Anna"};
    // The key 3 exists again but belongs to another rental. Comparing the key alone would take it
    // for the row on the screen, so the post has to notice that the other values differ.
    QTest::newRow("a reused key, post: the new rental untouched")
        << "Form13"
        << QStringList{"delete from kolcsonzes where kind = 3",
                       "insert into kolcsonzes values (3, 1, 4, 2, '2026-12-15 10:00:00', "
                       "'2026-12-17 10:00:00', null)"}
        << 2 << 5 << "2026.12.21 00:00:00"
        << "changed"
        << "select * from kolcsonzes where kind = 3"
        << QStringList{"3|1|4|2|2026.12.15 10:00:00|2026.12.17 10:00:00|"};
    QTest::newRow("a reused key, delete: the new rental untouched")
        << "Form13"
        << QStringList{"delete from kolcsonzes where kind = 3",
                       "insert into kolcsonzes values (3, 1, 4, 2, '2026-12-15 10:00:00', "
                       "'2026-12-17 10:00:00', null)"}
        << 2 << 0 << ""
        << "changed"
        << "select * from kolcsonzes where kind = 3"
        << QStringList{"3|1|4|2|2026.12.15 10:00:00|2026.12.17 10:00:00|"};
    QTest::newRow("a row deleted elsewhere, post")
        << "Form13" << QStringList{"delete from kolcsonzes where kind = 2"} << 1 << 5 << "2026.12.12 12:00:00"
        << "gone"
        << "select kind from kolcsonzes order by kind" << QStringList{"1", "3"};
}

// The order of steps is what is tested: the editor reads the row, the other desk commits its
// change, and then the clerk posts or deletes from what is still on the screen.
void TestEditors::anotherDeskMeanwhile()
{
    QFETCH(QString, editor);
    QFETCH(QStringList, elsewhere);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, select);
    QFETCH(QStringList, stored);
    editors::TTableEditor* form = editor == "Form11" ? static_cast<editors::TTableEditor*>(Form11)
                                                     : static_cast<editors::TTableEditor*>(Form13);
    // Shown without a modal loop, so the test can go on and play both desks in turn.
    form->Show();
    TDBGrid* grid = form->DBGrid1;
    SelectCell(grid, row, column);
    if (!elsewhere.isEmpty())
        shop_->exec(elsewhere);
    if (typed.isEmpty()) {
        MessageDlgSetNextAnswer(mrOk);
        form->DBNavigator1->BtnClick(nbDelete);
    } else {
        TypeIntoCell(grid, typed);
        form->DBNavigator1->BtnClick(nbPost);
    }
    // The database is checked before the messages, since a refusal that had still written
    // something would be the worse failure.
    QCOMPARE(shop_->rows(select), stored);
    if (refusal.isEmpty()) {
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        form->Close();
        return;
    }
    QCOMPARE(errors().size(), 1);
    // The message must tell the two cases apart: törölték says that the row was deleted,
    // módosították that it was modified.
    QVERIFY2(errors().first().contains(refusal == "gone" ? "törölték" : "módosították"),
             qPrintable(errors().first()));
    // One press of refresh shows the table as it is now; nothing is tried again.
    form->DBNavigator1->BtnClick(nbRefresh);
    // The list of messages was not cleared, so a size of 1 means that refreshing added no second
    // one.
    QCOMPARE(errors().size(), 1);
    QCOMPARE(form->IBTable1->State(), db::TDataSetState::dsBrowse);
    const QString table = editor == "Form11" ? "tagok" : "kolcsonzes";
    // Both tables have their key as the first column, so ordering by column 1 gives the order of
    // the editor.
    QCOMPARE(GridRows(grid), shop_->rows(QString("select * from %1 order by 1").arg(table)));
    QCOMPARE(shop_->rows(select), stored);
    form->Close();
}

void TestEditors::rowLockedByAnotherDesk()
{
    // Keeps the wait for the other desk's lock short, so the post below comes back with its
    // refusal quickly.
    DataModule3->IBDatabase1->LockTimeout = 1;
    Form11->Show();
    SelectCell(Form11->DBGrid1, 1, 4);
    {
        // The other desk's change is held open as long as this object lives. The end of the block
        // drops it uncommitted, which frees the row for the second try.
        UncommittedChange other(shop_->databaseName(), "update tagok set tlakcim = 'Győr' where tind = 2",
                                shop_->password());
        TypeIntoCell(Form11->DBGrid1, "Debrecen");
        Form11->DBNavigator1->BtnClick(nbPost);
        QCOMPARE(errors(),
                 QStringList{"Ezt a sort egy másik gépen éppen módosítják, ezért a változás most nem "
                             "került az adatbázisba. Kérem, próbálja újra egy kicsit később."});
        // The typed change is kept for another try.
        QCOMPARE(Form11->IBTable1->State(), db::TDataSetState::dsEdit);
        QCOMPARE(Form11->IBTable1->FieldByName("tlakcim")->AsString(), QString("Debrecen"));
    }
    // Neither text has reached the table: the other desk's was never committed and the clerk's was
    // refused.
    QCOMPARE(shop_->scalar("select tlakcim from tagok where tind = 2"), QString("Szeged"));
    errors().clear();
    // Nothing is typed again. The record is still in edit state with Debrecen in it, so pressing
    // post once more is enough.
    Form11->DBNavigator1->BtnClick(nbPost); // the other desk gave up: posted
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(shop_->scalar("select tlakcim from tagok where tind = 2"), QString("Debrecen"));
    Form11->Close();
}

void TestEditors::failedOpen_data()
{
    QTest::addColumn<bool>("noDatabase");
    QTest::newRow("database unreachable") << true;
    QTest::newRow("no FILMEK") << false;
}

// Starts the program on a database that cannot be opened or lacks a table. It must report the
// errors and come up all the same, with the affected editors empty and their buttons disabled.
void TestEditors::failedOpen()
{
    QFETCH(bool, noDatabase);
    // The running program is ended before the database is altered, and a new one is started
    // afterwards, because the tables are opened as the program starts.
    program_.reset();
    if (noDatabase)
        QVERIFY(QFile::rename(shop_->databasePath(), shop_->path("elsewhere.gdb")));
    else
        shop_->exec({"alter table kolcsonzes drop constraint FK_KOLCSONZES_FILMEK", "drop table filmek"});
    program_ = std::make_unique<RunningProgram>();
    QVERIFY(!errors().isEmpty());
    // One entry for each of the ten navigator buttons, in the order enabledButtons returns them.
    const QList<bool> none(10, false);
    QVERIFY(!Form8->IBTable1->Active());
    QVERIFY(!Form8->IBTable2->Active()); // the handler stopped at the films
    QCOMPARE(enabledButtons(Form8->DBNavigator1), none);
    QCOMPARE(enabledButtons(Form8->DBNavigator2), none);
    QCOMPARE(Form8->DBGrid1->model()->rowCount(), 0);
    QCOMPARE(Form8->DBGrid2->model()->columnCount(), 0);
    if (noDatabase) {
        QCOMPARE(enabledButtons(Form13->DBNavigator1), none);
        QCOMPARE(Form13->DBGrid1->model()->columnCount(), 0);
    } else {
        // One missing table must not take the others with it: the rentals still open without
        // FILMEK.
        QVERIFY(Form13->IBTable1->Active());
    }
}

void TestEditors::navigatorOnEmptyTable()
{
    program_.reset();
    // The rentals are deleted first, so that none is left pointing to a price that is gone. The
    // program is started again afterwards and meets PENZUGY empty from the beginning.
    shop_->exec({"delete from kolcsonzes", "delete from penzugy"});
    program_ = std::make_unique<RunningProgram>();
    TDBNavigator* nav = Form12->DBNavigator1;
    //                     first  prior  next   last   insert delete edit   post   cancel refresh
    QCOMPARE(enabledButtons(nav),
             QList<bool>({false, false, false, false, true, false, true, false, false, true}));
    QCOMPARE(Form12->DBGrid1->model()->rowCount(), 0);
    nav->BtnClick(nbInsert);
    // The pending new row can be posted, cancelled or deleted. Edit is off because the table is
    // already taking input, and the moving buttons stay off.
    QCOMPARE(enabledButtons(nav),
             QList<bool>({false, false, false, false, true, true, false, true, true, true}));
    nav->BtnClick(nbCancel);
    QCOMPARE(Form12->DBGrid1->model()->rowCount(), 0);
    // With rows: moving buttons follow the cursor.
    TDBNavigator* films = Form8->DBNavigator1;
    // On the first record the two buttons leading backwards are off. After the jump to the last
    // one it is the two leading forwards.
    QCOMPARE(enabledButtons(films).mid(0, 4), QList<bool>({false, false, true, true}));
    films->BtnClick(nbLast);
    QCOMPARE(enabledButtons(films).mid(0, 4), QList<bool>({true, true, false, false}));
}

// A change typed but not posted must survive closing the editor and be there when it is opened
// again, while neither the database nor the main list shows it until it is posted.
void TestEditors::editStateSurvivesClosing()
{
    Form1->Button2->Click();
    QTimer::singleShot(0, [] {
        auto close = qScopeGuard([] { Form11->Close(); });
        SelectCell(Form11->DBGrid1, 1, 4);
        TypeIntoCell(Form11->DBGrid1, "Debrecen");
        // Return hands the text to the record but does not post it, which leaves the table in edit
        // state when the form closes.
        QTest::keyClick(Form11->DBGrid1->Editor(), Qt::Key_Return);
    });
    Form1->Button8->Click();
    QVERIFY(!GridRows(Form1->DBGrid1).join(' ').contains("Debrecen")); // not posted, not listed
    QCOMPARE(shop_->scalar("select tlakcim from tagok where tind = 2"), QString("Szeged"));

    QTimer::singleShot(0, [] {
        auto close = qScopeGuard([] { Form11->Close(); });
        QCOMPARE(Form11->IBTable1->State(), db::TDataSetState::dsEdit);
        // The edited record is still the current one. Moving the cursor on opening would have
        // posted the change or lost it.
        QCOMPARE(Form11->IBTable1->RecNo(), 1);
        QCOMPARE(Form11->IBTable1->FieldByName("tlakcim")->AsString(), QString("Debrecen"));
        Form11->DBNavigator1->BtnClick(nbPost);
    });
    Form1->Button8->Click();
    QVERIFY(GridRows(Form1->DBGrid1).contains("2|Nagy|Péter|1978|Debrecen|2021"));
    QVERIFY(errors().isEmpty());
}

// Leaves one change posted and one pending, then exits. The first price must be stored as 36 and
// the second keep its 48.
void TestEditors::exitDiscardsPendingKeepsPosted()
{
    Form12->Show();
    SelectCell(Form12->DBGrid1, 0, 2);
    TypeIntoCell(Form12->DBGrid1, "36");
    QTest::keyClick(Form12->DBGrid1->Editor(), Qt::Key_Down); // posted
    // No cell is selected first: Down has moved to the next row in the same column, so 99 goes
    // into ARLEJAR of the second price.
    TypeIntoCell(Form12->DBGrid1, "99");
    QTest::keyClick(Form12->DBGrid1->Editor(), Qt::Key_Return); // left in edit state
    Form12->Close();
    Form1->Button4->Click(); // Kilép
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->rows("select arlejar from penzugy order by pind"), QStringList({"36", "48"}));
}

// Supplies main() with a QApplication. The moc file is included below because a class with
// Q_OBJECT defined in a source file needs its generated code in the same file.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
