#pragma once
// A request from outside to end the program (SIGTERM, SIGINT, the desktop's logout). The form
// layer receives it; the data layer must hear of it at once, on whatever thread gives it: the
// user-interface thread may be waiting for a database server then, and nothing of its own runs.

#include <chrono>
#include <optional>

namespace rtl {

using EndListener = void (*)();

// Heard on the thread that requests the end; a listener must be quick and thread-safe.
void AddEndListener(EndListener listener);

// Thread-safe; only the first request of a run tells the listeners.
void RequestEnd();
bool EndRequested();
std::optional<std::chrono::steady_clock::time_point> EndRequestedAt();

// Forgets the request (tests, between cases).
void ClearEndRequest();

} // namespace rtl
