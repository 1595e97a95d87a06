#pragma once
// A push button. Its OnClick runs for a user's click and for Click() from code; code may click a
// disabled button, which the user cannot. No button is a default button: Enter clicks nothing.

#include "Control.h"

#include <QPushButton>
#include <functional>

namespace forms {

class TButton : public TControl<QPushButton> {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);

    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }

    // Runs OnClick whether or not the button is enabled (QAbstractButton::click() would not).
    void Click();

    std::function<void()> OnClick;
};

} // namespace forms
