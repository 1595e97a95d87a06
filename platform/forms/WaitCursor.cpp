#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace forms {

TWaitCursor::TWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

TWaitCursor::~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace forms
