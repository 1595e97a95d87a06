#pragma once
// A print preview's pages, one under the other on a grey ground, drawn when they come into sight:
// each paint draws only the pages on the screen, so a preview of twenty thousand pages costs no
// more memory than one of a single page. Scrolling, the keys of a scroll area and the wheel move
// through them.

#include <QAbstractScrollArea>
#include <QPageLayout>
#include <functional>

namespace forms {

class TPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Draws page `page` (from 0); the painter's origin is the top left of the printable area and its
    // units are 1/`unitsPerInch` inch.
    using DrawPage = std::function<void(QPainter& painter, int page)>;

    TPageView(QWidget* parent, int unitsPerInch);

    // Shows `count` pages of `paper`; the current page stays when there is one.
    void SetPages(const QPageLayout& paper, int count, DrawPage draw);
    int PageCount() const { return count_; }
    // From 1: the page across the middle of the view.
    int CurrentPage() const;
    void SetCurrentPage(int page);

    void ZoomIn();
    void ZoomOut();
    // A whole page in sight, as the view starts; it stays so as the view is resized.
    void FitInView();

signals:
    // The current page or the count changed.
    void PagesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF paperPixels() const;
    qreal pitch() const;
    void setZoom(qreal pixelsPerUnit);
    void updateScrollBars();

    int unitsPerInch_;
    QPageLayout paper_;
    int count_ = 0;
    DrawPage draw_;
    qreal zoom_ = 0.1; // pixels per unit
    bool fit_ = true;
    int lastCurrent_ = 0;
};

} // namespace forms
