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

    // Colours the box pale red until its text changes (a search found nothing for it).
    void MarkUntilChanged();
    void ClearMark();
    bool Marked() const { return marked_; }

private:
    bool marked_ = false;
    QPalette unmarked_;
};

} // namespace forms
