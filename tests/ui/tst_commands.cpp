// Delete, returned and the search, driven as the staff use them, checked in the database.

#include "ProgramFixture.h"

#include <QApplication>
#include <QMessageBox>

using namespace forms;

// Each case presses the form's own buttons and then reads the tables through shop_, on a separate
// connection, so a change counts only once it is committed. Where a dialog will ask, its answer is
// set before the press, because the question is asked and answered inside the click. Seeded keys
// start at 1 and rows at 0, so row 1 of the rentals is rental 2.
class TestCommands : public ProgramTest {
    Q_OBJECT
private slots:
    void deleteAnswers_data();
    void deleteAnswers();
    void deleteByKeyboard_data();
    void deleteByKeyboard();
    void deleteWithoutKeyAsksNothing_data();
    void deleteWithoutKeyAsksNothing();
    void deleteSharedKey();
    void deleteRejectedByServer();
    void hostileKeyChangesNothing();
    void returnedStampsFullTime_data();
    void returnedStampsFullTime();
    void returnedLeavesReturnedRental();
    void search_data();
    void search();
    void searchFixedLengthText();
    void searchEmptyListAndClosedQuery();
    void deleteAfterSearch();
    void commandsActOnTheRowShownCurrent_data();
    void commandsActOnTheRowShownCurrent();
    void returnWaitsForAnotherDeskABoundedTime();
};

// As a user clicks a row: the grid has fetched the rows it shows.
static void selectRow(int row)
{
    SelectCell(Form1->DBGrid1, row);
    // The commands act on the query's record, not on the grid's cell, so the two must agree before
    // a button is pressed. Both count from 0.
    QCOMPARE(DataModule3->IBQuery1->RecNo(), row);
}

void TestCommands::deleteAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << int(mrYes) << true;
    QTest::newRow("No") << int(mrNo) << false;
}

void TestCommands::deleteAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    Form1->Button3->Click();
    selectRow(1);
    MessageDlgSetNextAnswer(TModalResult(answer));
    QTest::mouseClick(Form1->Button9, Qt::LeftButton);
    QCOMPARE(MessageDlgHistory().size(), size_t(1));
    QCOMPARE(MessageDlgHistory()[0].msg, QString("Tényleg törli a bejegyzést?"));
    QCOMPARE(MessageDlgHistory()[0].type, mtConfirmation);
    QVERIFY(MessageDlgHistory()[0].buttons == (TMsgDlgButtons{mbYes, mbNo}));
    QCOMPARE(SelectedKey, QString("2"));
    // The key and the total are both checked: Yes must remove rental 2 and leave two others, so a
    // delete that took more rows would show.
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes where kind = 2"), QString(deleted ? "0" : "1"));
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes"), QString(deleted ? "2" : "3"));
    // A confirmed delete lists the rentals again (returned enabled, first row); a refused one
    // leaves the list and its row, with returned disabled until the view is shown again.
    QCOMPARE(Form1->Button14->Enabled(), deleted);
    QCOMPARE(DataModule3->IBQuery1->RecNo(), deleted ? 0 : 1);
    QVERIFY(errors().isEmpty());
}

void TestCommands::deleteByKeyboard_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("close box") << false;
}

