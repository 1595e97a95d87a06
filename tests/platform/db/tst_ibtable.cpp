// The table component against real embedded databases: the catalogue, key order, posting by row
// identity, the required-field and conversion refusals, rows gone elsewhere, refresh, read-only
// tables, and what survives the end of the run.

#include "TestTables.h"
#include "db/IBTable.h"
#include "rtl/Exception.h"

#include <QtTest>

using namespace db;

namespace {

// A control that only listens: which field a refused post asked to focus.
struct FocusRecorder : TDataLink {
    QList<int> focused;
    void FocusControl(int fieldIndex) override { focused << fieldIndex; }
};

QStringList heldRows(TDataSet* ds)
{
    ds->FetchAll();
    QStringList out;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QStringList f;
        for (int c = 0; c < ds->FieldCount(); ++c)
            f << ds->CellText(r, c);
        out << f.join('|');
    }
    return out;
}

} // namespace

class TestIBTable : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensInKeyOrderWithoutRowIdentity();
    void catalogueFlags();
    void editShowsTypedValuesThenPosts();
    void editingTheKeyChangesThatRow();
    void insertBeforeCurrentAndAppend();
    void requiredFieldRefused();
    void conversionRefused_data();
    void conversionRefused();
    void acceptedTexts_data();
    void acceptedTexts();
    void serverRejectionKeepsTheRow();
    void leavingARow();
    void cancel();
    void deleteRow();
    void rowGoneElsewhere_data();
    void rowGoneElsewhere();
    void writesFindTheRowAsRead_data();
    void writesFindTheRowAsRead();
    void rowLockedElsewhere_data();
    void rowLockedElsewhere();
    void readAgainKeepsTheRowBeingEdited();
    void readAgainKeepsANewRowAndOneGone();
    void refreshListsNewRowsAndKeepsCurrent();
    void refreshPostsOrDropsTheEdit();
    void tableWithoutPrimaryKey();
    void rowWithoutKeyChangedElsewhere();
    void rowWithoutKeyHoldingAFullText();
    void programsOwnSchemaChangeIsSeen();
    void readOnlyTables_data();
    void readOnlyTables();
    void unknownTableFails();
    void emptyTable();
    void fetchesAsNeeded();
    void farRowReadFromItself();
    void farRowReadFromItselfKeepsItsEdit_data();
    void farRowReadFromItselfKeepsItsEdit();
    void endOfRunKeepsPostedDropsPending();

private:
    TIBTable* open(const QString& name);
    std::unique_ptr<TestTables> database_;
    std::unique_ptr<TestConnection> connection_;
    std::vector<std::unique_ptr<TIBTable>> tables_;
};

void TestIBTable::init()
{
    database_ = std::make_unique<TestTables>();
    // Inserted out of key order, so the reading order shows the key at work.
    database_->exec(
        {"insert into shelves values (2, 'Regény')", "insert into shelves values (1, 'Vers')",
         "insert into books values (3, 'Légy jó mindhalálig', 1920, 1)",
         "insert into books values (1, 'A Pál utcai fiúk', 1906, 1)",
         "insert into books values (2, 'Egri csillagok', 1899, 2)", "insert into fees values (1, 500, 14)",
         "insert into loans values (1, 1, 1, 1, '2026-12-01 10:00:00', '2026-12-02 10:00:00', null)"});
    connection_ = std::make_unique<TestConnection>(database_->databaseName(), database_->password());
}

void TestIBTable::cleanup()
{
    tables_.clear();
    connection_.reset();
    database_.reset();
}

TIBTable* TestIBTable::open(const QString& name)
{
    auto t = std::make_unique<TIBTable>("IBTable1");
    connection_->Bind(*t);
    t->SetTableName(name);
    t->Open();
    tables_.push_back(std::move(t));
    return tables_.back().get();
}

void TestIBTable::opensInKeyOrderWithoutRowIdentity()
{
    TIBTable* t = open("BOOKS");
    QCOMPARE(t->FieldCount(), 4);
    QStringList names;
    for (int i = 0; i < t->FieldCount(); ++i)
        names << t->Fields(i)->FieldName();
    QCOMPARE(names, QStringList({"BOOK_ID", "TITLE", "PUBLISHED", "SHELF_ID"}));
    QCOMPARE(t->PrimaryKey(), QStringList{"BOOK_ID"});
    QCOMPARE(heldRows(t), QStringList({"1|A Pál utcai fiúk|1906|1", "2|Egri csillagok|1899|2",
                                       "3|Légy jó mindhalálig|1920|1"}));
    QVERIFY(t->CanModify());
}

void TestIBTable::catalogueFlags()
{
    TIBTable* k = open("LOANS");
    QStringList required;
    for (int i = 0; i < k->FieldCount(); ++i)
        if (k->Fields(i)->Required())
            required << k->Fields(i)->FieldName();
    QCOMPARE(required, QStringList({"LOAN_ID", "READER_ID", "BOOK_ID", "FEE_ID"}));

    TIBTable* e = open("FLAGS");
    QCOMPARE(e->FieldCount(), 5);
    QCOMPARE(e->Fields(1)->Required(), true);
    QCOMPARE(e->Fields(2)->Required(), false); // has a default
    QCOMPARE(e->Fields(4)->ReadOnly(), true);  // computed
    QCOMPARE(e->Fields(4)->Required(), false);
    QVERIFY(e->CanModify());
    e->Insert();
    e->Fields(0)->SetAsString("7");
    e->Fields(1)->SetAsString("1");
    e->Fields(2)->SetAsString("3");
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, e->Fields(4)->SetAsString("1"));
    e->Post();
    QCOMPARE(e->CellText(e->RecNo(), 4), QString("14")); // read back from the server
}

