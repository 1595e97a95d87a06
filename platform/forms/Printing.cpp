/*
 * Sends a paginated printout to a PDF file, a printer or an on-screen preview. All three lay out
 * and draw in kPrintUnitsPerInch units, so one pagination serves them at different resolutions.
 * Paginate is given the printable area and returns the page count; PrintPage then draws pages by
 * index from 0. The preview holds the current paper, and a change of orientation or a paper chosen
 * for printing goes through showPages, which paginates again before anything is drawn on it.
 */
#include "Printing.h"

#include "Application.h"
#include "Dialogs.h"
#include "PageView.h"
#include "rtl/Busy.h"
#include "rtl/Exception.h"
#include "rtl/FileWriter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace forms {

namespace {

// A4 with margins of 15 mm, as every printout starts, turned as the printout asks.
QPageLayout startingPaper(const TPrintout& printout)
{
    QPageLayout paper(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                      QPageLayout::Millimeter);
    // The printout may alter the paper here; the base SetUp leaves it as it is.
    printout.SetUp(paper);
    return paper;
}

// The size inside the margins, in print units: the space Paginate has to fill.
QSizeF printArea(const QPageLayout& paper) { return paper.paintRectPixels(kPrintUnitsPerInch).size(); }

// Draws pages `first` to `last` (from 0) through the painter open on `device`, each on a page of its
// own: long work that the user may give up (EAbort). Stops early once `failed` says the output has
// failed, as a file on a full disk has.
void printPages(const TPrintout& printout, QPainter& painter, QPagedPaintDevice& device, int first, int last,
                int resolution, const std::function<bool()>& failed = {})
{
    const QString count = QLocale(QLocale::Hungarian).toString(last - first + 1);
    rtl::LongWork work(QStringLiteral("Oldalak nyomtatása… %1 / ") + count, 1);
    // Device dots for one print unit: 1 for the PDF writer below, 2 on a printer with twice as
    // many dots an inch.
    const qreal scale = qreal(resolution) / kPrintUnitsPerInch;
    for (int page = first; page <= last; ++page) {
        // Beginning the painter has already opened the first page; a newPage() before it would
        // leave a blank sheet.
        if (page > first)
            device.newPage();
        // Restoring after each page keeps the scaling from piling up: at a scale of 2 the third
        // page would otherwise be drawn 8 times as large.
        painter.save();
        painter.scale(scale, scale);
        printout.PrintPage(painter, page);
        painter.restore();
        if (failed && failed())
            return;
        // Progress counts printed pages, not page indexes: for indexes 4 to 6 it reports 1, 2, 3.
        if (!work.Going(page - first + 1))
            throw rtl::EAbort();
    }
}

// The pages `first` to `last` as a PDF file.
void writePdf(TPrintout& printout, const QString& fileName, const QPageLayout& paper, int first, int last)
{
    rtl::WriteFileWhole(fileName, [&](rtl::TCheckedFile& file) {
        QPdfWriter pdf(&file);
        // Resolution and layout are set before the painter begins, so they hold for the first page
        // too. With this resolution a print unit is one PDF dot.
        pdf.setResolution(kPrintUnitsPerInch);
        pdf.setPageLayout(paper);
        pdf.setCreator(Application->Title());
        pdf.setTitle(printout.Title());
        // Declared after pdf and so destroyed before it: the painting ends while the writer and
        // its file still exist.
        QPainter painter;
        if (!painter.begin(&pdf))
            throw rtl::EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
        printPages(printout, painter, pdf, first, last, kPrintUnitsPerInch, [&] { return file.Failed(); });
    });
}

} // namespace

