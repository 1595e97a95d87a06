// Printing a printout of any length: the preview draws only the pages in sight, however many there
// are; a PDF gets every page once, in order; giving up while the pages are drawn leaves no file.

#include "forms/Application.h"
#include "forms/PageView.h"
#include "forms/Printing.h"
#include "forms/ProgressWindow.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QtTest>
#include <numeric>

using namespace forms;

namespace {

// Writes each page's number on it, and counts which pages were drawn.
class NumberedPages : public TPrintout {
public:
    explicit NumberedPages(int pages) : pages_(pages) {}
    QString Title() const override { return QStringLiteral("Oldalak"); }
    int Paginate(const QSizeF&) override { return pages_; }
    void PrintPage(QPainter& painter, int page) const override
    {
        drawn.push_back(page);
        painter.setFont(PrintFont(12));
        painter.drawText(QPointF(0, 500), QStringLiteral("Oldal %1").arg(page + 1));
    }
    mutable std::vector<int> drawn;

private:
    int pages_;
};

QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        static int argc = 1;
        Application->Initialize(argc, nullptr);
        InstallProgressWindow();
    }
    void previewDrawsPagesInSight();
    void pdfGetsEveryPage();
    void pdfGivenUp();
};

void TestPrinting::previewDrawsPagesInSight()
{
    NumberedPages printout(100000);
    TPrintPreview preview(printout, nullptr);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    TPageView* pages = preview.Preview();
    QCOMPARE(pages->PageCount(), 100000);
    QCOMPARE(pages->CurrentPage(), 1);
    QTRY_VERIFY(!printout.drawn.empty());
    QVERIFY(printout.drawn.size() < 10);
    // Far down the column, only the pages there are drawn.
    printout.drawn.clear();
    pages->SetCurrentPage(50000);
    QCOMPARE(pages->CurrentPage(), 50000);
    QTRY_VERIFY(!printout.drawn.empty());
    QVERIFY(std::all_of(printout.drawn.begin(), printout.drawn.end(),
                        [](int page) { return page >= 49998 && page <= 50001; }));
    // Zoomed in and out, the view stays on its page.
    pages->ZoomIn();
    pages->ZoomIn();
    QCOMPARE(pages->CurrentPage(), 50000);
    pages->FitInView();
    QCOMPARE(pages->CurrentPage(), 50000);
    pages->SetCurrentPage(100000);
    QCOMPARE(pages->CurrentPage(), 100000);
    QCOMPARE(pages->verticalScrollBar()->value(), pages->verticalScrollBar()->maximum());
}

void TestPrinting::pdfGetsEveryPage()
{
    QTemporaryDir dir;
    NumberedPages printout(120);
    SavePdf(printout, dir.filePath("oldalak.pdf"));
    std::vector<int> inOrder(120);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    QCOMPARE(printout.drawn, inOrder);
    const QStringList pages = pdfText(dir.filePath("oldalak.pdf")).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 120);
    QCOMPARE(pages.first().trimmed(), QString("Oldal 1"));
    QCOMPARE(pages.last().trimmed(), QString("Oldal 120"));
}

void TestPrinting::pdfGivenUp()
{
    QTemporaryDir dir;
    NumberedPages printout(500);
    GiveUpNextLongWorkAfter(20);
    QVERIFY_THROWS_EXCEPTION(rtl::EAbort, SavePdf(printout, dir.filePath("oldalak.pdf")));
    QCOMPARE(printout.drawn.size(), size_t(20));
    QVERIFY(!LongWorkRunning());
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
