/*
 * Lays a data set out as a table and draws it one page at a time. The constructor fetches the rows
 * and measures the columns; SetUp uses those natural widths to pick landscape; Paginate fits them
 * to the area and fixes the rows per page. PrintPage draws from what Paginate stored, so Paginate
 * has to run first, and again whenever the area changes.
 */
#include "ListPrintout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <numeric>

namespace dbctrls {

namespace {

// The widths follow the first rows; a column is never wider than this many characters.
constexpr int kRowsMeasured = 2000;
constexpr qreal kWidestColumn = 45;

// Paginate and PrintPage each build their fonts from here, so the heights that were counted match
// those drawn.
struct Fonts {
    QFont caption = forms::PrintFont(13, QFont::Bold);
    QFont body = forms::PrintFont(9);
    QFont titles = forms::PrintFont(9, QFont::Bold);
    QFont footer = forms::PrintFont(8);
};

// The heights a page is made of, in the printout's units.
struct Lines {
    explicit Lines(const Fonts& f)
        : row(QFontMetricsF(f.body).lineSpacing() * 1.3),
          caption(QFontMetricsF(f.caption).lineSpacing() * 1.6),
          footer(QFontMetricsF(f.footer).lineSpacing() * 2)
    {
    }
    qreal row, caption, footer;
};

} // namespace

TListPrintout::TListPrintout(db::TDataSet& ds, QString caption, QString moment)
    : ds_(ds), caption_(std::move(caption)), moment_(std::move(moment))
{
    db::QuietControls quiet(ds_);
    ds_.FetchAll();
    const Fonts fonts;
    const QFontMetricsF body(fonts.body), titles(fonts.titles);
    const qreal padding = body.averageCharWidth();
    const int measured = std::min(ds_.RecordCount(), kRowsMeasured);
    for (int c = 0; c < ds_.FieldCount(); ++c) {
        qreal w = titles.horizontalAdvance(ds_.Fields(c)->FieldName());
        for (int r = 0; r < measured; ++r)
            w = std::max(w, body.horizontalAdvance(ds_.CellText(r, c)));
        // The cap applies before the padding: with an average character of 10 units a column ends
        // at 450 + 20 = 470 at most. Long titles are capped too, and wider texts past the measured
        // rows are cut short when drawn.
        natural_.push_back(std::min(w, kWidestColumn * body.averageCharWidth()) + 2 * padding);
    }
}

void TListPrintout::SetUp(QPageLayout& paper) const
{
    const qreal total = std::accumulate(natural_.begin(), natural_.end(), qreal(0));
    if (total > paper.paintRectPixels(forms::kPrintUnitsPerInch).width())
        paper.setOrientation(QPageLayout::Landscape);
}

int TListPrintout::Paginate(const QSizeF& area)
{
    area_ = area;
    // Starting from natural_ each time keeps a second layout from narrowing widths already
    // narrowed. One factor serves all columns: 300 and 100 on a width of 200 become 150 and 50.
    widths_ = natural_;
    const qreal total = std::accumulate(widths_.begin(), widths_.end(), qreal(0));
    if (total > area.width())
        for (qreal& w : widths_)
            w *= area.width() / total;
    const Lines lines{Fonts()};
    // At least one row, even on a tiny area, since the next line divides by it.
    perPage_ = std::max(1, int((area.height() - lines.caption - lines.row - lines.footer) / lines.row));
    // Rounds up: 101 rows at 50 a page make 3 pages. No rows still make one page, and qint64 keeps
    // the sum from overflowing.
    pages_ = std::max(1, int((qint64(ds_.RecordCount()) + perPage_ - 1) / perPage_));
    return pages_;
}

void TListPrintout::PrintPage(QPainter& painter, int page) const
{
    const Fonts fonts;
    const Lines lines(fonts);
    const qreal width = area_.width(), height = area_.height();
    const qreal tableWidth = std::accumulate(widths_.begin(), widths_.end(), qreal(0));
    const QFontMetricsF body(fonts.body), titles(fonts.titles), caption(fonts.caption);
    const qreal padding = body.averageCharWidth();
    painter.setPen(QPen(Qt::black, forms::kPrintUnitsPerInch / 150.0));

    // One line of cells, each text cut short to its column.
    const auto drawLine = [&](qreal y, const QFont& font, const QFontMetricsF& fm, const auto& textOf) {
        painter.setFont(font);
        qreal x = 0;
        for (int c = 0; c < ds_.FieldCount(); ++c) {
            const QRectF cell(x + padding, y, widths_[size_t(c)] - 2 * padding, lines.row);
            const Qt::Alignment align =
                (db::IsNumeric(ds_.Fields(c)->DataType()) ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter;
            painter.drawText(cell, align, fm.elidedText(textOf(c), Qt::ElideRight, cell.width()));
            x += widths_[size_t(c)];
        }
    };

    painter.setFont(fonts.caption);
    painter.drawText(QRectF(0, 0, width, lines.caption), Qt::AlignLeft | Qt::AlignTop, caption_);
    painter.setFont(fonts.body);
    painter.drawText(QRectF(0, 0, width, caption.lineSpacing()), Qt::AlignRight | Qt::AlignBottom, moment_);
    qreal y = lines.caption;
    drawLine(y, fonts.titles, titles, [&](int c) { return ds_.Fields(c)->FieldName(); });
    y += lines.row;
    painter.drawLine(QPointF(0, y), QPointF(tableWidth, y));
    // Pages count from 0: page 2 with 50 rows a page starts at row 100.
    const int first = page * perPage_;
    for (int r = first; r < std::min(ds_.RecordCount(), first + perPage_); ++r) {
        drawLine(y, fonts.body, body, [&](int c) { return ds_.CellText(r, c); });
        y += lines.row;
    }
    painter.setFont(fonts.footer);
    // Placed from the bottom of the area, so a short last page keeps its number at the foot.
    painter.drawText(QRectF(0, height - lines.footer, width, lines.footer),
                     Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("%1/%2. oldal").arg(page + 1).arg(pages_));
}

} // namespace dbctrls
