#include "ListPrintout.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <numeric>

namespace dbctrls {

namespace {

// The widths follow the first rows; a column is never wider than this many characters.
constexpr int kRowsMeasured = 2000;
constexpr qreal kWidestColumn = 45;

struct Fonts {
    QFont caption, body, titles, footer;
};

Fonts printFonts()
{
    const QString family = QApplication::font().family();
    Fonts f{QFont(family, 13, QFont::Bold), QFont(family, 9), QFont(family, 9, QFont::Bold),
            QFont(family, 8)};
    return f;
}

bool alignsRight(db::TFieldType type)
{
    switch (type) {
    case db::TFieldType::ftSmallint:
    case db::TFieldType::ftInteger:
    case db::TFieldType::ftLargeint:
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

QRectF paperArea(const QPrinter& printer)
{
    return printer.pageLayout().paintRectPixels(printer.resolution());
}

} // namespace

TListPrintout::TListPrintout(db::TDataSet& ds, QString caption, QString moment)
    : ds_(ds), caption_(std::move(caption)), moment_(std::move(moment))
{
    db::QuietControls quiet(ds_);
    ds_.FetchAll();
}

std::vector<qreal> TListPrintout::naturalWidths(QPaintDevice* device) const
{
    const Fonts fonts = printFonts();
    const QFontMetricsF body(fonts.body, device), titles(fonts.titles, device);
    const qreal padding = body.averageCharWidth();
    const int measured = std::min(ds_.RecordCount(), kRowsMeasured);
    std::vector<qreal> widths;
    for (int c = 0; c < ds_.FieldCount(); ++c) {
        qreal w = titles.horizontalAdvance(ds_.Fields(c)->FieldName());
        for (int r = 0; r < measured; ++r)
            w = std::max(w, body.horizontalAdvance(ds_.CellText(r, c)));
        widths.push_back(std::min(w, kWidestColumn * body.averageCharWidth()) + 2 * padding);
    }
    return widths;
}

void TListPrintout::SetUp(QPrinter& printer) const
{
    const std::vector<qreal> widths = naturalWidths(&printer);
    if (std::accumulate(widths.begin(), widths.end(), qreal(0)) > paperArea(printer).width())
        printer.setPageOrientation(QPageLayout::Landscape);
}

void TListPrintout::Print(QPainter& painter, QPrinter& printer) const
{
    const Fonts fonts = printFonts();
    const QRectF area = paperArea(printer);
    const qreal width = area.width(), height = area.height();
    std::vector<qreal> widths = naturalWidths(&printer);
    const qreal total = std::accumulate(widths.begin(), widths.end(), qreal(0));
    if (total > width)
        for (qreal& w : widths)
            w *= width / total;
    const qreal tableWidth = std::min(total, width);

    const QFontMetricsF body(fonts.body, &printer), caption(fonts.caption, &printer),
        footer(fonts.footer, &printer);
    const qreal padding = body.averageCharWidth();
    const qreal rowHeight = body.lineSpacing() * 1.3;
    const qreal captionHeight = caption.lineSpacing() * 1.6;
    const qreal footerHeight = footer.lineSpacing() * 2;
    const int rows = ds_.RecordCount();
    const int perPage = std::max(1, int((height - captionHeight - rowHeight - footerHeight) / rowHeight));
    const int pages = std::max(1, (rows + perPage - 1) / perPage);
    painter.setPen(QPen(Qt::black, printer.resolution() / 150.0));

    // One line of cells, each text cut short to its column.
    const auto drawLine = [&](qreal y, const QFont& font, const auto& textOf) {
        painter.setFont(font);
        const QFontMetricsF fm(font, &printer);
        qreal x = 0;
        for (int c = 0; c < ds_.FieldCount(); ++c) {
            const QRectF cell(x + padding, y, widths[size_t(c)] - 2 * padding, rowHeight);
            const Qt::Alignment align =
                (alignsRight(ds_.Fields(c)->DataType()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(cell, align, fm.elidedText(textOf(c), Qt::ElideRight, cell.width()));
            x += widths[size_t(c)];
        }
    };

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        painter.setFont(fonts.caption);
        painter.drawText(QRectF(0, 0, width, captionHeight), Qt::AlignLeft | Qt::AlignTop, caption_);
        painter.setFont(fonts.body);
        painter.drawText(QRectF(0, 0, width, caption.lineSpacing()), Qt::AlignRight | Qt::AlignBottom,
                         moment_);
        qreal y = captionHeight;
        drawLine(y, fonts.titles, [&](int c) { return ds_.Fields(c)->FieldName(); });
        y += rowHeight;
        painter.drawLine(QPointF(0, y), QPointF(tableWidth, y));
        for (int r = page * perPage; r < std::min(rows, (page + 1) * perPage); ++r) {
            drawLine(y, fonts.body, [&](int c) { return ds_.CellText(r, c); });
            y += rowHeight;
        }
        painter.setFont(fonts.footer);
        painter.drawText(QRectF(0, height - footerHeight, width, footerHeight),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("%1/%2. oldal").arg(page + 1).arg(pages));
    }
}

} // namespace dbctrls
