#pragma once
// Marks work the user waits for (a statement at the server, rows being fetched). The form layer
// shows the wait cursor meanwhile; without a form layer nothing happens.
//
// Long work that the user may give up (fetching the rest of a result, drawing the pages of a
// printout) also reports how far it has got and learns whether to go on: the form layer shows a
// progress window with a cancel button once the work has run a while.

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
    // Told what the work is: a text in which %1 stands for the count done.
    void (*begin)(const QString& what) = nullptr;
    // Told the count done so far, now and then; returns false when the user has given up.
    bool (*progress)(long long done) = nullptr;
    void (*end)() = nullptr;
};
void SetLongWorkHooks(LongWorkHooks hooks);

class LongWork {
public:
    // `what` is shown with the count done, at %1 ("Sorok betöltése… %1" unless told). Going is
    // called for every unit of the work, and the hook hears of every `reportEvery`-th call only.
    explicit LongWork(const QString& what = {}, unsigned reportEvery = 64);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Cheap enough for every row. False once the user has given up.
    bool Going(long long done)
    {
        if (--countdown_ != 0)
            return true;
        countdown_ = reportEvery_;
        return report(done);
    }

    // How many long works the user has given up in this run.
    static unsigned long long GiveUps();

private:
    bool report(long long done);
    unsigned reportEvery_;
    unsigned countdown_;
};

} // namespace rtl
