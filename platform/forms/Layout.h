#pragma once
// Controls made one a line: each call creates one control on its parent, places it, and gives it
// its caption, tab order and handler, so a window's constructor reads as a list of its controls.
//
//   Label1 = NewLabel(c, "Új kölcsönzés felvétele", {16, 8, 170, 20}, 16);
//   Edit1 = NewControl<TEdit>(c, {208, 64, 233, 21}, 0);
//   Button1 = NewButton(c, "Felvesz", {416, 232, 81, 25}, 2, [this] { Button1Click(); });
//
// A control given no tab order is left out of its window's tab chain.

#include "Button.h"
#include "Label.h"
#include "Menu.h"

#include <functional>
#include <optional>

namespace forms {

// A control's place in pixels of its parent: left, top, width, height.
struct TBounds {
    int left;
    int top;
    int width;
    int height;
};

template <class Control>
Control* NewControl(QWidget* parent, TBounds bounds, std::optional<int> tabOrder = {})
{
    auto* control = new Control(parent);
    control->SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
    if (tabOrder)
        control->SetTabOrder(*tabOrder);
    return control;
}

// A label widens to its text from its left edge (AutoSize), so no caption is cut where the fallback
// font runs wider than the one the window was drawn with. Without a font height it takes its
// window's font.
TLabel* NewLabel(QWidget* parent, const QString& caption, TBounds bounds, std::optional<int> fontHeight = {});

TButton* NewButton(QWidget* parent, const QString& caption, TBounds bounds, int tabOrder,
                   std::function<void()> onClick);

// An item owned by `owner` (the main menu or the item it will be added to); without OnClick it is a
// submenu once items are added to it.
TMenuItem* NewMenuItem(QObject* owner, const QString& caption, std::function<void()> onClick = {});

} // namespace forms
