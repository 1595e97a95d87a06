// The table component against real embedded databases: the catalogue, key order, posting by row
// identity, the required-field and conversion refusals, rows gone elsewhere, refresh, read-only
// tables, and what survives the end of the run.

#include "TestDatabase.h"
#include "Unit3.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"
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
    void refreshListsNewRowsAndKeepsCurrent();
    void refreshPostsOrDropsTheEdit();
    void tableWithoutPrimaryKey();
    void rowWithoutKeyChangedElsewhere();
    void programsOwnSchemaChangeIsSeen();
    void readOnlyTables_data();
    void readOnlyTables();
    void unknownTableFails();
    void emptyTable();
    void fetchesAsNeeded();
    void endOfRunKeepsPostedDropsPending();

private:
    TIBTable* open(const QString& name);
    std::unique_ptr<TestShop> shop_;
    std::unique_ptr<TDataModule3> dm_;
    std::vector<std::unique_ptr<TIBTable>> tables_;
};

void TestIBTable::init()
{
    shop_ = std::make_unique<TestShop>(TestShop::Empty);
    // Inserted out of key order, so the reading order shows the key at work.
    shop_->exec(
        {"insert into fkategoria values (2, 'Dráma')", "insert into fkategoria values (1, 'Vígjáték')",
         "insert into filmek values (3, 'Macskafogó', 1986, 1)",
         "insert into filmek values (1, 'A tanú', 1969, 1)",
         "insert into filmek values (2, 'Kontroll', 2003, 2)",
         "insert into tagok values (1, 'Kovács', 'Anna', 1985, 'Budapest', 2020)",
         "insert into penzugy values (1, 500, 24)",
         "insert into kolcsonzes values (1, 1, 1, 1, '2026-12-01 10:00:00', '2026-12-02 10:00:00', null)"});
    dm_ = std::make_unique<TDataModule3>();
}

void TestIBTable::cleanup()
{
    tables_.clear();
    dm_.reset();
    shop_.reset();
}

TIBTable* TestIBTable::open(const QString& name)
{
    auto t = std::make_unique<TIBTable>("IBTable1");
    t->SetDatabase(dm_->IBDatabase1);
    t->SetTransaction(dm_->IBTransaction1);
    t->SetTableName(name);
    t->Open();
    tables_.push_back(std::move(t));
    return tables_.back().get();
}

void TestIBTable::opensInKeyOrderWithoutRowIdentity()
{
    TIBTable* t = open("FILMEK");
    QCOMPARE(t->FieldCount(), 4);
    QStringList names;
    for (int i = 0; i < t->FieldCount(); ++i)
        names << t->Fields(i)->FieldName();
    QCOMPARE(names, QStringList({"FIND", "FCIM", "FEV", "FKATIND"}));
    QCOMPARE(t->PrimaryKey(), QStringList{"FIND"});
    QCOMPARE(heldRows(t), QStringList({"1|A tanú|1969|1", "2|Kontroll|2003|2", "3|Macskafogó|1986|1"}));
    QVERIFY(t->CanModify());
}

void TestIBTable::catalogueFlags()
{
    shop_->exec(
        {"create table extra (id integer not null primary key, a integer not null, b integer default 5 not "
         "null, c varchar(10), d computed by (id * 2))"});
    TIBTable* k = open("KOLCSONZES");
    QStringList required;
    for (int i = 0; i < k->FieldCount(); ++i)
        if (k->Fields(i)->Required())
            required << k->Fields(i)->FieldName();
    QCOMPARE(required, QStringList({"KIND", "TIND", "FIND", "PIND"}));

    TIBTable* e = open("extra");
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
    TIBTable* t = open("FILMEK");
    t->SetRecNo(1);
    t->Edit();
    QCOMPARE(t->State(), TDataSetState::dsEdit);
    t->FieldByName("fcim")->SetAsString("Kontroll (2003)");
    t->FieldByName("fev")->SetAsString(" 2004 ");
    QVERIFY(t->Modified());
    QCOMPARE(t->CellText(1, 1), QString("Kontroll (2003)"));
    QCOMPARE(t->FieldByName("fev")->AsString(), QString("2004"));
    QCOMPARE(shop_->scalar("select fcim from filmek where find = 2"), QString("Kontroll")); // not sent yet
    t->Post();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(shop_->rows("select find, fcim, fev from filmek order by find"),
             QStringList({"1|A tanú|1969", "2|Kontroll (2003)|2004", "3|Macskafogó|1986"}));
    QCOMPARE(t->RecNo(), 1);
    QCOMPARE(t->CellText(1, 1), QString("Kontroll (2003)"));

    // The shared query sees it in the same transaction.
    dm_->IBQuery1->SQL()->Assign({"select fev from filmek where find = 2"});
    dm_->IBQuery1->Open();
    QCOMPARE(dm_->IBQuery1->Fields(0)->AsString(), QString("2004"));
}

