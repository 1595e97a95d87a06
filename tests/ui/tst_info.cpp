// The About window and the licence and usage window, shown from the main window's menu.

#include "ProgramFixture.h"
#include "Unit6.h"
#include "Unit7.h"

#include <QAbstractTextDocumentLayout>

using namespace forms;

// Starts the program once per test on a small shop of its own and checks the windows opened from
// the menu entries of the main window. The shop is built first and its Qnd.rtf put in place,
// because the program reads that file while starting; the program object is declared after the
// shop, so it is also destroyed before it. Most tests then compare the text held by the box on
// Form7, and the last two look at window behaviour and layout.
class TestInfo : public QObject {
    Q_OBJECT
private slots:
    void usageTextFromRtf();
    void plainTextShownAsIs();
    void missingFile();
    void hugeFileShowsItsBeginning_data();
    void hugeFileShowsItsBeginning();
    void showingAgainOnlyRaises();
    void keysChangeNothing();
    void bothOpenWhileWorking();
    void aboutLayout();
};

// The \'xx escapes are code page 1250 bytes, so \'e1 comes out as á and \'f6 as ö. Both \par marks
// turn into a line break, hence the break at the end of the expected text, and the bold group
// leaves only its letters.
void TestInfo::usageTextFromRtf()
{
    TestShop shop;
    shop.writeFile("Qnd.rtf",
                   "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0 {\\b Haszn\\'e1lat}\\par "
                   "K\\'f6lcs\\'f6nz\\'e9s \\'e9s visszav\\'e9tel\\par}");
    RunningProgram program;
    QVERIFY(program.errors.isEmpty());
    Form1->Hasznlat1->Click();
    QVERIFY(Form7->isVisible());
    QCOMPARE(Form7->RichEdit1->Text(), QString("Használat\nKölcsönzés és visszavétel\n"));
    QVERIFY(Form7->RichEdit1->isReadOnly());
    QCOMPARE(Form7->RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(Form7->RichEdit1->geometry(), QRect(8, 8, 673, 441));
}

// Without an RTF header the content goes in unchanged, and no closing line break is added.
void TestInfo::plainTextShownAsIs()
{
    TestShop shop;
    shop.writeFile("Qnd.rtf", "Ez csak szöveg.\nMásodik sor.");
    RunningProgram program;
    QVERIFY(program.errors.isEmpty());
    QCOMPARE(Form7->RichEdit1->Text(), QString("Ez csak szöveg.\nMásodik sor."));
}

void TestInfo::missingFile()
{
    TestShop shop;
    // Has to happen before the program starts, since the failed read is reported during start-up.
    QFile::remove(shop.path("Qnd.rtf"));
    RunningProgram program;
    // Comparing the whole list also proves that nothing else was reported.
    QCOMPARE(program.errors,
             QStringList{
                 QString("Cannot open file \"%1\". No such file or directory.").arg(shop.path("Qnd.rtf"))});
    Form1->Hasznlat1->Click();
    QVERIFY(Form7->isVisible());
    QVERIFY(Form7->RichEdit1->Text().isEmpty());
    Form1->Button2->Click(); // the rest works
    QCOMPARE(GridRows(Form1->DBGrid1).size(), 10);
}

// Qt Test pairs this with the test of the same name by the _data suffix and runs that test once
// for every row added here.
void TestInfo::hugeFileShowsItsBeginning_data()
{
    // Taken from a temporary box, so the rows at the limit follow the real value if it changes.
    const qint64 limit = TRichEdit(nullptr).MaxLoadBytes;
    const QByteArray words = QString("árvíztűrő tükörfúrógép ").toUtf8();
    // The division drops the remainder, so only whole pieces are written and no character or RTF
    // escape is split: 50,000,000 bytes of a 7-byte piece give 7,142,857 copies.
    const auto repeated = [](const QByteArray& piece, qint64 bytes) {
        return piece.repeated(int(bytes / piece.size()));
    };
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("beginning");
    QTest::addColumn<bool>("cut");
    QTest::newRow("RTF, one paragraph of 50 MB")
        << "{\\rtf1\\ansi Eleje: " + repeated("sz\\'f3 ", 50'000'000) + "\\par}"
        << "Eleje: szó szó" << true;
    QTest::newRow("RTF, 50 MB of paragraphs")
        << "{\\rtf1\\ansi Eleje\\par " + repeated("Egy bekezd\\'e9s.\\par ", 50'000'000) + "}"
        << "Eleje\nEgy bekezdés.\n"
        << true;
    // 31 bytes, then 32-byte pieces: the limit, a multiple of 32, falls inside an "á".
    QTest::newRow("plain text, one line of 50 MB")
        << "Eleje, egy karakter közepén: " + repeated(words, 50'000'000)
        << "Eleje, egy karakter közepén: árvíztűrő" << true;
    // The 7 is the byte length of "Eleje: ". Whole 32-byte pieces leave a gap below the limit, 25
    // bytes when the limit is a multiple of 32, which the next rows fill with x to land exactly on
    // the limit or one byte past it.
    const QByteArray fits = "Eleje: " + repeated(words, limit - 7);
    QTest::newRow("plain text, just within the limit")
        << fits + QByteArray(limit - fits.size(), 'x') << "Eleje: árvíztűrő" << false;
    QTest::newRow("plain text, one byte over the limit")
        << fits + QByteArray(limit - fits.size() + 1, 'x') << "Eleje: árvíztűrő" << true;
}

void TestInfo::hugeFileShowsItsBeginning()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, beginning);
    QFETCH(bool, cut);
    TestShop shop;
    shop.writeFile("Qnd.rtf", content);
    content.clear();
    RunningProgram program;
    QVERIFY(program.errors.isEmpty());
    const QString text = Form7->RichEdit1->Text();
    // Only 80 characters go into the failure message, as the text can be very long.
    QVERIFY2(text.startsWith(beginning), qPrintable(text.left(80)));
    const QString notice = "[A fájl túl hosszú: a további része nem jelenik meg.]";
    // Works both ways: a cut text must end with the notice, and a complete one must not.
    QCOMPARE(text.endsWith("\n" + notice), cut);
    // A decoded text has no more UTF-16 units than the file had bytes, so the byte limit bounds
    // its size too; the extra 1 is the line break before the notice.
    QVERIFY(text.size() <= Form7->RichEdit1->MaxLoadBytes + notice.size() + 1);
    // Half a UTF-8 sequence left at the cut would decode to this character.
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    // Shown, the text is laid out and painted.
    Form1->Hasznlat1->Click();
    QVERIFY(QTest::qWaitForWindowExposed(Form7));
    QVERIFY(!Form7->grab().isNull());
    QVERIFY(Form7->RichEdit1->document()->documentLayout()->documentSize().height() > 0);
}

