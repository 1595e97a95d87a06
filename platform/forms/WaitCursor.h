#pragma once
// The wait cursor, shown for work the user waits for. The data layer marks its statements and
// fetches with rtl::BusyScope; a window marks its own long actions with a TWaitCursor, the same
// scope. Both show the wait cursor once InstallWaitCursor has run (TApplication::Initialize runs
// it). Nested ones stack: the outer cursor returns when the inner one ends.

#include "rtl/Busy.h"

namespace forms {

using TWaitCursor = rtl::BusyScope;

void InstallWaitCursor();

} // namespace forms