void TestCommands::deleteByKeyboard()
{
    QFETCH(bool, escape);
    Form1->Button1->Click();
    selectRow(3);
    // Queued before the click because the box runs its own event loop inside Click(); the timer
    // fires there and closes it. No answer is set in advance, so the real message box appears.
    QTimer::singleShot(0, [escape] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->text(), QString("Tényleg törli a bejegyzést?"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    Form1->Button9->Click();
    // The current row was film 4, which no rental uses, so the database would have let it go; only
    // the refusal keeps the count at 4.
    QCOMPARE(shop_->scalar("select count(*) from filmek"), QString("4"));
}

void TestCommands::deleteWithoutKeyAsksNothing_data()
{
    QTest::addColumn<QByteArray>("query");
    // Two ways to have no key: no current record at all, and a record whose first column is null.
    QTest::newRow("empty list") << QByteArray("SELECT fkatind, fkleir FROM fkategoria WHERE 1 = 0");
    QTest::newRow("null key") << QByteArray(
        "SELECT CAST(NULL AS INTEGER) AS fkatind, fkleir FROM fkategoria");
}

void TestCommands::deleteWithoutKeyAsksNothing()
{
    QFETCH(QByteArray, query);
    // The file is replaced before the view is opened, since opening the view is what runs its
    // query.
    shop_->writeFile("sql-select/fkategoria.sql", query);
    // Showing the rentals first turns Button14 on, so finding it off below is not just its
    // starting state.
    Form1->Button3->Click();
    Form1->Button5->Click();
    Form1->Button9->Click();
    QVERIFY(MessageDlgHistory().empty());
    QCOMPARE(shop_->scalar("select count(*) from fkategoria"), QString("2"));
    QVERIFY(!Form1->Button14->Enabled());
    QVERIFY(errors().isEmpty());

    // In the rentals view an empty list disables returned too, without a dialog.
    shop_->exec({"delete from kolcsonzes"});
    Form1->Button3->Click();
    // Opening the view enables the button even with no rentals; the delete attempt that follows is
    // what turns it off.
    QVERIFY(Form1->Button14->Enabled());
    Form1->Button9->Click();
    QVERIFY(MessageDlgHistory().empty());
    QVERIFY(!Form1->Button14->Enabled());
}

void TestCommands::deleteSharedKey()
{
    // The key goes before the program starts: its editors keep their tables open all day.
    program_.reset();
    shop_->exec({"alter table fkategoria drop constraint PK_FKATEGORIA"});
    shop_->exec(
        {"insert into fkategoria values (2, 'Dráma is')", "insert into fkategoria values (2, 'Drámai')"});
    program_ = std::make_unique<RunningProgram>();
    Form1->Button5->Click();
    selectRow(1);
    MessageDlgSetNextAnswer(mrYes);
    Form1->Button9->Click();
    // Three rows held key 2. The delete goes by the key's value, so one confirmation removes all
    // three and leaves category 1.
    QCOMPARE(shop_->rows("select fkatind, fkleir from fkategoria"), QStringList{"1|Vígjáték"});
}

void TestCommands::deleteRejectedByServer()
{
    Form1->Button1->Click(); // film 2 is rented
    selectRow(1);
    MessageDlgSetNextAnswer(mrYes);
    Form1->Button9->Click();
    QCOMPARE(errors().size(), 1);
    // Only the beginning is compared, as the server's message may go on after the constraint's
    // name.
    QVERIFY2(errors().first().startsWith("violation of FOREIGN KEY constraint \"FK_KOLCSONZES_FILMEK\""),
             qPrintable(errors().first()));
    QCOMPARE(shop_->scalar("select count(*) from filmek where find = 2"), QString("1"));
    // A failed delete leaves the view closed, with no columns in the grid and the query inactive,
    // although the film is still in the table.
    QCOMPARE(Form1->DBGrid1->model()->columnCount(), 0);
    QVERIFY(!DataModule3->IBQuery1->Active());
    QVERIFY(!Form1->Button14->Enabled());
}

void TestCommands::hostileKeyChangesNothing()
{
    // Pasted into the text of a statement, this would end the condition, match every row and
    // delete the films. Sent as a value it is only a string that cannot be turned into an integer
    // key.
    const QString hostile = "1 or 1=1); delete from filmek; --";
    shop_->exec(
        {"update fkategoria set fkleir = '" + QString(hostile).replace("'", "''") + "' where fkatind = 1"});
    // A view whose first column is text: its key goes to the server as a value, never as SQL.
    shop_->writeFile("sql-select/fkategoria.sql", "SELECT fkleir, fkatind FROM fkategoria ORDER BY fkatind");
    Form1->Button5->Click();
    MessageDlgSetNextAnswer(mrYes);
    Form1->Button9->Click();
    QCOMPARE(errors().size(), 1);
    // The conversion error shows that the server received the whole text as one value to compare
    // with the integer key.
    QVERIFY(errors().first().contains("conversion error from string"));
    // The same text now becomes the key of the rentals view, to take it through the returned
    // button as well.
    shop_->writeFile("sql-select/kolcsonzes.sql", "SELECT fkleir FROM fkategoria ORDER BY fkatind");
    Form1->Button3->Click();
    Form1->Button14->Click();
    QCOMPARE(errors().size(), 2);
    QCOMPARE(shop_->scalar("select count(*) from filmek"), QString("4"));
    QCOMPARE(shop_->scalar("select count(*) from fkategoria"), QString("2"));
    // Rentals 2 and 3 were out at the start and must still be out.
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes where visszahozva is null"), QString("2"));
}

void TestCommands::returnedStampsFullTime_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("stored");
    QTest::newRow("seconds kept") << "2026.12.15 13:05:09"
                                  << "2026.12.15 13:05:09";
    // A time of exactly midnight is shown as the date alone, so the stored text has no 0:00:00.
    QTest::newRow("midnight keeps the date") << "2026.12.15"
                                             << "2026.12.15";
}

void TestCommands::returnedStampsFullTime()
{
    QFETCH(QString, now);
    QFETCH(QString, stored);
    // The clock is fixed before the press, so the stamp can be compared to the second.
    rtl::SetFixedNow(At(now));
    Form1->Button3->Click();
    selectRow(2);
    QTest::mouseClick(Form1->Button14, Qt::LeftButton);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(SelectedKey, QString("3"));
    QCOMPARE(shop_->rows("select visszahozva from kolcsonzes where kind = 3"), QStringList{stored});
    QCOMPARE(Form1->Label2->Caption(), QString("Kölcsönzések"));
    // A return lists the rentals again from the first row, though row 2 was current when the
    // button was pressed.
    QCOMPARE(DataModule3->IBQuery1->RecNo(), 0);
    QVERIFY(Form1->Button14->Enabled());
}

void TestCommands::returnedLeavesReturnedRental()
{
    rtl::SetFixedNow(At("2026.12.15 13:05:09"));
    Form1->Button3->Click();
    selectRow(0);
    Form1->Button14->Click();
    // Rental 1 came back on 2 December at 9:00 and the clock stands at 15 December, so a second
    // stamp would show here. The field's text writes the hour without a leading zero.
    QCOMPARE(shop_->rows("select visszahozva from kolcsonzes where kind = 1"),
             QStringList{"2026.12.02 9:00:00"});
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes where visszahozva is null"), QString("2"));
}

void TestCommands::search_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row"); // -1: the last row
    QTest::newRow("title") << "Button1"
                           << "Macskafogó" << 2;
    // The search looks beyond the title: 2003 is the year of film 2, in row 1.
    QTest::newRow("whole number") << "Button1"
                                  << "2003" << 1;
    // The typed text must equal the field's whole text. 02003 is the same number as 2003 but not
    // the same text, so nothing is found and the last row becomes current.
    QTest::newRow("number with leading zero") << "Button1"
                                              << "02003" << -1;
    QTest::newRow("number with blank") << "Button1"
                                       << " 2003" << -1;
    QTest::newRow("part of a title") << "Button1"
                                     << "Macska" << -1;
    QTest::newRow("case differs") << "Button1"
                                  << "macskafogó" << -1;
    QTest::newRow("date-time") << "Button3"
                               << "2026.12.10 12:00:00" << 1;
    // Rental 3 is due at midnight, which its text shows as a date without a time.
    QTest::newRow("date-time at midnight") << "Button3"
                                           << "2026.12.20" << 2;
    QTest::newRow("date-time without seconds") << "Button3"
                                               << "2026.12.10 12:00" << -1;
    // Rental 1 has its return time, so the first null is in rental 2, at row 1.
    QTest::newRow("empty text finds a null") << "Button3"
                                             << "" << 1;
    QTest::newRow("empty text, no null") << "Button1"
                                         << "" << -1;
    QTest::newRow("fee") << "Button6"
                         << "800" << 1;
    // At the fixed time rental 2, due on 10 December, is overdue and rental 3, due on 20 December,
    // is not.
    QTest::newRow("overdue report by surname") << "Button10"
                                               << "Kovács" << 0;
    // Film 1 is back, so the films out are Kontroll in row 0 and Macskafogó in row 1.
    QTest::newRow("films out by title") << "Button11"
                                        << "Macskafogó" << 1;
}

