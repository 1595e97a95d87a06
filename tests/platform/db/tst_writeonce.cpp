// A write that may have reached the server is never run twice. The desk's way to the server (a
// forwarder) is cut just as the server answers the write's statement or its commit: the server has
// done what it was asked, and the desk never hears it. Cut at the statement's answer, the write's
// transaction went with the connection, so the desk connects anew and writes again; cut at the
// commit's answer, the row may be stored, so the desk says so and does not write again. Either
// way the row is in the database once, and the next write connects anew. Through the server CTest
// starts, on the data layer's own tables.

#include "Forwarder.h"
#include "TestTables.h"
#include "db/IBTable.h"

#include <QtTest>

class TestWriteOnce : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!TestServer::FromEnvironment().running())
            QSKIP("no test server (run through ctest, which starts scripts/fb-test-server)");
    }
    void answerLost_data();
    void answerLost();
};

void TestWriteOnce::answerLost_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("cutAnswer"); // of the write's round trips: 2 the statement's, 3 the commit's
    QTest::addColumn<bool>("reported");
    QTest::newRow("a statement, its answer lost") << "statement" << 2 << false;
    QTest::newRow("a statement, its commit's answer lost") << "statement" << 3 << true;
    QTest::newRow("a table's new row, its answer lost") << "table" << 2 << false;
    QTest::newRow("a table's new row, its commit's answer lost") << "table" << 3 << true;
    QTest::newRow("a table's changed row, its answer lost") << "table update" << 2 << false;
    QTest::newRow("a table's changed row, its commit's answer lost") << "table update" << 3 << true;
}

void TestWriteOnce::answerLost()
{
    QFETCH(QString, write);
    QFETCH(int, cutAnswer);
    QFETCH(bool, reported);
    TestTables tables;
    const TestServer server = TestServer::FromEnvironment();
    Forwarder forwarder(server.port.toInt());
    QVERIFY(forwarder.start());
    TestConnection desk(server.name(tables.databasePath(), QString::number(forwarder.port())),
                        server.password);
    db::TIBTable table;
    desk.Bind(table);
    table.SetTableName("SHELVES");
    if (write != "statement")
        table.Open();

    int id = 0;
    // One write of `label`: a new shelf, or, for "table update", the first shelf's label changed.
    const auto writeShelf = [&](const QString& label) {
        ++id;
        if (write == "statement") {
            desk.query.Close();
            desk.query.SQL()->Assign({"INSERT INTO shelves (shelf_id, label) VALUES (:id, :label)"});
            desk.query.ParamByName("id")->SetAsString(QString::number(id));
            desk.query.ParamByName("label")->SetAsString(label);
            desk.query.Open();
            return;
        }
        if (write == "table update" && id > 1) {
            table.First();
            table.Edit();
        } else {
            table.Append();
            table.FieldByName("SHELF_ID")->SetAsString(QString::number(id));
        }
        table.FieldByName("LABEL")->SetAsString(label);
        table.Post();
    };

    writeShelf("első"); // prepares what the writes need
    writeShelf("második");
    forwarder.resetCount();
    writeShelf("harmadik");
    // Its transaction's start, the statement, the commit: the cut falls on the answer meant.
    QCOMPARE(forwarder.roundTrips(), 3);

    forwarder.resetCount();
    forwarder.cutAtAnswer(cutAnswer);
    QString error;
    try {
        writeShelf("egyszer");
    } catch (const db::EIBError& e) {
        QVERIFY2(e.ConnectionLost(), qPrintable(e.Message()));
        error = e.Message();
    }
    QVERIFY(forwarder.answerCut());
    QVERIFY2(error.isEmpty() != reported, qPrintable(error));
    QCOMPARE(tables.scalar("SELECT COUNT(*) FROM shelves WHERE label = 'egyszer'"), QString("1"));

    // The desk goes on: the next action connects anew. The row the clerk was told of may be stored
    // already: it is given up and the table read again, rather than posted again.
    if (reported && write != "statement") {
        table.Cancel();
        table.Refresh();
    }
    writeShelf("utána");
    QCOMPARE(tables.scalar("SELECT COUNT(*) FROM shelves WHERE label = 'utána'"), QString("1"));
    QCOMPARE(tables.scalar("SELECT COUNT(*) FROM shelves"),
             write == "table update" ? QString("1") : QString("5"));
    desk.database.Close(); // before the forwarder goes
}

QTEST_GUILESS_MAIN(TestWriteOnce)
#include "tst_writeonce.moc"