// The file is rewritten while the program runs, so the old text shows that neither a second click
// nor closing and reopening the window reads it again.
void TestInfo::showingAgainOnlyRaises()
{
    TestShop shop;
    shop.writeFile("Qnd.rtf", "első");
    RunningProgram program;
    Form1->Hasznlat1->Click();
    shop.writeFile("Qnd.rtf", "második");
    Form1->Hasznlat1->Click();
    QVERIFY(Form7->isVisible());
    QCOMPARE(Form7->RichEdit1->Text(), QString("első")); // read once, at start-up
    Form7->Close();
    QVERIFY(!Form7->isVisible());
    Form1->Hasznlat1->Click();
    QCOMPARE(Form7->RichEdit1->Text(), QString("első"));
}

// Three letters typed against two single deletions cannot cancel out, so one comparison at the end
// is enough.
void TestInfo::keysChangeNothing()
{
    TestShop shop;
    shop.writeFile("Qnd.rtf", "szöveg");
    RunningProgram program;
    Form1->Hasznlat1->Click();
    Form7->RichEdit1->setFocus();
    QTest::keyClicks(Form7->RichEdit1, "abc");
    QTest::keyClick(Form7->RichEdit1, Qt::Key_Delete);
    QTest::keyClick(Form7->RichEdit1, Qt::Key_Backspace);
    QTest::keyClick(Form7->RichEdit1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Form7->RichEdit1->Text(), QString("szöveg"));
}

void TestInfo::bothOpenWhileWorking()
{
    TestShop shop;
    shop.writeFile("Qnd.rtf", "x");
    RunningProgram program;
    Form1->Show();
    Form1->Nvjegy1->Click();
    Form1->Hasznlat1->Click();
    QVERIFY(Form6->isVisible() && Form7->isVisible());
    QVERIFY(!Form6->Modal() && !Form7->Modal());
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QCOMPARE(Form1->Label2->Caption(), QString("Kölcsönzések"));
    QVERIFY(Form6->isVisible() && Form7->isVisible());
}

void TestInfo::aboutLayout()
{
    TestShop shop;
    RunningProgram program;
    QCOMPARE(Form6->Caption(), QString("Névjegy"));
    // The position is that of the window, the size that of its client area. This test opens
    // neither window.
    QCOMPARE(QRect(Form6->Left(), Form6->Top(), Form6->ClientWidth(), Form6->ClientHeight()),
             QRect(192, 107, 321, 162));
    QCOMPARE(QRect(Form7->Left(), Form7->Top(), Form7->ClientWidth(), Form7->ClientHeight()),
             QRect(201, 125, 688, 453));
    QCOMPARE(Form6->BorderStyle(), bsDialog);
    QCOMPARE(Form7->Caption(), QString("Licensz és használati utasítás"));
    QCOMPARE(Form6->Label1->Caption(), QString("Quendra nyilvántartó rendszer"));
    const QList<TLabel*> credits = {Form6->Label4, Form6->Label5, Form6->Label6, Form6->Label7,
                                    Form6->Label8};
    // The labels stand 16 pixels apart, at y 64, 80, 96, 112 and 128, so the order of the list
    // matters. Starting at x 224 in a client area 321 wide, a label may be at most 97 pixels wide.
    for (int i = 0; i < credits.size(); ++i) {
        QCOMPARE(credits[i]->pos(), QPoint(224, 64 + 16 * i));
        QVERIFY2(credits[i]->geometry().right() < Form6->ClientWidth(), qPrintable(credits[i]->Caption()));
    }
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestInfo)
#include "tst_info.moc"