void TestCommands::search()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(int, row);
    // The overdue report depends on the present time, so the clock is fixed before a view opens.
    rtl::SetFixedNow(At("2026.12.15 12:00:00"));
    Form1->Button2->Click();
    const QString table = CurrentTable, key = CurrentKeyField;
    QHash<QString, TButton*> buttons = {{"Button1", Form1->Button1},
                                        {"Button3", Form1->Button3},
                                        {"Button6", Form1->Button6},
                                        {"Button10", Form1->Button10},
                                        {"Button11", Form1->Button11}};
    buttons[button]->Click();
    const bool enabled14 = Form1->Button14->Enabled();
    // A list with a single row has no row 1 to start from.
    selectRow(DataModule3->IBQuery1->RecordCount() > 1 ? 1 : 0); // the row before plays no part
    Form1->Edit1->SetText(text);
    QTest::mouseClick(Form1->Button13, Qt::LeftButton);
    QVERIFY(errors().isEmpty());
    // For -1 the expected row comes from the list itself: four films give row 3.
    const int expected = row >= 0 ? row : DataModule3->IBQuery1->RecordCount() - 1;
    QCOMPARE(DataModule3->IBQuery1->RecNo(), expected);
    QCOMPARE(Form1->DBGrid1->currentIndex().row(), expected);
    QCOMPARE(Form1->Edit1->Text(), text);
    QCOMPARE(Form1->Button14->Enabled(), enabled14);
    QVERIFY(CurrentTable == table || button != "Button2");
    Q_UNUSED(key);
}

