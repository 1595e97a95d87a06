#pragma once
// What every control offers on top of its Qt widget: bounds in pixels of its parent, a tab order
// counted within its parent, a font height, and an Enabled of its own.
//
//   class TButton : public TControl<QPushButton> { Q_OBJECT ... };

#include <QFont>
#include <QVariant>
#include <QWidget>

namespace forms {

// The dynamic property that holds a control's tab order; TForm::ApplyTabOrder reads it.
inline constexpr char kTabOrderProperty[] = "forms_tabOrder";

template <class QtWidget> class TControl : public QtWidget {
public:
    using QtWidget::QtWidget;

    void SetBounds(int left, int top, int width, int height) { this->setGeometry(left, top, width, height); }

    void SetTabOrder(int order) { this->setProperty(kTabOrderProperty, order); }

    // Only the size is set here, so the family still follows the window's font.
    void SetFontHeight(int pixelHeight)
    {
        QFont font;
        font.setPixelSize(pixelHeight);
        this->setFont(font);
    }

    void SetEnabled(bool enabled) { this->setEnabled(enabled); }
    // The control's own setting: a control on a disabled parent still reports its own.
    bool Enabled() const { return !this->testAttribute(Qt::WA_ForceDisabled); }
};

} // namespace forms
