#include "Button.h"

#include "Application.h"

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

} // namespace forms
