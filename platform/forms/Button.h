#pragma once
// A push button. Its OnClick runs for a user's click and for Click() from code; code may click a
// disabled button, which the user cannot. Enter and Space both click the focused button, as on the
// desktop the windows were drawn for; no button is a default button, so Enter elsewhere clicks
// nothing.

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace forms
