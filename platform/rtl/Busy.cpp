/*
 * Passes the start, progress and end of waiting work on to hooks shared by the whole program; a
 * hook left null is skipped, so both scopes also work with none installed.
 */
#include "Busy.h"

namespace rtl {

namespace {
BusyHooks busyHooks;
LongWorkHooks longWorkHooks;
} // namespace

void SetBusyHooks(BusyHooks h) { busyHooks = h; }

BusyScope::BusyScope()
{
    if (busyHooks.begin)
        busyHooks.begin();
}

BusyScope::~BusyScope()
{
    if (busyHooks.end)
        busyHooks.end();
}

void SetLongWorkHooks(LongWorkHooks h) { longWorkHooks = h; }

// Going decrements the countdown before testing it, so a reportEvery of 0 is raised to 1; an
// unsigned 0 would wrap round.
LongWork::LongWork(const QString& what, unsigned reportEvery)
    : reportEvery_(reportEvery > 0 ? reportEvery : 1), countdown_(reportEvery_)
{
    if (longWorkHooks.begin)
        longWorkHooks.begin(what.isEmpty() ? QStringLiteral("Sorok betöltése… %1") : what);
}

LongWork::~LongWork()
{
    if (longWorkHooks.end)
        longWorkHooks.end();
}

namespace {
unsigned long long giveUps = 0;
}

unsigned long long LongWork::GiveUps() { return giveUps; }

bool LongWork::report(long long done)
{
    if (!longWorkHooks.progress || longWorkHooks.progress(done))
        return true;
    ++giveUps;
    return false;
}

} // namespace rtl