QFont PrintFont(qreal points, QFont::Weight weight)
{
    QFont font(QApplication::font().family());
    // A point is 1/72 inch, so 12 points come to kPrintUnitsPerInch / 6. The size is in pixels
    // because the painter's scaling already allows for the device; a point size would depend on
    // the device's resolution as well.
    font.setPixelSize(qRound(points * kPrintUnitsPerInch / 72));
    font.setWeight(weight);
    // Measured alike on every device: no hinting to fit one's pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void TPrintout::SetUp(QPageLayout&) const {}

void SavePdf(TPrintout& printout, const QString& fileName, const QPageLayout* paper)
{
    const QPageLayout layout = paper ? *paper : startingPaper(printout);
    // Paginate's count becomes the last index: 5 pages are printed as 0 to 4. It runs for the same
    // layout that is written, so the page breaks fit the paper.
    writePdf(printout, fileName, layout, 0, printout.Paginate(printArea(layout)) - 1);
}

TPrintPreview::TPrintPreview(TPrintout& printout, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      printout_(printout), paper_(startingPaper(printout)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("Nyomtatási kép – ") + printout.Title());
    setWindowModality(Qt::ApplicationModal);
    printer_->setDocName(printout.Title());
    printer_->setCreator(Application->Title());

    // The signal's slot writes to page_, which is created further down; pages are therefore given
    // to the view only at the constructor's end.
    preview_ = new TPageView(this, kPrintUnitsPerInch);
    connect(preview_, &TPageView::PagesChanged, this, &TPrintPreview::showPage);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString& caption, auto slot) {
        QAction* action = bar->addAction(caption);
        // Every button's work goes through Dispatch, the printing and saving that can throw
        // included.
        connect(action, &QAction::triggered, this, [slot] { Dispatch(slot); });
        return action;
    };
    add(QStringLiteral("Nyomtatás…"), [this] { printOnPrinter(); });
    add(QStringLiteral("Mentés PDF-be…"), [this] { savePdf(); });
    bar->addSeparator();
    // No check for the first page is needed, as SetCurrentPage clamps; the same holds for the step
    // forward.
    add(QStringLiteral("Előző oldal"), [this] { preview_->SetCurrentPage(preview_->CurrentPage() - 1); });
    page_ = new QLabel(bar);
    page_->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(page_);
    add(QStringLiteral("Következő oldal"), [this] { preview_->SetCurrentPage(preview_->CurrentPage() + 1); });
    bar->addSeparator();
    add(QStringLiteral("Nagyítás"), [this] { preview_->ZoomIn(); });
    add(QStringLiteral("Kicsinyítés"), [this] { preview_->ZoomOut(); });
    add(QStringLiteral("Teljes oldal"), [this] { preview_->FitInView(); });
    bar->addSeparator();
    add(QStringLiteral("Álló"), [this] {
        // Turning the sheet changes the printable area, so the page count and breaks have to be
        // worked out anew.
        paper_.setOrientation(QPageLayout::Portrait);
        showPages();
    });
    add(QStringLiteral("Fekvő"), [this] {
        paper_.setOrientation(QPageLayout::Landscape);
        showPages();
    });
    bar->addSeparator();
    add(QStringLiteral("Bezárás"), [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_);

    // A page to read on the screen the window opens on, and no more than that screen.
    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // An available area of 1280 by 800 gives a dialog of 900 by 740.
    resize(std::min(900, screen.width() - 40), std::min(1000, screen.height() - 60));
    showPages();
}

TPrintPreview::~TPrintPreview() = default;

void TPrintPreview::showPages()
{
    // The printer prints what the preview shows, until its dialog chooses another paper.
    printer_->setPageLayout(paper_);
    // The count is computed before SetPages is entered, so no page is drawn with breaks from the
    // former paper. The callback keeps the dialog's pointer and asks the printout for a page
    // whenever one is painted.
    preview_->SetPages(paper_, printout_.Paginate(printArea(paper_)),
                       [this](QPainter& painter, int page) { printout_.PrintPage(painter, page); });
}

void TPrintPreview::showPage()
{
    // Reads "3 / 12", or "0 / 0" when the printout has no pages.
    page_->setText(QStringLiteral("%1 / %2").arg(preview_->CurrentPage()).arg(preview_->PageCount()));
}

void TPrintPreview::printOnPrinter()
{
    QPrintDialog dialog(printer_.get(), this);
    dialog.setMinMax(1, preview_->PageCount());
    int result;
    {
        // The inner block ends this scope with the dialog, before any printing starts.
        EventLoopScope scope;
        result = dialog.exec();
    }
    if (result == QDialog::Accepted)
        PrintOn(*printer_);
}

void TPrintPreview::PrintOn(QPrinter& printer)
{
    // The paper chosen in the print dialog is the preview's from now on.
    paper_ = printer.pageLayout();
    // Must come before the page count is read, because another paper can change it.
    showPages();
    int first = 0, last = preview_->PageCount() - 1;
    // A fromPage() of 0 means no range was given. Of 10 pages, 3 to 5 becomes indexes 2 to 4. A
    // range left beyond the end by the new pagination, such as 12 to 15, prints the last page,
    // index 9; an end before the start prints the start page alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::min(printer.fromPage(), last + 1) - 1;
        last = std::clamp(printer.toPage(), first + 1, last + 1) - 1;
    }
    // Qt would write the file itself, unchecked, straight over the one named.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return writePdf(printout_, printer.outputFileName(), paper_, first, last);
    QPainter painter;
    if (!painter.begin(&printer))
        throw rtl::Exception(QStringLiteral("A nyomtató nem érhető el: %1").arg(printer.printerName()));
    try {
        printPages(printout_, painter, printer, first, last, printer.resolution());
    } catch (const rtl::EAbort&) {
        // Nothing of a given-up printout reaches the printer.
        printer.abort();
        // Passed on so that the caller learns the printing was given up.
        throw;
    }
}

// Uses the preview's present paper, with any orientation chosen there, instead of the printout's
// starting paper.
void TPrintPreview::SavePdfAs(const QString& fileName) { SavePdf(printout_, fileName, &paper_); }

void TPrintPreview::savePdf()
{
    const QString name =
        SaveFileDialog(QStringLiteral("Mentés PDF-be"), printout_.Title() + QStringLiteral(".pdf"),
                       QStringLiteral("PDF fájlok (*.pdf)"), QStringLiteral("pdf"));
    // An empty name means that no file was chosen, and nothing is written.
    if (!name.isEmpty())
        SavePdfAs(name);
}

void ShowPrintPreview(TPrintout& printout)
{
    // The dialog lives on the stack and exec() returns once it is closed, so the printout need not
    // outlive this call. The active window becomes its parent and decides the screen it is sized
    // for.
    TPrintPreview preview(printout, QApplication::activeWindow());
    EventLoopScope scope;
    preview.exec();
}

} // namespace forms