void TestIBTable::editingTheKeyChangesThatRow()
{
    TIBTable* t = open("FILMEK");
    t->SetRecNo(1);
    t->Edit();
    t->Fields(0)->SetAsString("10");
    t->Post();
    // A second change to the same row, after the commit, still finds it by its identity.
    t->Edit();
    t->Fields(1)->SetAsString("Kontroll (felújított)");
    t->Post();
    QCOMPARE(shop_->rows("select find, fcim from filmek order by find"),
             QStringList({"1|A tanú", "3|Macskafogó", "10|Kontroll (felújított)"}));
    // The row stays where it was until the next reading, and is not met a second time.
    QCOMPARE(heldRows(t),
             QStringList({"1|A tanú|1969|1", "10|Kontroll (felújított)|2003|2", "3|Macskafogó|1986|1"}));
}

void TestIBTable::insertBeforeCurrentAndAppend()
{
    TIBTable* t = open("FILMEK");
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
    QCOMPARE(shop_->rows("select find, fcim from filmek order by find"),
             QStringList({"1|A tanú", "2|Kontroll", "3|Macskafogó", "5|Vuk", "6|"}));
    QCOMPARE(heldRows(t).size(), 5);
}

void TestIBTable::requiredFieldRefused()
{
    TIBTable* t = open("KOLCSONZES");
    TDataSource source(t);
    FocusRecorder link;
    link.SetDataSource(&source);
    t->Insert();
    t->FieldByName("kind")->SetAsString("2");
    t->FieldByName("tind")->SetAsString("1");
    try {
        t->Post();
        QFAIL("posted without FIND");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.Message(), QString("Field 'FIND' must have a value"));
    }
    QCOMPARE(link.focused, QList<int>{2});
    QCOMPARE(t->State(), TDataSetState::dsInsert);
    QCOMPARE(t->CellText(t->RecNo(), 0), QString("2"));
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes"), QString("1"));
    // Cleared again: refused the same way.
    t->FieldByName("find")->SetAsString("1");
    t->FieldByName("pind")->SetAsString("1");
    t->FieldByName("tind")->Clear();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Post());
    t->FieldByName("tind")->SetAsString("1");
    t->Post();
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes"), QString("2"));
}

void TestIBTable::conversionRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "FILMEK"
                             << "FEV"
                             << "abc"
                             << "'abc' is not a valid integer value for field 'FEV'";
    QTest::newRow("fraction in integer") << "FILMEK"
                                         << "FEV"
                                         << "19,5"
                                         << "'19,5' is not a valid integer value for field 'FEV'";
    QTest::newRow("too big") << "FILMEK"
                             << "FIND"
                             << "99999999999"
                             << "'99999999999' is not a valid integer value for field 'FIND'";
    QTest::newRow("money") << "PENZUGY"
                           << "AROSSZEG"
                           << "ötszáz"
                           << "'ötszáz' is not a valid floating point value for field 'AROSSZEG'";
    QTest::newRow("point, not the regional comma")
        << "PENZUGY"
        << "AROSSZEG"
        << "12.5"
        << "'12.5' is not a valid floating point value for field 'AROSSZEG'";
    QTest::newRow("date") << "KOLCSONZES"
                          << "KDATUM"
                          << "tegnap"
                          << "'tegnap' is not a valid date and time value for field 'KDATUM'";
    QTest::newRow("month 13") << "KOLCSONZES"
                              << "KDLEJAR"
                              << "2026.13.01"
                              << "'2026.13.01' is not a valid date and time value for field 'KDLEJAR'";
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
    QTest::newRow("fee with the regional comma") << "PENZUGY"
                                                 << "AROSSZEG"
                                                 << "612,5"
                                                 << "612,5"
                                                 << "612,5";
    QTest::newRow("date and time") << "KOLCSONZES"
                                   << "KDLEJAR"
                                   << "2026.12.24 18:30:00"
                                   << "2026.12.24 18:30:00"
                                   << "2026.12.24 18:30:00";
    QTest::newRow("date alone") << "KOLCSONZES"
                                << "KDLEJAR"
                                << "2026.12.24"
                                << "2026.12.24"
                                << "2026.12.24";
    QTest::newRow("empty is null") << "KOLCSONZES"
                                   << "KDLEJAR"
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
    QCOMPARE(shop_->scalar(QString("select %1 from %2").arg(field, table)), stored);
}

void TestIBTable::serverRejectionKeepsTheRow()
{
    TIBTable* t = open("FILMEK");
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
    QCOMPARE(shop_->rows("select find, fcim from filmek order by find"),
             QStringList({"1|A tanú", "3|Macskafogó", "4|Másik"}));
}

