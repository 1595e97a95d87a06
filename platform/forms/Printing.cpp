#include "Printing.h"

#include "Application.h"
#include "Dialogs.h"
#include "rtl/Exception.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace forms {

namespace {

// A4 at the printer's resolution, as every printout starts.
void setUpPaper(QPrinter& printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

} // namespace

void TPrintout::SetUp(QPrinter&) const {}

void SavePdf(const TPrintout& printout, const QString& fileName, const QPageLayout* layout)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setDocName(printout.Title());
    printer.setCreator(Application->Title());
    setUpPaper(printer);
    if (layout)
        printer.setPageLayout(*layout);
    else
        printout.SetUp(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw rtl::EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    printout.Print(painter, printer);
}

TPrintPreview::TPrintPreview(const TPrintout& printout, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      printout_(printout), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("Nyomtatási kép – ") + printout.Title());
    setWindowModality(Qt::ApplicationModal);
    printer_->setDocName(printout.Title());
    setUpPaper(*printer_);
    printout.SetUp(*printer_);

    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // Drawn from inside Qt's preview: an error is shown once Qt's call has returned.
        DispatchDeferred([this, printer] {
            QPainter painter(printer);
            printout_.Print(painter, *printer);
        });
    });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &TPrintPreview::showPage);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString& caption, auto slot) {
        QAction* action = bar->addAction(caption);
        connect(action, &QAction::triggered, this, [slot] { Dispatch(slot); });
        return action;
    };
    add(QStringLiteral("Nyomtatás…"), [this] { printOnPrinter(); });
    add(QStringLiteral("Mentés PDF-be…"), [this] { savePdf(); });
    bar->addSeparator();
    add(QStringLiteral("Előző oldal"), [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    page_ = new QLabel(bar);
    page_->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(page_);
    add(QStringLiteral("Következő oldal"), [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    bar->addSeparator();
    add(QStringLiteral("Nagyítás"), [this] { preview_->zoomIn(); });
    add(QStringLiteral("Kicsinyítés"), [this] { preview_->zoomOut(); });
    add(QStringLiteral("Teljes oldal"), [this] { preview_->fitInView(); });
    bar->addSeparator();
    add(QStringLiteral("Álló"), [this] { preview_->setPortraitOrientation(); });
    add(QStringLiteral("Fekvő"), [this] { preview_->setLandscapeOrientation(); });
    bar->addSeparator();
    add(QStringLiteral("Bezárás"), [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_);

    // A page to read on the screen the window opens on, and no more than that screen.
    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    resize(std::min(900, screen.width() - 40), std::min(1000, screen.height() - 60));
}

TPrintPreview::~TPrintPreview() = default;

void TPrintPreview::showPage()
{
    page_->setText(QStringLiteral("%1 / %2").arg(preview_->currentPage()).arg(preview_->pageCount()));
}

void TPrintPreview::printOnPrinter()
{
    QPrintDialog dialog(printer_.get(), this);
    int result;
    {
        EventLoopScope scope;
        result = dialog.exec();
    }
    if (result == QDialog::Accepted)
        preview_->print();
}

void TPrintPreview::SavePdfAs(const QString& fileName)
{
    const QPageLayout layout = printer_->pageLayout();
    SavePdf(printout_, fileName, &layout);
}

void TPrintPreview::savePdf()
{
    const QString name =
        SaveFileDialog(QStringLiteral("Mentés PDF-be"), printout_.Title() + QStringLiteral(".pdf"),
                       QStringLiteral("PDF fájlok (*.pdf)"), QStringLiteral("pdf"));
    if (!name.isEmpty())
        SavePdfAs(name);
}

void ShowPrintPreview(const TPrintout& printout)
{
    TPrintPreview preview(printout, QApplication::activeWindow());
    EventLoopScope scope;
    preview.exec();
}

} // namespace forms
