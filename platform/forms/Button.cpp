#include "Button.h"

#include "Application.h"

#include <QKeyEvent>

namespace forms {

TButton::TButton(QWidget* parent) : TControl<QPushButton>(parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        auto handler = OnClick; // the handler may replace OnClick while it runs
        Dispatch(handler);
    });
}

void TButton::Click()
{
    auto handler = OnClick;
    RunHandler(handler);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // Qt presses only an auto-default button with Enter. A held key clicks once, as Space does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    TControl<QPushButton>::keyPressEvent(event);
}

} // namespace forms