void TestIBTable::editShowsTypedValuesThenPosts()
{
    TIBTable* t = open("BOOKS");
    t->SetRecNo(1);
    t->Edit();
    QCOMPARE(t->State(), TDataSetState::dsEdit);
    t->FieldByName("title")->SetAsString("Egri csillagok (1899)");
    t->FieldByName("published")->SetAsString(" 1901 ");
    QVERIFY(t->Modified());
    QCOMPARE(t->CellText(1, 1), QString("Egri csillagok (1899)"));
    QCOMPARE(t->FieldByName("published")->AsString(), QString("1901"));
    QCOMPARE(database_->scalar("select title from books where book_id = 2"),
             QString("Egri csillagok")); // not sent yet
    t->Post();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(database_->rows("select book_id, title, published from books order by book_id"),
             QStringList(
                 {"1|A Pál utcai fiúk|1906", "2|Egri csillagok (1899)|1901", "3|Légy jó mindhalálig|1920"}));
    QCOMPARE(t->RecNo(), 1);
    QCOMPARE(t->CellText(1, 1), QString("Egri csillagok (1899)"));

    // The shared query sees it in the same transaction.
    connection_->query.SQL()->Assign({"select published from books where book_id = 2"});
    connection_->query.Open();
    QCOMPARE(connection_->query.Fields(0)->AsString(), QString("1901"));
}

void TestIBTable::editingTheKeyChangesThatRow()
{
    TIBTable* t = open("BOOKS");
    t->SetRecNo(1);
    t->Edit();
    t->Fields(0)->SetAsString("10");
    t->Post();
    // A second change to the same row, after the commit, still finds it by its identity.
    t->Edit();
    t->Fields(1)->SetAsString("Egri csillagok (új kiadás)");
    t->Post();
    QCOMPARE(database_->rows("select book_id, title from books order by book_id"),
             QStringList({"1|A Pál utcai fiúk", "3|Légy jó mindhalálig", "10|Egri csillagok (új kiadás)"}));
    // The row stays where it was until the next reading, and is not met a second time.
    QCOMPARE(heldRows(t), QStringList({"1|A Pál utcai fiúk|1906|1", "10|Egri csillagok (új kiadás)|1899|2",
                                       "3|Légy jó mindhalálig|1920|1"}));
}

void TestIBTable::insertBeforeCurrentAndAppend()
{
    TIBTable* t = open("BOOKS");
    t->FetchAll();
    t->SetRecNo(1);
    t->Insert();
    QCOMPARE(t->State(), TDataSetState::dsInsert);
    QCOMPARE(t->RecNo(), 1);
    QCOMPARE(t->RecordCount(), 4);
    QCOMPARE(t->CellText(2, 0), QString("2")); // the former current row moved down
    t->Fields(0)->SetAsString("5");
    t->Fields(1)->SetAsString("Vuk");
    t->Post();
    QCOMPARE(t->CellText(1, 1), QString("Vuk"));
    QCOMPARE(t->CellText(1, 2), QString()); // null
    t->Append();
    QCOMPARE(t->RecNo(), 4);
    t->Fields(0)->SetAsString("6");
    t->Post();
    QCOMPARE(database_->rows("select book_id, title from books order by book_id"),
             QStringList({"1|A Pál utcai fiúk", "2|Egri csillagok", "3|Légy jó mindhalálig", "5|Vuk", "6|"}));
    QCOMPARE(heldRows(t).size(), 5);
}

void TestIBTable::requiredFieldRefused()
{
    TIBTable* t = open("LOANS");
    TDataSource source(t);
    FocusRecorder link;
    link.SetDataSource(&source);
    t->Insert();
    t->FieldByName("loan_id")->SetAsString("2");
    t->FieldByName("reader_id")->SetAsString("1");
    try {
        t->Post();
        QFAIL("posted without BOOK_ID");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.Message(), QString("Field 'BOOK_ID' must have a value"));
    }
    QCOMPARE(link.focused, QList<int>{2});
    QCOMPARE(t->State(), TDataSetState::dsInsert);
    QCOMPARE(t->CellText(t->RecNo(), 0), QString("2"));
    QCOMPARE(database_->scalar("select count(*) from loans"), QString("1"));
    // Cleared again: refused the same way.
    t->FieldByName("book_id")->SetAsString("1");
    t->FieldByName("fee_id")->SetAsString("1");
    t->FieldByName("reader_id")->Clear();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Post());
    t->FieldByName("reader_id")->SetAsString("1");
    t->Post();
    QCOMPARE(database_->scalar("select count(*) from loans"), QString("2"));
}