void TestCommands::searchFixedLengthText()
{
    // CHAR(12) pads each title with blanks up to 12 characters, and the search does not trim them:
    // Vuk is stored with nine blanks after it and is not found without them.
    shop_->writeFile("sql-select/filmek.sql",
                     "SELECT find, CAST(fcim AS CHAR(12)) AS fcim FROM filmek ORDER BY find");
    Form1->Button1->Click();
    Form1->Edit1->SetText("Vuk");
    Form1->Button13->Click();
    QCOMPARE(DataModule3->IBQuery1->RecNo(), 3); // not found: the last row
    // Eight letters and four blanks make up the full 12 characters, so this text matches.
    Form1->Edit1->SetText("Kontroll    ");
    Form1->Button13->Click();
    QCOMPARE(DataModule3->IBQuery1->RecNo(), 1);
}

void TestCommands::searchEmptyListAndClosedQuery()
{
    shop_->exec({"delete from kolcsonzes"});
    Form1->Button3->Click();
    Form1->Button13->Click();
    QVERIFY(errors().isEmpty());
    // With no records there is no last row to stop on; RecNo is -1 and no error is shown.
    QCOMPARE(DataModule3->IBQuery1->RecNo(), -1);

    // A closed query is a different case from an empty one: the search reports an error.
    DataModule3->IBQuery1->Close();
    Form1->Button13->Click();
    QCOMPARE(errors(), QStringList{"Cannot perform this operation on a closed dataset."});
}

void TestCommands::deleteAfterSearch()
{
    Form1->Button2->Click();
    Form1->Edit1->SetText("Péter");
    Form1->Button13->Click();
    QCOMPARE(DataModule3->IBQuery1->RecNo(), 1);
    // Customer 2's rental goes first, so that no rental refers to the customer being deleted. It
    // is removed on another connection, which leaves the list and its current row as the search
    // left them.
    shop_->exec({"delete from kolcsonzes where tind = 2"});
    MessageDlgSetNextAnswer(mrYes);
    Form1->Button9->Click();
    // The delete took the row that the search had reached, not the first row of the list.
    QCOMPARE(shop_->rows("select tind from tagok order by tind"), (QStringList{"1", "3"}));
}

// Gestures on the films view's rows (from 0: films 1 to 4) with the mouse and the keyboard, as a
// spreadsheet's user makes them; then "Törlés" deletes the current row, which is shown selected.
void TestCommands::commandsActOnTheRowShownCurrent_data()
{
    QTest::addColumn<QStringList>("gestures");
    QTest::addColumn<QString>("deleted"); // the film
    QTest::addColumn<QList<int>>("selected");
    // Ctrl+click takes row 2 out of the range 1 to 3. The current row may not be an unselected
    // one, so it moves to row 3, which is film 4.
    QTest::newRow("a range, then Ctrl+click inside it")
        << QStringList{"click 1", "shift 3", "ctrl 2"} << "4" << QList<int>{1, 3};
    QTest::newRow("Ctrl+click adds a row, which becomes current")
        << QStringList{"click 0", "ctrl 2"} << "3" << QList<int>{0, 2};
    // The new range starts at the Ctrl+clicked row 2, and row 0 stays selected beside it.
    QTest::newRow("a range from Ctrl+click")
        << QStringList{"click 0", "ctrl 2", "shift 3"} << "4" << QList<int>{0, 2, 3};
    // Row 2 is current after the range, so Ctrl+click does not take it out; compare the first
    // case, where the current row was 3.
    QTest::newRow("Ctrl+click on the current row keeps it")
        << QStringList{"click 0", "shift 2", "ctrl 2"} << "3" << QList<int>{0, 1, 2};
    QTest::newRow("Ctrl+Space on the current row")
        << QStringList{"click 1", "ctrl+space"} << "2" << QList<int>{1};
    // The step down adds row 2 to the selection and makes it current, while row 1 stays selected.
    QTest::newRow("Ctrl+Down") << QStringList{"click 1", "ctrl+down"} << "3" << QList<int>{1, 2};
    // The click hits no row, so the current row and the selection stay as they were.
    QTest::newRow("a click beside the rows") << QStringList{"click 1", "below"} << "2" << QList<int>{1};
}

