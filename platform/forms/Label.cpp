#include "Label.h"

#include <QEvent>
#include <QFontMetrics>

namespace forms {

TLabel::TLabel(QWidget* parent) : TControl<QLabel>(parent)
{
    // A caption is never markup, and it sits at the top, not in the middle of the label's height.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    fitWidth();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    fitWidth();
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitWidth();
}

void TLabel::fitWidth()
{
    if (!autoSize_)
        return;
    const int textWidth = QFontMetrics(font()).size(0, text()).width();
    resize(std::max(textWidth, 1), height());
}

} // namespace forms
