/*
 * Reads one rental with its customer, film and price category from the database and draws it on a
 * single page. ReadRentalSlip gathers the values as texts into a RentalSlip, which the printout
 * holds as its own, so drawing needs no query. Paginate has to run before PrintPage, since it
 * stores the page width by which the drawing is laid out.
 */
#include "RentalSlip.h"

#include "Unit3.h"
#include "db/IBQuery.h"
#include "rtl/Exception.h"

#include <QFontMetricsF>
#include <QPainter>

RentalSlip ReadRentalSlip(const QString& key)
{
    // The customer, film or price category of a rental may be gone: its slip still prints.
    db::TIBQuery q(QStringLiteral("RentalSlip"));
    q.SetDatabase(DataModule3->IBDatabase1);
    q.SetTransaction(DataModule3->IBTransaction1);
    // Read by position: text(0) to text(7) below take these eight columns by number, so a column
    // added in the middle shifts the ones after it.
    q.SQL()->Add(QStringLiteral(
        "SELECT k.kind, t.tveznev, t.tkernev, f.fcim, p.arosszeg, p.arlejar, k.kdatum, k.kdlejar"));
    q.SQL()->Add(QStringLiteral("FROM kolcsonzes k"));
    q.SQL()->Add(QStringLiteral("LEFT JOIN tagok t ON t.tind = k.tind"));
    q.SQL()->Add(QStringLiteral("LEFT JOIN filmek f ON f.find = k.find"));
    q.SQL()->Add(QStringLiteral("LEFT JOIN penzugy p ON p.pind = k.pind"));
    q.SQL()->Add(QStringLiteral("WHERE k.kind = :kind"));
    q.ParamByName(QStringLiteral("kind"))->SetAsString(key);
    q.Open();
    if (q.IsEmpty())
        throw rtl::Exception(QStringLiteral("Nincs ilyen kölcsönzés: %1").arg(key));
    const auto text = [&](int field) { return q.Fields(field)->AsString(); };
    // The trim removes the space a missing name part leaves: an empty surname and "X" join to " X"
    // and become "X", and two empty parts give an empty text.
    return {text(0), QStringList{text(1), text(2)}.join(QLatin1Char(' ')).trimmed(),
            text(3), text(4),
            text(5), text(6),
            text(7)};
}

QString TRentalSlipPrintout::Title() const { return QStringLiteral("Kölcsönzési bizonylat ") + slip_.key; }

int TRentalSlipPrintout::Paginate(const QSizeF& area)
{
    // Stored for PrintPage, which is given no area; until then the width is 0.
    width_ = area.width();
    return 1;
}

void TRentalSlipPrintout::PrintPage(QPainter& painter, int) const
{
    const QFont title = forms::PrintFont(16, QFont::Bold), label = forms::PrintFont(11),
                value = forms::PrintFont(11, QFont::Bold), small = forms::PrintFont(9);
    const QFontMetricsF lines(label);
    const qreal width = width_;
    const qreal line = lines.lineSpacing() * 1.6;
    painter.setPen(QPen(Qt::black, forms::kPrintUnitsPerInch / 150.0));

    painter.setFont(title);
    painter.drawText(QRectF(0, 0, width, line * 1.5), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Kölcsönzési bizonylat"));
    painter.setFont(small);
    painter.drawText(QRectF(0, 0, width, line), Qt::AlignRight | Qt::AlignTop, moment_);

    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Kölcsönzés száma:"), slip_.key},
        {QStringLiteral("Ügyfél:"), slip_.customer},
        {QStringLiteral("Film:"), slip_.film},
        {QStringLiteral("Díj:"), slip_.fee.isEmpty() ? QString() : slip_.fee + QStringLiteral(" Ft")},
        {QStringLiteral("Kölcsönzési idő:"),
         slip_.hours.isEmpty() ? QString() : slip_.hours + QStringLiteral(" óra")},
        {QStringLiteral("Kölcsönzés kezdete:"), slip_.start},
        {QStringLiteral("Visszahozási határidő:"), slip_.due},
    };
    // The values start right of the widest caption, two average characters away, so a longer
    // caption moves the whole column instead of running into it.
    qreal labelWidth = 0;
    for (const auto& row : rows)
        labelWidth = std::max(labelWidth, lines.horizontalAdvance(row.first));
    labelWidth += lines.averageCharWidth() * 2;
    qreal y = line * 2;
    for (const auto& [caption, text] : rows) {
        painter.setFont(label);
        painter.drawText(QRectF(0, y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.setFont(value);
        painter.drawText(QRectF(labelWidth, y, width - labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(value).elidedText(text, Qt::ElideRight, width - labelWidth));
        y += line;
    }

    // The signature: a line at the right, named under it.
    y += line * 3;
    // In line heights, the rows start at 2, the seven of them end at 9, and three more put the
    // signature line at 12.
    const qreal signatureWidth = width * 0.45;
    painter.drawLine(QPointF(width - signatureWidth, y), QPointF(width, y));
    painter.setFont(small);
    painter.drawText(QRectF(width - signatureWidth, y, signatureWidth, line), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Az ügyfél aláírása"));
}
