/*
 * Shows a column of equal sheets in a scroll area and paints those that meet the exposed
 * rectangle. Positions are computed from the zoom and the scroll bars, with no widget or image
 * kept for a page. Zooming and new pages go through setZoom, which limits the zoom, resets the
 * scroll ranges and returns to the page that was current. Page numbers count from 1 in the
 * navigation methods and from 0 in painting and in the draw callback.
 */
#include "PageView.h"

#include "Application.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace forms {

namespace {

constexpr int kGap = 10; // pixels around each page
constexpr qreal kZoomStep = 1.25;
// In pixels of the screen a unit, beyond which zooming stops: a page a few centimetres high, and
// eight times as large as the paper.
constexpr qreal kLeastZoom = 0.01, kMostZoom = 0.64;
// The whole column of pages stays within a scroll bar's range.
constexpr qreal kMostPixels = 1e9;

} // namespace

TPageView::TPageView(QWidget* parent, int unitsPerInch)
    : QAbstractScrollArea(parent), unitsPerInch_(unitsPerInch)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

QSizeF TPageView::paperPixels() const { return QSizeF(paper_.fullRectPixels(unitsPerInch_).size()) * zoom_; }

// Distance from one sheet's top to the next: a sheet 300 pixels high gives 310.
qreal TPageView::pitch() const { return paperPixels().height() + kGap; }

void TPageView::SetPages(const QPageLayout& paper, int count, DrawPage draw)
{
    // Read before count_ and the paper change, since the result depends on both. It is 0 when
    // there were no pages, and page 1 is then chosen below.
    const int current = CurrentPage();
    paper_ = paper;
    count_ = count;
    draw_ = std::move(draw);
    if (fit_)
        FitInView();
    else
        setZoom(zoom_);
    SetCurrentPage(std::max(current, 1));
    viewport()->update();
    emit PagesChanged();
}

int TPageView::CurrentPage() const
{
    if (count_ == 0)
        return 0;
    const QScrollBar* bar = verticalScrollBar();
    // Scrolled to the end, the last page is in sight however many fit above it.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return count_;
    // The page changes after half a pitch of scrolling: with a pitch of 310, value 154 is still
    // page 1 and 155 is page 2.
    return std::clamp(int((bar->value() + pitch() / 2) / pitch()) + 1, 1, count_);
}

void TPageView::SetCurrentPage(int page)
{
    if (count_ == 0)
        return;
    // Clamping lets callers step past either end: asking for page 0 stays on page 1.
    page = std::clamp(page, 1, count_);
    // Rounded up so that the whole-pixel position does not fall short of the page's start; the
    // scroll bar limits it to its own range.
    verticalScrollBar()->setValue(int(std::ceil((page - 1) * pitch())));
    lastCurrent_ = CurrentPage();
    emit PagesChanged();
}

void TPageView::ZoomIn()
{
    // A zoom chosen by hand ends the fitting, else the next resize would undo it.
    fit_ = false;
    setZoom(zoom_ * kZoomStep);
}

void TPageView::ZoomOut()
{
    fit_ = false;
    setZoom(zoom_ / kZoomStep);
}

void TPageView::FitInView()
{
    fit_ = true;
    const QSizeF units = paper_.fullRectPixels(unitsPerInch_).size();
    // Before SetPages the paper is empty, and the divisions below would have a zero divisor.
    if (units.isEmpty())
        return;
    // The tighter direction decides. For a 620 by 820 viewport and a sheet of 2000 by 3000 units,
    // across is 0.3 and down about 0.267, so 0.267 is used. A viewport smaller than the gaps gives
    // a negative value, which setZoom raises to its lower limit.
    const qreal across = (viewport()->width() - 2 * kGap) / units.width();
    const qreal down = (viewport()->height() - 2 * kGap) / units.height();
    setZoom(std::min(across, down));
}

void TPageView::setZoom(qreal pixelsPerUnit)
{
    // Taken before zoom_ changes, because the same scroll value can mean another page at the new
    // pitch.
    const int page = CurrentPage();
    const qreal paperHeight = paper_.fullRectPixels(unitsPerInch_).height();
    qreal most = kMostZoom;
    // A million sheets of 10,000 units each lower the upper limit from 0.64 to 0.1.
    if (count_ > 0 && paperHeight > 0)
        most = std::min(most, kMostPixels / (count_ * paperHeight));
    // std::clamp needs its lower bound no greater than its upper, so a very long column pulls the
    // least zoom down too.
    zoom_ = std::clamp(pixelsPerUnit, std::min(kLeastZoom, most), most);
    updateScrollBars();
    if (page > 0)
        SetCurrentPage(page);
    viewport()->update();
}

void TPageView::updateScrollBars()
{
    const QSizeF paper = paperPixels();
    const qreal height = kGap + count_ * pitch();
    const qreal width = paper.width() + 2 * kGap;
    // Three pages at a pitch of 310 make 940 pixels with the top gap; a viewport of 600 leaves a
    // range of 0 to 340.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height - viewport()->height()))));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(width - viewport()->width()))));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void TPageView::paintEvent(QPaintEvent* event)
{
    if (count_ == 0 || !draw_)
        return;
    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QSizeF paper = paperPixels();
    const qreal top = verticalScrollBar()->value();
    // A sheet that fits with its gaps is centred; a wider one starts at the gap and moves with the
    // horizontal bar.
    const qreal left = viewport()->width() > paper.width() + 2 * kGap
                           ? (viewport()->width() - paper.width()) / 2
                           : kGap - horizontalScrollBar()->value();
    const QPointF margin = QPointF(paper_.paintRectPixels(unitsPerInch_).topLeft()) * zoom_;
    const QRect dirty = event->rect();
    // Indexes from 0. With pitch 310, scroll 620 and a fully exposed viewport of 600, first is 610
    // / 310 = 1 and last is 1219 / 310 = 3. Subtracting the gap includes the page above when the
    // gap under it is exposed, so its shadow is redrawn.
    const int first = std::max(0, int((top + dirty.top() - kGap) / pitch()));
    const int last = std::min(count_ - 1, int((top + dirty.bottom()) / pitch()));
    for (int page = first; page <= last; ++page) {
        const QRectF sheet(left, kGap + page * pitch() - top, paper.width(), paper.height());
        painter.fillRect(sheet.translated(2, 2), palette().shadow());
        painter.fillRect(sheet, Qt::white);
        painter.save();
        // Keeps a page's drawing from running over its sheet into the gap or a neighbour.
        painter.setClipRect(sheet.intersected(QRectF(dirty)));
        // The move comes before the scaling because sheet and margin are already in screen pixels.
        painter.translate(sheet.topLeft() + margin);
        painter.scale(zoom_, zoom_);
        // Drawn from inside Qt's paint: an error is shown once the paint is over.
        DispatchDeferred([&] { draw_(painter, page); });
        painter.restore();
    }
}

void TPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Fitting recomputes the zoom for the new size; otherwise the zoom stays and the ranges alone
    // change.
    if (fit_)
        FitInView();
    else
        updateScrollBars();
}

void TPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    // Scrolling within one page repaints but sends no signal.
    if (const int current = CurrentPage(); current != lastCurrent_) {
        lastCurrent_ = current;
        emit PagesChanged();
    }
}

} // namespace forms