void TestIBTable::conversionRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "BOOKS"
                             << "PUBLISHED"
                             << "abc"
                             << "'abc' is not a valid integer value for field 'PUBLISHED'";
    QTest::newRow("fraction in integer") << "BOOKS"
                                         << "PUBLISHED"
                                         << "19,5"
                                         << "'19,5' is not a valid integer value for field 'PUBLISHED'";
    QTest::newRow("too big") << "BOOKS"
                             << "BOOK_ID"
                             << "99999999999"
                             << "'99999999999' is not a valid integer value for field 'BOOK_ID'";
    QTest::newRow("money") << "FEES"
                           << "AMOUNT"
                           << "ötszáz"
                           << "'ötszáz' is not a valid floating point value for field 'AMOUNT'";
    QTest::newRow("point, not the regional comma")
        << "FEES"
        << "AMOUNT"
        << "12.5"
        << "'12.5' is not a valid floating point value for field 'AMOUNT'";
    QTest::newRow("date") << "LOANS"
                          << "LENT"
                          << "tegnap"
                          << "'tegnap' is not a valid date and time value for field 'LENT'";
    QTest::newRow("month 13") << "LOANS"
                              << "DUE"
                              << "2026.13.01"
                              << "'2026.13.01' is not a valid date and time value for field 'DUE'";
}

void TestIBTable::conversionRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TIBTable* t = open(table);
    t->Edit();
    const QString before = t->FieldByName(field)->AsString();
    try {
        t->FieldByName(field)->SetAsString(text);
        QFAIL("accepted");
    } catch (const rtl::EConvertError& e) {
        QCOMPARE(e.Message(), message);
    }
    QCOMPARE(t->FieldByName(field)->AsString(), before);
    QVERIFY(!t->Modified());
}

void TestIBTable::acceptedTexts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("fee with the regional comma") << "FEES"
                                                 << "AMOUNT"
                                                 << "612,5"
                                                 << "612,5"
                                                 << "612,5";
    QTest::newRow("date and time") << "LOANS"
                                   << "DUE"
                                   << "2026.12.24 18:30:00"
                                   << "2026.12.24 18:30:00"
                                   << "2026.12.24 18:30:00";
    QTest::newRow("date alone") << "LOANS"
                                << "DUE"
                                << "2026.12.24"
                                << "2026.12.24"
                                << "2026.12.24";
    QTest::newRow("empty is null") << "LOANS"
                                   << "DUE"
                                   << ""
                                   << ""
                                   << "";
}

void TestIBTable::acceptedTexts()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    TIBTable* t = open(table);
    t->Edit();
    t->FieldByName(field)->SetAsString(text);
    QCOMPARE(t->FieldByName(field)->AsString(), shown);
    QCOMPARE(t->FieldByName(field)->IsNull(), text.isEmpty());
    t->Post();
    QCOMPARE(database_->scalar(QString("select %1 from %2").arg(field, table)), stored);
}

void TestIBTable::serverRejectionKeepsTheRow()
{
    TIBTable* t = open("BOOKS");
    t->SetRecNo(1);
    t->Edit();
    t->Fields(0)->SetAsString("3"); // the key of another row
    t->Fields(1)->SetAsString("Másik");
    try {
        t->Post();
        QFAIL("posted a duplicate key");
    } catch (const EIBError& e) {
        QVERIFY2(e.Message().contains("PRIMARY or UNIQUE KEY"), qPrintable(e.Message()));
    }
    QCOMPARE(t->State(), TDataSetState::dsEdit);
    QCOMPARE(t->CellText(1, 1), QString("Másik"));
    t->Fields(0)->SetAsString("4");
    t->Post();
    QCOMPARE(database_->rows("select book_id, title from books order by book_id"),
             QStringList({"1|A Pál utcai fiúk", "3|Légy jó mindhalálig", "4|Másik"}));
}

void TestIBTable::leavingARow()
{
    TIBTable* t = open("BOOKS");
    t->FetchAll();
    // A changed row is posted when the cursor moves on.
    t->Edit();
    t->Fields(2)->SetAsString("1907");
    t->Next();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(t->RecNo(), 1);
    QCOMPARE(database_->scalar("select published from books where book_id = 1"), QString("1907"));
    // A new row left untouched is dropped, and the move still lands on the row that was shown
    // after it.
    t->Insert();
    QCOMPARE(t->RecordCount(), 4);
    t->Next();
    QCOMPARE(t->RecordCount(), 3);
    QCOMPARE(t->Fields(0)->AsString(), QString("2"));
    t->Next();
    // A move refused by the post leaves the row and its state where they were.
    t->Edit();
    t->Fields(0)->SetAsString("1");
    QVERIFY_THROWS_EXCEPTION(EIBError, t->Prior());
    QCOMPARE(t->RecNo(), 2);
    QCOMPARE(t->State(), TDataSetState::dsEdit);
}

void TestIBTable::cancel()
{
    TIBTable* t = open("BOOKS");
    t->SetRecNo(2);
    t->Edit();
    t->Fields(1)->SetAsString("x");
    t->Cancel();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(t->CellText(2, 1), QString("Légy jó mindhalálig"));
    t->Insert();
    t->Fields(0)->SetAsString("9");
    t->Cancel();
    QCOMPARE(t->RecNo(), 2);
    QCOMPARE(heldRows(t).size(), 3);
    QCOMPARE(database_->scalar("select count(*) from books"), QString("3"));
}

