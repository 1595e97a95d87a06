#include "Panel.h"

#include <QPainter>

namespace forms {

TPanel::TPanel(QWidget* parent) : TControl<QFrame>(parent)
{
    // The Panel shape is drawn by qDrawShadePanel whatever the style: light and dark lines of the
    // palette, as the classic Windows panel.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // Opaque in the face colour: a panel hides what lies under it, another panel's caption too.
    setAutoFillBackground(true);
}

void TPanel::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

} // namespace forms
