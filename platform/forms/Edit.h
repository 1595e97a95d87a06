#pragma once
// A one-line text box.

#include "Control.h"

#include <QLineEdit>

namespace forms {

class TEdit : public TControl<QLineEdit> {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent);

    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }
};

} // namespace forms