void TestIBTable::leavingARow()
{
    TIBTable* t = open("FILMEK");
    t->FetchAll();
    // A changed row is posted when the cursor moves on.
    t->Edit();
    t->Fields(2)->SetAsString("1970");
    t->Next();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(t->RecNo(), 1);
    QCOMPARE(shop_->scalar("select fev from filmek where find = 1"), QString("1970"));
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
    TIBTable* t = open("FILMEK");
    t->SetRecNo(2);
    t->Edit();
    t->Fields(1)->SetAsString("x");
    t->Cancel();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(t->CellText(2, 1), QString("Macskafogó"));
    t->Insert();
    t->Fields(0)->SetAsString("9");
    t->Cancel();
    QCOMPARE(t->RecNo(), 2);
    QCOMPARE(heldRows(t).size(), 3);
    QCOMPARE(shop_->scalar("select count(*) from filmek"), QString("3"));
}

void TestIBTable::deleteRow()
{
    TIBTable* t = open("FILMEK");
    t->SetRecNo(1);
    t->Delete();
    QCOMPARE(t->RecNo(), 1);
    QCOMPARE(t->Fields(0)->AsString(), QString("3"));
    t->Delete(); // the last row: the one before becomes current
    QCOMPARE(t->RecNo(), 0);
    QCOMPARE(shop_->rows("select find from filmek"), QStringList{"1"});
    // A new row not yet posted is only dropped.
    t->Insert();
    t->Delete();
    QCOMPARE(t->RecordCount(), 1);
    QCOMPARE(shop_->rows("select find from filmek"), QStringList{"1"});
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
    TIBTable* t = open("FILMEK");
    t->SetRecNo(1);
    // Deleted through the shared query, in the same transaction, after the table read it.
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign({"delete from filmek where find = :key"});
    q->ParamByName("key")->SetAsString("2");
    q->ExecSQL();
    // A new row that the server may place in the freed space must not be hit either.
    q->Close();
    q->SQL()->Assign({"insert into filmek values (7, 'Új', 2020, 1)"});
    q->ExecSQL();
    const QStringList before = shop_->rows("select * from filmek order by find");
    try {
        if (deleteIt) {
            t->Delete();
        } else {
            t->Edit();
            t->Fields(1)->SetAsString("Kontroll 2");
            t->Post();
        }
        QFAIL("no error");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.Message(), QString("A sor időközben törlődött az adatbázisból; frissítse a táblát."));
    }
    QCOMPARE(shop_->rows("select * from filmek order by find"), before);
    QCOMPARE(t->State(), deleteIt ? TDataSetState::dsBrowse : TDataSetState::dsEdit);
    QCOMPARE(t->RecNo(), 1);
    t->Cancel();
    t->Refresh();
    QCOMPARE(heldRows(t), QStringList({"1|A tanú|1969|1", "3|Macskafogó|1986|1", "7|Új|2020|1"}));
    QCOMPARE(t->RecNo(), 0); // the current row is gone: the first row
}

void TestIBTable::refreshListsNewRowsAndKeepsCurrent()
{
    TIBTable* t = open("FILMEK");
    t->FetchAll();
    t->SetRecNo(2);
    shop_->exec(
        {"insert into filmek values (0, 'Nulla', 2000, 1)", "insert into filmek values (4, 'Vuk', 1981, 1)"});
    QCOMPARE(heldRows(t).size(), 3); // not read again by itself
    t->Refresh();
    QCOMPARE(heldRows(t), QStringList({"0|Nulla|2000|1", "1|A tanú|1969|1", "2|Kontroll|2003|2",
                                       "3|Macskafogó|1986|1", "4|Vuk|1981|1"}));
    QCOMPARE(t->RecNo(), 3);
    QCOMPARE(t->Fields(0)->AsString(), QString("3"));
}

void TestIBTable::refreshPostsOrDropsTheEdit()
{
    TIBTable* t = open("FILMEK");
    t->Edit();
    t->Fields(1)->SetAsString("Posted by refresh");
    t->Refresh();
    QCOMPARE(t->State(), TDataSetState::dsBrowse);
    QCOMPARE(shop_->scalar("select fcim from filmek where find = 1"), QString("Posted by refresh"));
    t->Insert();
    t->Refresh();
    QCOMPARE(heldRows(t).size(), 3);
    QCOMPARE(t->RecNo(), 0);
}