void TestIBTable::deleteRow()
{
    TIBTable* t = open("BOOKS");
    t->SetRecNo(1);
    t->Delete();
    QCOMPARE(t->RecNo(), 1);
    QCOMPARE(t->Fields(0)->AsString(), QString("3"));
    t->Delete(); // the last row: the one before becomes current
    QCOMPARE(t->RecNo(), 0);
    QCOMPARE(database_->rows("select book_id from books"), QStringList{"1"});
    // A new row not yet posted is only dropped.
    t->Insert();
    t->Delete();
    QCOMPARE(t->RecordCount(), 1);
    QCOMPARE(database_->rows("select book_id from books"), QStringList{"1"});
}

void TestIBTable::rowGoneElsewhere_data()
{
    QTest::addColumn<bool>("deleteIt");
    QTest::newRow("post") << false;
    QTest::newRow("delete") << true;
}

void TestIBTable::rowGoneElsewhere()
{
    QFETCH(bool, deleteIt);
    TIBTable* t = open("BOOKS");
    t->SetRecNo(1);
    // Deleted through the shared query, in the same transaction, after the table read it.
    TIBQuery* q = &connection_->query;
    q->SQL()->Assign({"delete from books where book_id = :key"});
    q->ParamByName("key")->SetAsString("2");
    q->Open();
    // A new row that the server may place in the freed space must not be hit either.
    q->Close();
    q->SQL()->Assign({"insert into books values (7, 'Új', 2020, 1)"});
    q->Open();
    const QStringList before = database_->rows("select * from books order by book_id");
    try {
        if (deleteIt) {
            t->Delete();
        } else {
            t->Edit();
            t->Fields(1)->SetAsString("Egri csillagok 2");
            t->Post();
        }
        QFAIL("no error");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.Message().contains("törölték"), qPrintable(e.Message()));
    }
    QCOMPARE(database_->rows("select * from books order by book_id"), before);
    QCOMPARE(t->State(), deleteIt ? TDataSetState::dsBrowse : TDataSetState::dsEdit);
    QCOMPARE(t->RecNo(), 1);
    // Refresh drops the change that found its row gone, as the message says, and posts nothing.
    t->Refresh();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(database_->rows("select * from books order by book_id"), before);
    QCOMPARE(heldRows(t),
             QStringList({"1|A Pál utcai fiúk|1906|1", "3|Légy jó mindhalálig|1920|1", "7|Új|2020|1"}));
    QCOMPARE(t->RecNo(), 0); // the current row is gone: the first row
}

void TestIBTable::writesFindTheRowAsRead_data()
{
    QTest::addColumn<QStringList>("elsewhere"); // another desk's committed work, after the row was read
    QTest::addColumn<QString>("action");        // on book 2: a field set and posted, or "delete"
    QTest::addColumn<QString>("refusal");       // what the message says: "", "gone" or "changed"
    QTest::addColumn<QStringList>("stored");    // BOOKS afterwards
    const QString one = "1|A Pál utcai fiúk|1906|1", three = "3|Légy jó mindhalálig|1920|1";
    QTest::newRow("ordinary post") << QStringList{} << "TITLE=Egri csillagok (új)"
                                   << "" << QStringList{one, "2|Egri csillagok (új)|1899|2", three};
    QTest::newRow("another column changed elsewhere: both kept")
        << QStringList{"update books set published = 1900 where book_id = 2"} << "TITLE=Egri csillagok (új)"
        << "" << QStringList{one, "2|Egri csillagok (új)|1900|2", three};
    QTest::newRow("a return made elsewhere, then a stale post of another column: the return stays")
        << QStringList{"update books set shelf_id = 9 where book_id = 2"} << "PUBLISHED=1901"
        << "" << QStringList{one, "2|Egri csillagok|1901|9", three};
    QTest::newRow("the same column changed elsewhere: nothing written")
        << QStringList{"update books set title = 'Egri' where book_id = 2"} << "TITLE=Egri csillagok (új)"
        << "changed" << QStringList{one, "2|Egri|1899|2", three};
    QTest::newRow("the same value typed elsewhere: posted")
        << QStringList{"update books set title = 'Egri csillagok (új)' where book_id = 2"}
        << "TITLE=Egri csillagok (új)"
        << "" << QStringList{one, "2|Egri csillagok (új)|1899|2", three};
    QTest::newRow("deleted elsewhere, post")
        << QStringList{"delete from books where book_id = 2"} << "TITLE=Egri csillagok (új)"
        << "gone" << QStringList{one, three};
    QTest::newRow("key changed elsewhere, post")
        << QStringList{"update books set book_id = 20 where book_id = 2"} << "TITLE=Egri csillagok (új)"
        << "gone" << QStringList{one, three, "20|Egri csillagok|1899|2"};
    QTest::newRow("key reused after delete and insert, post")
        << QStringList{"delete from books where book_id = 2", "insert into books values (2, 'Új', 2020, 1)"}
        << "PUBLISHED=1901"
        << "changed" << QStringList{one, "2|Új|2020|1", three};
    QTest::newRow("key reused after delete and insert, delete")
        << QStringList{"delete from books where book_id = 2", "insert into books values (2, 'Új', 2020, 1)"}
        << "delete"
        << "changed" << QStringList{one, "2|Új|2020|1", three};
    QTest::newRow("another column changed elsewhere, delete")
        << QStringList{"update books set published = 1900 where book_id = 2"} << "delete"
        << "changed" << QStringList{one, "2|Egri csillagok|1900|2", three};
    QTest::newRow("deleted elsewhere, delete")
        << QStringList{"delete from books where book_id = 2"} << "delete"
        << "gone" << QStringList{one, three};
    QTest::newRow("ordinary delete") << QStringList{} << "delete"
                                     << "" << QStringList{one, three};
}