void TestCommands::commandsActOnTheRowShownCurrent()
{
    QFETCH(QStringList, gestures);
    QFETCH(QString, deleted);
    QFETCH(QList<int>, selected);
    shop_->exec({"delete from kolcsonzes"}); // every film can go
    Form1->Show();
    // The gestures are real mouse and key events, aimed at positions in the grid, so the window
    // must be shown and active first.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->Button1->Click();
    dbctrls::TDBGrid* grid = Form1->DBGrid1;
    // GridRows fetches all rows while reading them, so at() has a valid index even for row 3.
    QCOMPARE(GridRows(grid).size(), 4);
    QWidget* rows = grid->viewport();
    const auto at = [&](int row) { return grid->visualRect(grid->model()->index(row, 1)).center(); };
    for (const QString& g : gestures) {
        // A gesture is a word and sometimes a row, as in shift 3. Without a row the number comes
        // out as 0 and is not used.
        const QString what = g.section(' ', 0, 0);
        const int row = g.section(' ', 1).toInt();
        if (what == "click")
            QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, at(row));
        else if (what == "shift")
            QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, at(row));
        else if (what == "ctrl")
            QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, at(row));
        else if (what == "ctrl+space")
            QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
        else if (what == "ctrl+down")
            QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
        else if (what == "below")
            QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, QPoint(at(0).x(), rows->height() - 2));
    }
    QList<int> shown;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->selectionModel()->rowIntersectsSelection(r, {}))
            shown << r;
    QCOMPARE(shown, selected);
    // The rule behind all the cases: the record a command will act on is among the rows shown
    // selected.
    QVERIFY(shown.contains(DataModule3->IBQuery1->RecNo()));
    MessageDlgSetNextAnswer(mrYes);
    Form1->Button9->Click();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QStringList left{"1", "2", "3", "4"};
    left.removeOne(deleted);
    QCOMPARE(shop_->rows("select find from filmek order by find"), left);
}

void TestCommands::returnWaitsForAnotherDeskABoundedTime()
{
    // The other change below belongs to this same thread and cannot end while Click() waits for
    // it, so only this limit ends the wait.
    DataModule3->IBDatabase1->LockTimeout = 1;
    Form1->Button3->Click();
    selectRow(1); // rental 2, out
    {
        // Another desk is changing the same rental and has not committed.
        UncommittedChange other(shop_->databaseName(), "update kolcsonzes set pind = 1 where kind = 2",
                                shop_->password());
        Form1->Button14->Click();
        QCOMPARE(errors(),
                 QStringList{"Ezt a sort egy másik gépen éppen módosítják, ezért a változás most nem "
                             "került az adatbázisba. Kérem, próbálja újra egy kicsit később."});
    }
    // The end of the block rolled the other change back. The rental is still out, shown by kint
    // standing in for the null, so the failed press left nothing behind.
    QCOMPARE(shop_->scalar("select coalesce(visszahozva, 'kint') from kolcsonzes where kind = 2"),
             QString("kint"));
    // The desk goes on: listed again and pressed again, the return is made.
    errors().clear();
    // Listing the rentals again gives a fresh view with rental 2 still in row 1, and its lock is
    // gone by now.
    Form1->Button3->Click();
    selectRow(1);
    Form1->Button14->Click();
    QVERIFY(errors().isEmpty());
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes where kind = 2 and visszahozva is not null"),
             QString("1"));
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
