/*
 * Records the time of the first end request in one atomic, which also serves as the flag, and then
 * calls the registered listeners on the requesting thread.
 */
#include "EndRequest.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace rtl {

namespace {

using Clock = std::chrono::steady_clock;

// The time of the request since the clock's epoch; zero when none was made.
std::atomic<Clock::rep> requestedAt{0};

std::mutex& listenersMutex()
{
    static std::mutex m;
    return m;
}

std::vector<EndListener>& listeners()
{
    static std::vector<EndListener> l;
    return l;
}

} // namespace

void AddEndListener(EndListener listener)
{
    std::lock_guard lock(listenersMutex());
    listeners().push_back(listener);
}

void RequestEnd()
{
    Clock::rep none = 0;
    // Zero means no request, so the time is at least 1.
    const Clock::rep now = std::max<Clock::rep>(Clock::now().time_since_epoch().count(), 1);
    if (!requestedAt.compare_exchange_strong(none, now))
        return;
    // The lock is held while listeners run, so a listener must not call AddEndListener;
    // EndRequested is already true for them.
    std::lock_guard lock(listenersMutex());
    for (EndListener l : listeners())
        l();
}

bool EndRequested() { return requestedAt.load() != 0; }

std::optional<Clock::time_point> EndRequestedAt()
{
    const Clock::rep at = requestedAt.load();
    if (at == 0)
        return std::nullopt;
    return Clock::time_point(Clock::duration(at));
}

void ClearEndRequest() { requestedAt = 0; }

} // namespace rtl