void TestIBTable::writesFindTheRowAsRead()
{
    QFETCH(QStringList, elsewhere);
    QFETCH(QString, action);
    QFETCH(QString, refusal);
    QFETCH(QStringList, stored);
    TIBTable* t = open("BOOKS");
    t->SetRecNo(1);
    if (!elsewhere.isEmpty())
        database_->exec(elsewhere);
    QString message;
    try {
        if (action == "delete") {
            t->Delete();
        } else {
            t->Edit();
            t->FieldByName(action.section('=', 0, 0))->SetAsString(action.section('=', 1));
            t->Post();
        }
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    QCOMPARE(database_->rows("select * from books order by book_id"), stored);
    if (refusal.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(t->State(), TDataSetState::dsBrowse);
        return;
    }
    QVERIFY2(message.contains(refusal == "gone" ? "törölték" : "módosították"), qPrintable(message));
    // The typed change is kept until a refresh drops it; the refresh shows the table as it is now,
    // without trying the failed post again.
    QCOMPARE(t->State(), action == "delete" ? TDataSetState::dsBrowse : TDataSetState::dsEdit);
    t->Refresh();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(database_->rows("select * from books order by book_id"), stored);
    QCOMPARE(heldRows(t), stored);
    if (refusal == "changed")
        QCOMPARE(t->Fields(0)->AsString(), QString("2"));
}

void TestIBTable::rowLockedElsewhere_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("committed"); // the other desk commits while this one waits, else gives up
    for (const char* action : {"post", "delete", "statement"}) {
        QTest::addRow("%s, the other desk gives up", action) << action << false;
        QTest::addRow("%s, the other desk commits meanwhile", action) << action << true;
    }
}

void TestIBTable::rowLockedElsewhere()
{
    QFETCH(QString, action);
    QFETCH(bool, committed);
    connection_->database.LockTimeout = committed ? 30 : 1;
    TIBTable* t = open("BOOKS");
    t->SetRecNo(1);
    QStringList stored = database_->rows("select * from books order by book_id");
    TIBQuery* q = &connection_->query;
    const auto act = [&] {
        if (action == "post") {
            t->Edit();
            t->FieldByName("TITLE")->SetAsString("Egri csillagok (új)");
            t->Post();
        } else if (action == "delete") {
            t->Delete();
        } else {
            q->SQL()->Assign({"update books set title = 'x' where book_id = 2"});
            q->Open();
        }
    };
    {
        // Another desk is changing the same row and has not committed yet.
        UncommittedChange other(database_->databaseName(), "update books set published = 1 where book_id = 2",
                                database_->password());
        if (committed)
            other.commitOnceAnotherWaits();
        try {
            act();
            QFAIL("the write did not wait for the other desk");
        } catch (const EIBError& e) {
            QVERIFY(e.RowLocked());
            QCOMPARE(e.Message(),
                     QString("Ezt a sort egy másik gépen éppen módosítják, ezért a változás most nem "
                             "került az adatbázisba. Kérem, próbálja újra egy kicsit később."));
        }
        QCOMPARE(t->State(), action == "post" ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
    }
    if (committed)
        stored[1] = "2|Egri csillagok|1|2";
    QCOMPARE(database_->rows("select * from books order by book_id"), stored);
    // Tried again, the write goes through; a delete, which needs every value as it was read, is
    // told that the row was changed.
    if (committed && action == "delete") {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Delete());
        QCOMPARE(database_->rows("select * from books order by book_id"), stored);
        return;
    }
    if (action == "post")
        t->Post();
    else
        act();
    QCOMPARE(database_->scalar("select coalesce(max(title), '-') from books where book_id = 2"),
             QString(action == "post"     ? "Egri csillagok (új)"
                     : action == "delete" ? "-"
                                          : "x"));
}

void TestIBTable::readAgainKeepsTheRowBeingEdited()
{
    TIBTable* t = open("BOOKS");
    t->SetRecNo(1);
    t->Edit();
    t->FieldByName("TITLE")->SetAsString("Egri csillagok (új)");
    database_->exec({"insert into books values (0, 'Nulla', 2000, 1)",
                     "update books set published = 1900 where book_id = 2"});
    t->ReadAgain();
    // The new row is listed, the row being edited keeps what was typed and shows the rest as it is
    // now; its post sets only the title.
    QCOMPARE(t->State(), TDataSetState::dsEdit);
    QCOMPARE(t->RecNo(), 2);
    QCOMPARE(t->FieldByName("TITLE")->AsString(), QString("Egri csillagok (új)"));
    QCOMPARE(t->FieldByName("PUBLISHED")->AsString(), QString("1900"));
    QVERIFY(t->Modified());
    t->Post();
    QCOMPARE(database_->rows("select * from books order by book_id"),
             QStringList({"0|Nulla|2000|1", "1|A Pál utcai fiúk|1906|1", "2|Egri csillagok (új)|1900|2",
                          "3|Légy jó mindhalálig|1920|1"}));
    QCOMPARE(heldRows(t), database_->rows("select * from books order by book_id"));
}

