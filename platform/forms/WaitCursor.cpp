#include "WaitCursor.h"

#include <QGuiApplication>

namespace forms {

TWaitCursor::TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace forms
