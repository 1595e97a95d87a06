#pragma once
// Another desk recording a rental at the same moment as the program: its insert, which takes the
// key the new-rental window computes (the greatest plus one), runs on a connection of its own in a
// thread of its own and stays uncommitted until the program's own rental insert is seen at the
// server having stored its row and waiting on that key (MON$STATEMENTS and MON$RECORD_STATS);
// then it commits. So the program's insert has surely computed the same key.

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

// Another desk's change, made on a connection of its own and left uncommitted (as a desk in the
// middle of its write would hold it) until Commit, or rolled back when it goes.
class HeldChange {
public:
    HeldChange(const QString& databaseName, const QString& password, const QString& sql);
    ~HeldChange();
    HeldChange(const HeldChange&) = delete;
    HeldChange& operator=(const HeldChange&) = delete;
    void Commit();

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

class OtherDeskRental {
public:
    // Inserts the rental (customer `tind`, film 1, price 1) and returns once it is in, uncommitted.
    OtherDeskRental(const QString& databaseName, const QString& password, int tind);
    // Waits for the commit.
    ~OtherDeskRental();
    OtherDeskRental(const OtherDeskRental&) = delete;
    OtherDeskRental& operator=(const OtherDeskRental&) = delete;

    // Whether the program's insert was seen waiting before the commit (else it committed after
    // giving up the wait, a minute on).
    bool SawWaiting() const { return sawWaiting_; }

private:
    void run(const QString& databaseName, const QString& password, int tind);
    std::atomic<bool> inserted_{false};
    std::atomic<bool> sawWaiting_{false};
    std::thread thread_;
};
