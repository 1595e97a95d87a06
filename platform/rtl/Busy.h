#pragma once
// Marks work the user waits for (a statement at the server, rows being fetched). The form layer
// shows the wait cursor meanwhile; without a form layer nothing happens.

namespace rtl {

struct BusyHooks {
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
};
void SetBusyHooks(BusyHooks hooks);

class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace rtl