void TestIBTable::readAgainKeepsANewRowAndOneGone()
{
    TIBTable* t = open("BOOKS");
    t->FetchAll();
    t->SetRecNo(2);
    t->Insert();
    t->Fields(0)->SetAsString("9");
    t->ReadAgain();
    QCOMPARE(t->State(), TDataSetState::dsInsert);
    QCOMPARE(t->RecNo(), 2);
    QCOMPARE(t->Fields(0)->AsString(), QString("9"));
    t->Post();
    QCOMPARE(database_->scalar("select count(*) from books where book_id = 9"), QString("1"));

    // A row being edited that is gone meanwhile stays where it was until its post says so.
    t->SetRecNo(0);
    t->Edit();
    t->Fields(1)->SetAsString("Pál utcai fiúk");
    database_->exec({"delete from books where book_id = 1"});
    t->ReadAgain();
    QCOMPARE(t->State(), TDataSetState::dsEdit);
    QCOMPARE(t->RecNo(), 0);
    QCOMPARE(t->Fields(1)->AsString(), QString("Pál utcai fiúk"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Post());
    t->Refresh();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(heldRows(t), database_->rows("select * from books order by book_id"));
}

void TestIBTable::refreshListsNewRowsAndKeepsCurrent()
{
    TIBTable* t = open("BOOKS");
    t->FetchAll();
    t->SetRecNo(2);
    database_->exec(
        {"insert into books values (0, 'Nulla', 2000, 1)", "insert into books values (4, 'Vuk', 1981, 1)"});
    QCOMPARE(heldRows(t).size(), 3); // not read again by itself
    t->Refresh();
    QCOMPARE(heldRows(t),
             QStringList({"0|Nulla|2000|1", "1|A Pál utcai fiúk|1906|1", "2|Egri csillagok|1899|2",
                          "3|Légy jó mindhalálig|1920|1", "4|Vuk|1981|1"}));
    QCOMPARE(t->RecNo(), 3);
    QCOMPARE(t->Fields(0)->AsString(), QString("3"));
}

void TestIBTable::refreshPostsOrDropsTheEdit()
{
    TIBTable* t = open("BOOKS");
    t->Edit();
    t->Fields(1)->SetAsString("Posted by refresh");
    t->Refresh();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(database_->scalar("select title from books where book_id = 1"), QString("Posted by refresh"));
    t->Insert();
    t->Refresh();
    QCOMPARE(heldRows(t).size(), 3);
    QCOMPARE(t->RecNo(), 0);
}

void TestIBTable::tableWithoutPrimaryKey()
{
    database_->exec({"insert into notes values ('b', 1)", "insert into notes values ('a', 1)",
                     "insert into notes values ('a', 1)"});
    TIBTable* t = open("NOTES");
    QVERIFY(t->PrimaryKey().isEmpty());
    QCOMPARE(heldRows(t), QStringList({"b|1", "a|1", "a|1"}));
    QVERIFY(t->CanModify());
    // Two equal rows: only the one edited changes.
    t->SetRecNo(2);
    t->Edit();
    t->Fields(1)->SetAsString("2");
    t->Post();
    QCOMPARE(database_->rows("select txt, n from notes order by txt, n"), QStringList({"a|1", "a|2", "b|1"}));
    t->SetRecNo(1);
    t->Delete();
    QCOMPARE(database_->rows("select txt, n from notes order by txt, n"), QStringList({"a|2", "b|1"}));
}

void TestIBTable::rowWithoutKeyChangedElsewhere()
{
    database_->exec({"insert into notes values ('b', 1)", "insert into notes values ('a', 1)"});
    TIBTable* t = open("NOTES");
    // Without a key the row is the one in its place with the values read: changed elsewhere, it is
    // no longer known for certain, and nothing is written over it.
    database_->exec({"update notes set n = 5 where txt = 'b'"});
    t->Edit();
    t->Fields(0)->SetAsString("c");
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Post());
    QCOMPARE(t->State(), TDataSetState::dsEdit);
    t->Cancel();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Delete());
    QCOMPARE(database_->rows("select txt, n from notes order by txt"), QStringList({"a|1", "b|5"}));
    t->Refresh();
    t->Edit();
    t->Fields(0)->SetAsString("c");
    t->Post();
    QCOMPARE(database_->rows("select txt, n from notes order by txt"), QStringList({"a|1", "c|5"}));
}

