#pragma once
// Printing: a printout lays its pages out for a paper and draws any one page when asked. The
// preview draws only the pages in sight, so its memory does not grow with the printout; a PDF file
// and a printer get the pages one after another, as long work the user may give up (rtl::LongWork).
// Every page is drawn in the same units whatever it is drawn on, so the screen, a PDF and a printer
// show the same pages.

#include <QDialog>
#include <QFont>
#include <QPageLayout>
#include <memory>

class QLabel;
class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace forms {

class TPageView;

// A printout's units: 1/1200 inch, from the top left of the paper's printable area. Its fonts are
// sized in them too (PrintFont), so that a text measures the same on every device.
constexpr int kPrintUnitsPerInch = 1200;

// The program's font family at `points`, sized in the printout's units.
QFont PrintFont(qreal points, QFont::Weight weight = QFont::Normal);

class TPrintout {
public:
    virtual ~TPrintout() = default;
    // The document's name: the preview's caption, the print job's name and the PDF's suggested name.
    virtual QString Title() const = 0;
    // Sets the paper up before the first showing (the orientation); the user may change it later.
    virtual void SetUp(QPageLayout& paper) const;
    // Lays the pages out on a printable area of `area` units; returns how many there are (at least one).
    virtual int Paginate(const QSizeF& area) = 0;
    // Draws page `page` (from 0) of the last layout.
    virtual void PrintPage(QPainter& painter, int page) const = 0;
};

// Writes the printout as a PDF file, whole or not at all (rtl::WriteFileWhole), on the paper of
// `paper` when given: raises EFCreateError when the file cannot be written, EAbort when the user
// gives up the drawing of its pages.
void SavePdf(TPrintout& printout, const QString& fileName, const QPageLayout* paper = nullptr);

// The print preview: the printout's pages, with "Nyomtatás…" (Qt's print dialog, which also offers
// a PDF file), "Mentés PDF-be…", the zoom, the orientation and "Bezárás". Modal.
class TPrintPreview : public QDialog {
    Q_OBJECT
public:
    TPrintPreview(TPrintout& printout, QWidget* parent);
    ~TPrintPreview() override;

    TPageView* Preview() const { return preview_; }
    QPrinter* Printer() const { return printer_.get(); }
    // What "Mentés PDF-be…" does once it has a file name.
    void SavePdfAs(const QString& fileName);
    // What "Nyomtatás…" does once the print dialog is accepted: the pages the dialog chose, on its
    // printer, or into the PDF file it named (through SavePdf, as "Mentés PDF-be…").
    void PrintOn(QPrinter& printer);

private:
    void printOnPrinter();
    void savePdf();
    void showPages();
    void showPage();

    TPrintout& printout_;
    QPageLayout paper_;
    std::unique_ptr<QPrinter> printer_;
    TPageView* preview_;
    QLabel* page_;
};

// Shows the printout's preview over the active window and returns when the user has closed it.
void ShowPrintPreview(TPrintout& printout);

} // namespace forms
