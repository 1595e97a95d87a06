#pragma once
// A bound on every wait for a database server's answer.
//
// Firebird's client has no read timeout of its own, and a network that goes silent (a link or a
// relay that stops passing anything on while the TCP peer next to the desk still acknowledges)
// keeps a call waiting for ever: TCP keep-alive, TCP_USER_TIMEOUT and the wire's own dummy packets
// all see a live peer there. So a watchdog thread keeps the clock. When one call into the client
// has waited longer than its connection's limit, or the program has been asked to end, it cuts the
// connection: an attachment through the client's own abort (fb_cancel_abort), an attach still
// under way by shutting down the socket the attach opened. The waiting call returns at once with a
// network error, which the data layer treats as a lost connection (the next action connects anew),
// and the error says why (CutMessage).
//
// Every call the data layer makes into the client with a Status is timed (Status marks its start
// and end) on the thread that made the connection. A thread's watched connections are cut
// together, since a call does not say which of them it waits on; the program has one. Only
// server connections are watched: the embedded engine has no network.

#include <QString>
#include <chrono>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace db {

// Why a wait was cut.
enum class WaitCut { None, Limit, Closing, Ending };

// While a connection is being closed, nothing of the clerk's work rides on its waits; after the
// program has been asked to end, it must be gone within seconds.
constexpr std::chrono::seconds kClosingLimit{5};
constexpr std::chrono::seconds kEndingLimit{2};

// A server connection under watch, from just before its attach until it is let go. Made, used and
// dropped on the one thread that uses the connection.
class WatchedConnection {
public:
    // None for a local database or for no limit. Made just before the attach: the socket the
    // attach opens is the one cut while it lasts.
    static std::unique_ptr<WatchedConnection> ForAttach(const QString& databaseName,
                                                        std::chrono::seconds limit);
    ~WatchedConnection();
    WatchedConnection(const WatchedConnection&) = delete;
    WatchedConnection& operator=(const WatchedConnection&) = delete;

    // The attach is done: from now on the connection is cut through its attachment.
    void Attached(Firebird::IAttachment* attachment);
    // The connection is being closed: its waits get kClosingLimit at most.
    void Closing();
    // Whether the watchdog has cut it: nothing more can be said on it.
    bool Cut() const;

    struct State; // shared with the watchdog's thread (Watchdog.cpp)

private:
    explicit WatchedConnection(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The TCP port a database name reaches its server on; 0 when it names a local file (the embedded
// engine's). Firebird reads "host:path", "host/port:path" (a port or a service name) and
// "inet://host:port/path" (inet4 and inet6 too); without a port it uses its service gds_db, 3050.
int ServerPort(const QString& databaseName);

// The calling thread's calls into the client, each from its start to its end (Status).
void WaitBegins() noexcept;
void WaitEnds() noexcept;

// Whether the calling thread's last wait was cut, why and at what limit. Asked once, by the error
// the cut caused.
struct CutWait {
    WaitCut reason = WaitCut::None;
    std::chrono::seconds limit{};
    explicit operator bool() const { return reason != WaitCut::None; }
};
CutWait TakeWaitCut() noexcept;

// What the clerk is told of a cut wait.
QString CutMessage(const CutWait& cut);

} // namespace db
