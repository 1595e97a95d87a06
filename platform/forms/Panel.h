#pragma once
// A raised panel: a one-pixel bevel, light at the top and left, dark at the bottom and right, with
// its caption centred. Controls placed on it are its children.

#include "Control.h"

#include <QFrame>

namespace forms {

class TPanel : public TControl<QFrame> {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

} // namespace forms
