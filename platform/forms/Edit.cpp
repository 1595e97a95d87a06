#include "Edit.h"

namespace forms {

TEdit::TEdit(QWidget* parent) : TControl<QLineEdit>(parent) {}

} // namespace forms
