/*
 * Ties rtl's busy hooks to Qt's stack of override cursors, one push per pop.
 */
#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace forms {

void InstallWaitCursor()
{
    rtl::SetBusyHooks({[] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
                       [] { QGuiApplication::restoreOverrideCursor(); }});
}

} // namespace forms