void TestIBTable::tableWithoutPrimaryKey()
{
    shop_->exec({"create table jegyzet (szoveg varchar(20), n integer)",
                 "insert into jegyzet values ('b', 1)", "insert into jegyzet values ('a', 1)",
                 "insert into jegyzet values ('a', 1)"});
    TIBTable* t = open("JEGYZET");
    QVERIFY(t->PrimaryKey().isEmpty());
    QCOMPARE(heldRows(t), QStringList({"b|1", "a|1", "a|1"}));
    QVERIFY(t->CanModify());
    // Two equal rows: only the one edited changes.
    t->SetRecNo(2);
    t->Edit();
    t->Fields(1)->SetAsString("2");
    t->Post();
    QCOMPARE(shop_->rows("select szoveg, n from jegyzet order by szoveg, n"),
             QStringList({"a|1", "a|2", "b|1"}));
    t->SetRecNo(1);
    t->Delete();
    QCOMPARE(shop_->rows("select szoveg, n from jegyzet order by szoveg, n"), QStringList({"a|2", "b|1"}));
}

void TestIBTable::rowWithoutKeyChangedElsewhere()
{
    shop_->exec({"create table jegyzet (szoveg varchar(20), n integer)",
                 "insert into jegyzet values ('b', 1)", "insert into jegyzet values ('a', 1)"});
    TIBTable* t = open("JEGYZET");
    // Without a key the row is the one in its place with the values read: changed elsewhere, it is
    // no longer known for certain, and nothing is written over it.
    shop_->exec({"update jegyzet set n = 5 where szoveg = 'b'"});
    t->Edit();
    t->Fields(0)->SetAsString("c");
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Post());
    QCOMPARE(t->State(), TDataSetState::dsEdit);
    t->Cancel();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Delete());
    QCOMPARE(shop_->rows("select szoveg, n from jegyzet order by szoveg"), QStringList({"a|1", "b|5"}));
    t->Refresh();
    t->Edit();
    t->Fields(0)->SetAsString("c");
    t->Post();
    QCOMPARE(shop_->rows("select szoveg, n from jegyzet order by szoveg"), QStringList({"a|1", "c|5"}));
}

void TestIBTable::programsOwnSchemaChangeIsSeen()
{
    // Statements and table descriptions are kept for the connection; a change of the schema made
    // through it drops them, so what is opened next sees the new column.
    TIBQuery* q = dm_->IBQuery1;
    q->SQL()->Assign({"select * from penzugy"});
    q->Open();
    QCOMPARE(q->FieldCount(), 3);
    q->Close();
    TIBTable* t = open("PENZUGY");
    QCOMPARE(t->FieldCount(), 3);
    t->Close();
    q->SQL()->Assign({"alter table penzugy add megjegyzes varchar(20)"});
    q->ExecSQL();
    q->SQL()->Assign({"select * from penzugy"});
    q->Open();
    QCOMPARE(q->FieldCount(), 4);
    t->Open();
    QCOMPARE(t->FieldCount(), 4);
    t->Edit();
    t->FieldByName("MEGJEGYZES")->SetAsString("hétvégi");
    t->Post();
    QCOMPARE(shop_->rows("select pind, megjegyzes from penzugy"), QStringList{"1|hétvégi"});
}

void TestIBTable::readOnlyTables_data()
{
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<QString>("table");
    QTest::newRow("view") << QStringList{"create view filmcimek as select find, fcim from filmek"}
                          << "FILMCIMEK";
    QTest::newRow("nothing writable") << QStringList{"create table jegyzet (b blob sub_type 1)"} << "JEGYZET";
    QTest::newRow("system table") << QStringList{} << "RDB$DATABASE";
}

void TestIBTable::readOnlyTables()
{
    QFETCH(QStringList, ddl);
    QFETCH(QString, table);
    if (!ddl.isEmpty())
        shop_->exec(ddl);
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
    t->SetDatabase(dm_->IBDatabase1);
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
    shop_->exec({"delete from kolcsonzes"});
    TIBTable* t = open("KOLCSONZES");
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
    shop_->exec({"insert into kolcsonzes (kind, tind, find, pind) select first 4999 row_number() over () + "
                 "1, 1, 1, 1 "
                 "from rdb$types a, rdb$types b"});
    TIBTable* t = open("KOLCSONZES");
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
}

void TestIBTable::endOfRunKeepsPostedDropsPending()
{
    TIBTable* t = open("FILMEK");
    t->Edit();
    t->Fields(1)->SetAsString("Posted");
    t->Post();
    t->Next();
    t->Edit();
    t->Fields(1)->SetAsString("Pending");
    dm_->IBDatabase1->Close(); // the exit command: tables closed, then the commit
    QVERIFY(!t->Active());
    QCOMPARE(shop_->rows("select find, fcim from filmek order by find"),
             QStringList({"1|Posted", "2|Kontroll", "3|Macskafogó"}));
}

QTEST_MAIN(TestIBTable)
#include "tst_ibtable.moc"