void TestIBTable::rowWithoutKeyHoldingAFullText()
{
    // TXT filled to the last byte of its room: the row is still found by every value as read.
    const QString full = QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(20);
    TIBTable* t = open("NOTES");
    t->Append();
    t->Fields(0)->SetAsString(full);
    t->Fields(1)->SetAsString("1");
    t->Post();
    t->Edit();
    t->Fields(1)->SetAsString("2");
    t->Post();
    QCOMPARE(database_->rows("select txt, n from notes"), QStringList({full + "|2"}));
    t->Delete();
    QCOMPARE(database_->rows("select txt, n from notes"), QStringList());
}

void TestIBTable::programsOwnSchemaChangeIsSeen()
{
    // Statements and table descriptions are kept for the connection; a change of the schema made
    // through it drops them, so what is opened next sees the new column.
    TIBQuery* q = &connection_->query;
    q->SQL()->Assign({"select * from fees"});
    q->Open();
    QCOMPARE(q->FieldCount(), 3);
    q->Close();
    TIBTable* t = open("FEES");
    QCOMPARE(t->FieldCount(), 3);
    t->Close();
    q->SQL()->Assign({"alter table fees add note varchar(20)"});
    q->Open();
    q->SQL()->Assign({"select * from fees"});
    q->Open();
    QCOMPARE(q->FieldCount(), 4);
    t->Open();
    QCOMPARE(t->FieldCount(), 4);
    t->Edit();
    t->FieldByName("NOTE")->SetAsString("hétvégi");
    t->Post();
    QCOMPARE(database_->rows("select fee_id, note from fees"), QStringList{"1|hétvégi"});
}

void TestIBTable::readOnlyTables_data()
{
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<QString>("table");
    QTest::newRow("view") << QStringList{"create view titles as select book_id, title from books"}
                          << "TITLES";
    QTest::newRow("nothing writable") << QStringList{"create table blobs (b blob sub_type 1)"} << "BLOBS";
    QTest::newRow("system table") << QStringList{} << "RDB$DATABASE";
}

void TestIBTable::readOnlyTables()
{
    QFETCH(QStringList, ddl);
    QFETCH(QString, table);
    if (!ddl.isEmpty())
        database_->exec(ddl);
    TIBTable* t = open(table);
    QVERIFY(t->Active());
    QVERIFY(t->ReadOnly());
    QVERIFY(!t->CanModify());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Edit());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Insert());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Delete());
}

void TestIBTable::unknownTableFails()
{
    auto t = std::make_unique<TIBTable>("IBTable1");
    t->SetDatabase(&connection_->database);
    t->SetTableName("NINCSILYEN");
    try {
        t->Open();
        QFAIL("opened");
    } catch (const EIBError& e) {
        QVERIFY2(e.Message().contains("NINCSILYEN"), qPrintable(e.Message()));
    }
    QVERIFY(!t->Active());
    QVERIFY(!t->CanModify());
}

void TestIBTable::emptyTable()
{
    database_->exec({"delete from loans"});
    TIBTable* t = open("LOANS");
    QVERIFY(t->IsEmpty());
    QCOMPARE(t->RecNo(), -1);
    QVERIFY(t->Eof() && t->Bof());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Delete());
    t->Edit(); // typing into an empty table starts a new row
    QCOMPARE(t->State(), TDataSetState::dsInsert);
    QCOMPARE(t->RecNo(), 0);
    t->Cancel();
    QVERIFY(t->IsEmpty());
    QVERIFY(t->Eof() && t->Bof());
}

void TestIBTable::fetchesAsNeeded()
{
    database_->exec(
        {"insert into loans (loan_id, reader_id, book_id, fee_id) select first 4999 row_number() over () + "
         "1, 1, 1, 1 "
         "from rdb$types a, rdb$types b"});
    TIBTable* t = open("LOANS");
    QCOMPARE(t->RecordCount(), 1);
    t->SetRecNo(10);
    QCOMPARE(t->RecordCount(), 11);
    t->Edit();
    t->Fields(0)->SetAsString("99999");
    t->Post();
    // The open cursor meets the changed row again at its new key: it is held already.
    t->Last();
    QCOMPARE(t->RecordCount(), 5000);
    QCOMPARE(t->Fields(0)->AsString(), QString("5000"));
    t->SetRecNo(9);
    t->Refresh();
    QVERIFY(t->RecordCount() < 100); // found near the start, the rest not read
    QCOMPARE(t->Fields(0)->AsString(), QString("10"));
    t->Last();
    QCOMPARE(t->RecordCount(), 5000);
    QCOMPARE(t->Fields(0)->AsString(), QString("99999"));
    // The current row deleted elsewhere: read again, the table is read only as far as its key.
    t->SetRecNo(20);
    const QString key = t->Fields(0)->AsString();
    database_->exec({"delete from loans where loan_id = " + key});
    t->Refresh();
    QVERIFY(t->RecordCount() < 100);
    QCOMPARE(t->RecNo(), 0);
}

namespace {
// LOANS with the keys 1 to 5000.
void fiveThousandLoans(TestDatabase& db)
{
    db.exec({"insert into loans (loan_id, reader_id, book_id, fee_id) "
             "select first 4999 row_number() over () + 1, 1, 1, 1 from rdb$types a, rdb$types b"});
}
QString key(TIBTable* t) { return t->Fields(0)->AsString(); }
} // namespace

