// Values longer than a bound parameter can carry (65,535 bytes of UTF-8) are refused whole, never
// cut: typed into an entry window, into an editor cell, and as the key of the returned command.

#include "ProgramFixture.h"
#include "Unit2.h"
#include "Unit8.h"

#include <QLineEdit>

using namespace forms;
using namespace dbctrls;

namespace {

// `bytes` bytes of UTF-8: a lead that the column or the key would take on its own, a few blanks,
// then characters `width` bytes long. A value cut to its first byte or two is the lead.
QString valueOf(const QString& lead, int width, int bytes)
{
    static const QString characters[] = {"A", "é", "€", "😀"};
    const qsizetype rest = bytes - lead.toUtf8().size();
    const qsizetype count = rest / width;
    return lead + QString(rest - count * width, ' ') + characters[width - 1].repeated(count);
}

// A line edit holds at most 32,767 UTF-16 units: what it is given beyond that never reaches the
// program, so for some values the server's own check is the one that speaks.
QString throughLineEdit(const QString& text)
{
    QLineEdit edit;
    edit.insert(text);
    return edit.text();
}

} // namespace

class TestLongValues : public QObject {
    Q_OBJECT
private slots:
    void refusedWhole_data();
    void refusedWhole();
};

void TestLongValues::refusedWhole_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bytes");
    for (const char* path : {"new film title", "editor cell", "returned key"})
        for (int width = 1; width <= 4; ++width)
            for (int bytes : {65535, 65536, 65537})
                QTest::addRow("%s, %d-byte characters, %d bytes", path, width, bytes)
                    << QString(path) << width << bytes;
}

void TestLongValues::refusedWhole()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, bytes);
    TestShop shop(TestShop::Empty);
    SeedFixedShop(shop);
    RunningProgram program;
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    const QStringList films = shop.rows("select * from filmek order by find");
    const QStringList rentals = shop.rows("select * from kolcsonzes order by kind");
    const QString value = valueOf(path == "returned key" ? "2" : "A", width, bytes);
    QCOMPARE(value.toUtf8().size(), bytes);
    const QString sent = path == "returned key" ? value : throughLineEdit(value);

    if (path == "new film title") {
        Form1->Button1->Click();
        QTimer::singleShot(0, [&] {
            Form2->Edit1->SetText("21");
            Form2->Edit2->SetText(value);
            Form2->Edit3->SetText("2020");
            Form2->Button1->Click();
            QVERIFY(Form2->isVisible()); // refused: the window stays for a correction
            Form2->Close();
        });
        Form1->Button7->Click();
    } else if (path == "editor cell") {
        Form8->Show();
        TDBGrid* grid = Form8->DBGrid1;
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_X); // typing opens the cell's editor
        QVERIFY(grid->Editor());
        grid->Editor()->selectAll();
        grid->Editor()->insert(value);
        Form8->DBNavigator1->BtnClick(nbPost);
        QCOMPARE(Form8->IBTable1->State(), db::TDataSetState::dsEdit); // kept for a correction
        Form8->DBNavigator1->BtnClick(nbCancel);
        Form8->Close();
    } else {
        // The returned command's statement, with the key as the command binds it from the grid.
        db::TIBQuery* q = DataModule3->IBQuery1;
        q->Close();
        q->SQL()->Clear();
        q->SQL()->Add("UPDATE kolcsonzes");
        q->SQL()->Add("SET visszahozva = :stamp");
        q->SQL()->Add("WHERE kind = :key AND visszahozva IS NULL");
        q->ParamByName("stamp")->SetAsString("2026.12.15 10:00:00");
        q->ParamByName("key")->SetAsString(value);
        RunHandler([q] { q->Open(); });
    }

    // Beyond what a parameter carries, our own refusal; within it, the server's (its wording
    // varies with where its conversion gives up).
    QCOMPARE(program.errors.size(), 1);
    QVERIFY2(program.errors.first().startsWith("Value too long") == (sent.toUtf8().size() > 65535),
             qPrintable(program.errors.first().left(200)));
    QCOMPARE(shop.rows("select * from filmek order by find"), films);
    QCOMPARE(shop.rows("select * from kolcsonzes order by kind"), rentals);
}

QTEST_MAIN(TestLongValues)
#include "tst_longvalues.moc"
