// The windows on a small screen and at a large scale factor. CTest runs this program on a
// 1024 x 600 screen and on a 1366 x 768 screen at QT_SCALE_FACTOR=1.5 (911 x 512 logical): a window
// whose own place reaches beyond the screen's available area is moved just enough to fit,
// or to the area's top-left corner where it is larger than the area; every other window keeps its
// place. The navigators' pictures are drawn at the screen's pixel ratio.

#include "ProgramFixture.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit12.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"

#include <QScreen>
#include <QToolButton>

using namespace forms;
using namespace dbctrls;

namespace {

TForm* formNamed(const QString& name)
{
    const QHash<QString, TForm*> forms = {{"Form1", Form1},   {"Form2", Form2},   {"Form4", Form4},
                                          {"Form9", Form9},   {"Form10", Form10}, {"Form5", Form5},
                                          {"Form6", Form6},   {"Form7", Form7},   {"Form8", Form8},
                                          {"Form11", Form11}, {"Form12", Form12}, {"Form13", Form13}};
    return forms.value(name);
}

QRect availableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

} // namespace

class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void whatMoves();
    void navigatorGlyphsAtTheScreensRatio();
};

void TestScreens::windowFitsTheScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("designed"); // where the window was laid out
    QTest::newRow("main window") << "Form1" << QPoint(100, 80);
    QTest::newRow("new film") << "Form2" << QPoint(201, 138);
    QTest::newRow("new customer") << "Form4" << QPoint(174, 162);
    QTest::newRow("new rental") << "Form9" << QPoint(230, 143);
    QTest::newRow("new price category") << "Form10" << QPoint(315, 158);
    QTest::newRow("new film category") << "Form5" << QPoint(217, 107);
    QTest::newRow("about") << "Form6" << QPoint(192, 107);
    QTest::newRow("usage") << "Form7" << QPoint(201, 125);
    QTest::newRow("films and categories editor") << "Form8" << QPoint(242, 114);
    QTest::newRow("customers editor") << "Form11" << QPoint(192, 107);
    QTest::newRow("price categories editor") << "Form12" << QPoint(234, 165);
    QTest::newRow("rentals editor") << "Form13" << QPoint(192, 107);
}

void TestScreens::windowFitsTheScreen()
{
    QFETCH(QString, name);
    QFETCH(QPoint, designed);
    TestShop shop;
    RunningProgram program;
    TForm* form = formNamed(name);
    QCOMPARE(form->pos(), designed);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QRect area = availableArea();
    const QRect frame = form->frameGeometry();
    const QRect there(designed, frame.size());
    const auto expect = [](int at, int areaStart, int areaSize, int size) {
        if (size > areaSize)
            return areaStart;
        return std::clamp(at, areaStart, areaStart + areaSize - size);
    };
    if (area.contains(there))
        QCOMPARE(frame.topLeft(), designed);
    else
        QCOMPARE(frame.topLeft(), QPoint(expect(designed.x(), area.x(), area.width(), frame.width()),
                                         expect(designed.y(), area.y(), area.height(), frame.height())));
    // Its title bar is on the screen, and all of it wherever it can be.
    QVERIFY(area.contains(frame.topLeft()));
    if (frame.width() <= area.width() && frame.height() <= area.height())
        QVERIFY(area.contains(frame));
    QVERIFY(program.errors.isEmpty());

    // Closed and shown again, it comes back where it was.
    const QPoint placed = form->pos();
    form->Close();
    QVERIFY(!form->isVisible());
    form->Show();
    QCOMPARE(form->pos(), placed);
    form->Close();
}

// Which windows this screen moves: on 1024 x 600 the main window and the new rental window are too
// tall for their places; at 150 % on 1366 x 768 the larger windows too; on a desktop none.
void TestScreens::whatMoves()
{
    TestShop shop;
    RunningProgram program;
    QStringList moved;
    QStringList larger;
    for (const char* name : {"Form1", "Form2", "Form4", "Form9", "Form10", "Form5", "Form6", "Form7", "Form8",
                             "Form11", "Form12", "Form13"}) {
        TForm* form = formNamed(QString::fromLatin1(name));
        const QPoint designed = form->pos();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        if (form->pos() != designed)
            moved << QString::fromLatin1(name);
        if (!availableArea().contains(form->frameGeometry()))
            larger << QString::fromLatin1(name);
        form->Close();
    }
    const QSize screen = availableArea().size();
    if (screen == QSize(1024, 600)) {
        QCOMPARE(moved, (QStringList{"Form1", "Form9"}));
        QCOMPARE(larger, QStringList());
        // The exit button can be reached.
        Form1->Show();
        const QRect kilep(Form1->Button4->mapToGlobal(QPoint(0, 0)), Form1->Button4->size());
        QVERIFY(availableArea().contains(kilep));
    } else if (screen == QSize(911, 512)) {
        QCOMPARE(moved, (QStringList{"Form1", "Form9", "Form7", "Form8", "Form12"}));
        QCOMPARE(larger, QStringList{"Form1"}); // 798 x 556 and a menu bar: taller than 512
    } else {
        QCOMPARE(screen, QSize(1280, 1024)); // the tests' desktop: every window where it was put
        QCOMPARE(moved, QStringList());
    }
}

void TestScreens::navigatorGlyphsAtTheScreensRatio()
{
    TestShop shop;
    RunningProgram program;
    Form8->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form8));
    const qreal ratio = Form8->devicePixelRatio();
    QCOMPARE(ratio, QGuiApplication::primaryScreen()->devicePixelRatio());
    for (int b = nbFirst; b <= nbRefresh; ++b) {
        QToolButton* button = Form8->DBNavigator1->Button(TNavigateBtn(b));
        QVERIFY(button->toolTip().isEmpty()); // the navigator shows no hints
        const QPixmap pm = button->icon().pixmap(button->iconSize(), ratio);
        QCOMPARE(pm.size(), button->iconSize() * ratio);
        QCOMPARE(pm.devicePixelRatio(), ratio);
    }
    // The first-record bar is 2 units of 16 wide: at the screen's ratio, whole device pixels of
    // full colour, not a 16-pixel picture scaled up with soft edges.
    QToolButton* first = Form8->DBNavigator1->Button(nbFirst);
    const QImage glyph = first->icon().pixmap(first->iconSize(), ratio).toImage();
    const int y = glyph.height() / 2;
    int solid = 0;
    for (int x = 0; x < glyph.width() * 6 / 16; ++x) // left of the triangle, which starts at 6
        if (qAlpha(glyph.pixel(x, y)) == 255)
            ++solid;
    QCOMPARE(solid, qRound(2 * glyph.width() / 16.0));
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
