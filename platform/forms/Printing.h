#pragma once
// Printing: a printout draws its pages on whatever printer it is given, so the preview, a PDF file
// and a real printer all show the same pages.

#include <QDialog>
#include <QPageLayout>
#include <memory>

class QLabel;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;

namespace forms {

class TPrintout {
public:
    virtual ~TPrintout() = default;
    // The document's name: the preview's caption, the print job's name and the PDF's suggested name.
    virtual QString Title() const = 0;
    // Sets the paper up before the first showing (the orientation); the user may change it later.
    virtual void SetUp(QPrinter& printer) const;
    // Draws every page; the painter is open on the printer.
    virtual void Print(QPainter& painter, QPrinter& printer) const = 0;
};

// Writes the printout as a PDF file, on the paper of `layout` when given; raises EFCreateError when
// the file cannot be written.
void SavePdf(const TPrintout& printout, const QString& fileName, const QPageLayout* layout = nullptr);

// The print preview: the printout's pages, with "Nyomtatás…" (Qt's print dialog, which also writes a
// PDF file), "Mentés PDF-be…", the zoom, the orientation and "Bezárás". Modal.
class TPrintPreview : public QDialog {
    Q_OBJECT
public:
    TPrintPreview(const TPrintout& printout, QWidget* parent);
    ~TPrintPreview() override;

    QPrintPreviewWidget* Preview() const { return preview_; }
    // What "Mentés PDF-be…" does once it has a file name.
    void SavePdfAs(const QString& fileName);

private:
    void printOnPrinter();
    void savePdf();
    void showPage();

    const TPrintout& printout_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_;
    QLabel* page_;
};

// Shows the printout's preview over the active window and returns when the user has closed it.
void ShowPrintPreview(const TPrintout& printout);

} // namespace forms
