/*
 * Tints a text box until its text changes. The palette is saved only when unmarked, so marking
 * twice cannot save the tint as the original.
 */
#include "Edit.h"

namespace forms {

TEdit::TEdit(QWidget* parent) : TControl<QLineEdit>(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TEdit::ClearMark);
}

void TEdit::MarkUntilChanged()
{
    if (marked_)
        return;
    unmarked_ = palette();
    QPalette p = unmarked_;
    p.setColor(QPalette::Base, QColor(255, 210, 210));
    setPalette(p);
    marked_ = true;
}

void TEdit::ClearMark()
{
    if (!marked_)
        return;
    setPalette(unmarked_);
    marked_ = false;
}

} // namespace forms
