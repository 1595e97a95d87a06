/*
 * Builds controls in one call: NewControl creates and places them, then these functions add the
 * caption and the handler, which they move into the control.
 */
#include "Layout.h"

namespace forms {

TLabel* NewLabel(QWidget* parent, const QString& caption, TBounds bounds, std::optional<int> fontHeight)
{
    auto* label = NewControl<TLabel>(parent, bounds);
    if (fontHeight)
        label->SetFontHeight(*fontHeight);
    // From here the label's width follows its text: bounds of {16, 8, 170, 20} keep left, top and
    // height, while 170 gives way to the text's advance.
    label->SetAutoSize(true);
    label->SetCaption(caption);
    return label;
}

TButton* NewButton(QWidget* parent, const QString& caption, TBounds bounds, int tabOrder,
                   std::function<void()> onClick)
{
    auto* button = NewControl<TButton>(parent, bounds, tabOrder);
    button->SetCaption(caption);
    button->OnClick = std::move(onClick);
    return button;
}

TMenuItem* NewMenuItem(QObject* owner, const QString& caption, std::function<void()> onClick)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    return item;
}

} // namespace forms
