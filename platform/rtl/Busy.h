#pragma once
// Marks work the user waits for (a statement at the server, rows being fetched). The form layer
// shows the wait cursor meanwhile; without a form layer nothing happens.
//
// Long work that the user may give up (fetching the rest of a result) also reports how far it has
// got and learns whether to go on: the form layer shows a progress window with a cancel button
// once the work has run a while.

#include <QString>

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

struct LongWorkHooks {
    // `caption` says what the work is; empty for rows being read, which are counted.
    void (*begin)(const QString& caption) = nullptr;
    // Told the count done so far, now and then; returns false when the user has given up.
    bool (*progress)(long long done) = nullptr;
    void (*end)() = nullptr;
};
void SetLongWorkHooks(LongWorkHooks hooks);

class LongWork {
public:
    explicit LongWork(const QString& caption = {});
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Cheap enough for every row: the hook hears of every 64th call only. False once the user
    // has given up.
    bool Going(long long done)
    {
        if (++calls_ % kReportEvery != 0)
            return true;
        return report(done);
    }

    // The same, told at once: for work that waits for something rather than counts rows.
    bool GoingNow(long long done = 0) { return report(done); }

    // How many long works the user has given up in this run.
    static unsigned long long GiveUps();

private:
    static constexpr unsigned kReportEvery = 64;
    bool report(long long done);
    unsigned calls_ = 0;
};

} // namespace rtl
