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
    // As wide as the text's advance, the widest line where the caption has several.
    const QFontMetrics metrics(font());
    int textWidth = 1;
    for (const QString& line : text().split(QChar('\n')))
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    resize(textWidth, height());
}

} // namespace forms
