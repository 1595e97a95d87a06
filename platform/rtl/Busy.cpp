#include "Busy.h"

namespace rtl {

namespace {
BusyHooks hooks;
}

void SetBusyHooks(BusyHooks h) { hooks = h; }

BusyScope::BusyScope()
{
    if (hooks.begin)
        hooks.begin();
}

BusyScope::~BusyScope()
{
    if (hooks.end)
        hooks.end();
}

} // namespace rtl