// A row deep in a long table is reached without reading the rows before it: they are read as the
// moves reach them, a thousand at a time; a row near the first is reached as before.
void TestIBTable::farRowReadFromItself()
{
    fiveThousandLoans(*database_);
    TIBTable* t = open("LOANS");
    t->ReadAgainAt("4500"); // read from 20 rows before it
    QCOMPARE(key(t), QString("4500"));
    QCOMPARE(t->RecNo(), 20);
    QCOMPARE(t->CellText(0, 0), QString("4480"));
    QVERIFY(t->RowsBeforeHeld());
    QVERIFY(t->RecordCount() < 100);

    t->SetRecNo(0);
    t->Prior(); // the thousand before
    QCOMPARE(key(t), QString("4479"));
    QCOMPARE(t->RecNo(), 999);
    QCOMPARE(t->CellText(0, 0), QString("3480"));
    t->SetRecNo(0);
    t->MoveBy(-10); // a page back from the first held
    QCOMPARE(key(t), QString("3470"));
    QCOMPARE(t->CellText(0, 0), QString("2480"));

    // Read again, the rows come from where they were read; a row past the thousand after that
    // is read from near itself again.
    t->Refresh();
    QCOMPARE(key(t), QString("3470"));
    QCOMPARE(t->CellText(0, 0), QString("2480"));
    t->ReadAgainAt("3000");
    QCOMPARE(key(t), QString("3000"));
    QCOMPARE(t->CellText(0, 0), QString("2480"));
    t->ReadAgainAt("4990");
    QCOMPARE(t->RecNo(), 20);
    t->Last();
    QCOMPARE(key(t), QString("5000"));
    QCOMPARE(t->RecordCount(), 31);

    // A row gone meanwhile: as in a table read from its first row, the first held is current.
    database_->exec({"delete from loans where loan_id = 4000"});
    t->ReadAgainAt("4000");
    QCOMPARE(t->RecNo(), 0);
    QCOMPARE(t->CellText(0, 0), QString("3980"));
    QVERIFY(t->RowsBeforeHeld());

    // Near the first row, the table is read from it; First reads it from there too.
    t->ReadAgainAt("600");
    QVERIFY(!t->RowsBeforeHeld());
    QCOMPARE(t->RecNo(), 599);
    t->ReadAgainAt("4200");
    QVERIFY(t->RowsBeforeHeld());
    t->First();
    QCOMPARE(key(t), QString("1"));
    QVERIFY(t->Bof());
    QVERIFY(!t->RowsBeforeHeld());
    // Fewer than a thousand before the first held: the rest of them.
    t->ReadAgainAt("1500");
    t->SetRecNo(0);
    t->Prior();
    QCOMPARE(key(t), QString("1479"));
    QCOMPARE(t->CellText(0, 0), QString("480"));
    t->SetRecNo(0);
    t->Prior();
    QCOMPARE(key(t), QString("479"));
    QCOMPARE(t->CellText(0, 0), QString("1"));
    QVERIFY(!t->RowsBeforeHeld());
}

void TestIBTable::farRowReadFromItselfKeepsItsEdit_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("a row being edited") << false;
    QTest::newRow("a new row") << true;
}

// The rows before are read while a row is being edited: it stays, as typed; a new row is posted
// first, as a move would post it.
void TestIBTable::farRowReadFromItselfKeepsItsEdit()
{
    QFETCH(bool, inserting);
    fiveThousandLoans(*database_);
    TIBTable* t = open("LOANS");
    t->ReadAgainAt("4500");
    if (inserting) {
        t->Insert();
        t->Fields(0)->SetAsString("9000");
        for (int c = 1; c <= 3; ++c)
            t->Fields(c)->SetAsString("1");
    } else {
        t->Edit();
    }
    t->FieldByName("DUE")->SetAsString("2027.01.01 10:00:00");
    t->ReadRowsBefore();
    QCOMPARE(t->CellText(0, 0), QString("3480"));
    if (inserting) {
        QCOMPARE(t->State(), TDataSetState::dsBrowse);
        QCOMPARE(database_->scalar("select count(*) from loans where loan_id = 9000"), QString("1"));
    } else {
        QCOMPARE(t->State(), TDataSetState::dsEdit);
        QCOMPARE(key(t), QString("4500"));
        QCOMPARE(t->FieldByName("DUE")->AsString(), QString("2027.01.01 10:00:00"));
        t->Post();
        QCOMPARE(database_->scalar("select due from loans where loan_id = 4500"),
                 QString("2027.01.01 10:00:00"));
    }
}

void TestIBTable::endOfRunKeepsPostedDropsPending()
{
    TIBTable* t = open("BOOKS");
    t->Edit();
    t->Fields(1)->SetAsString("Posted");
    t->Post();
    t->Next();
    t->Edit();
    t->Fields(1)->SetAsString("Pending");
    connection_->database.Close(); // the end of the run: tables closed, then the commit
    QVERIFY(!t->Active());
    QCOMPARE(database_->rows("select book_id, title from books order by book_id"),
             QStringList({"1|Posted", "2|Egri csillagok", "3|Légy jó mindhalálig"}));
}

QTEST_MAIN(TestIBTable)
#include "tst_ibtable.moc"
