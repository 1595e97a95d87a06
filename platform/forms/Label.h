#pragma once
// A static text, drawn from its top-left corner on its parent's background. With AutoSize its
// width follows its text at each change of text or font; its left edge and height stay.

#include "Control.h"

#include <QLabel>

namespace forms {

class TLabel : public TControl<QLabel> {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent);

    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }

    void SetAutoSize(bool autoSize);
    bool AutoSize() const { return autoSize_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitWidth();

    bool autoSize_ = false;
};

} // namespace forms
