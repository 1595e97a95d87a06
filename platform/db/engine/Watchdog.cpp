#include "Watchdog.h"

#include "Firebird.h"
#include "rtl/EndRequest.h"

#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <ibase.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace db {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The calls of one thread into the client, as the watchdog sees them.
struct ThreadWaits {
    std::atomic<unsigned> calls{0}; // counts the calls begun
    std::atomic<bool> inside{false};
    // Set by the watchdog before it cuts, taken by the error the cut causes.
    std::atomic<int> cutReason{int(WaitCut::None)};
    std::atomic<long long> cutLimit{0}; // seconds
    int watched = 0;                    // connections of the thread under watch (its own count)
};

// The calling thread's, while it has a connection under watch: the calls of other threads are not
// timed.
thread_local ThreadWaits* timedWaits = nullptr;

std::shared_ptr<ThreadWaits> ownWaits()
{
    static thread_local std::shared_ptr<ThreadWaits> waits = std::make_shared<ThreadWaits>();
    return waits;
}

// Calls `f(fd, inode)` for each socket this process has open.
template <class F> void forEachSocket(F f)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        struct stat st {};
        if (entry->d_name[0] != '.' && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode))
            f(fd, st.st_ino);
    }
    ::closedir(dir);
}

std::set<ino_t> openSockets()
{
    std::set<ino_t> sockets;
    forEachSocket([&](int, ino_t inode) { sockets.insert(inode); });
    return sockets;
}

// Shuts down the TCP sockets opened since `before` that lead to `port`: the one an attach under
// way has opened to its server. The blocked call returns at once; the client closes the socket.
void shutDownNewSockets(const std::set<ino_t>& before, int port)
{
    forEachSocket([&](int fd, ino_t inode) {
        int protocol = 0;
        socklen_t length = sizeof protocol;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (before.count(inode) || ::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0 ||
            protocol != IPPROTO_TCP ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            return;
        const int peerPort = peer.ss_family == AF_INET6
                                 ? ntohs(reinterpret_cast<sockaddr_in6&>(peer).sin6_port)
                                 : ntohs(reinterpret_cast<sockaddr_in&>(peer).sin_port);
        if (peerPort == port)
            ::shutdown(fd, SHUT_RDWR);
    });
}

} // namespace

struct WatchedConnection::State {
    std::shared_ptr<ThreadWaits> waits;
    Clock::duration limit;
    int port = 0;
    std::set<ino_t> socketsBefore;               // while the attach lasts
    Firebird::IAttachment* attachment = nullptr; // once attached, with a reference of the watch's own
    bool closing = false;
    bool cut = false;
    // The call the watchdog saw the thread in, and since when.
    bool seen = false;
    unsigned calls = 0;
    Clock::time_point since;
};

namespace {

// The thread that keeps the clock for every watched connection of the process.
class Watchdog {
public:
    // Never destroyed: its thread outlives the static objects.
    static Watchdog& instance()
    {
        static Watchdog* const watchdog = new Watchdog;
        return *watchdog;
    }

    std::mutex mutex;

    void add(WatchedConnection::State* c)
    {
        std::lock_guard lock(mutex);
        watched_.push_back(c);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        changed_.notify_one();
    }

    void remove(WatchedConnection::State* c)
    {
        std::lock_guard lock(mutex);
        std::erase(watched_, c);
    }

    void wake() { changed_.notify_one(); }

private:
    Watchdog()
    {
        rtl::AddEndListener([] { instance().wake(); });
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (watched_.empty()) {
                changed_.wait(lock);
                continue;
            }
            const Clock::time_point now = Clock::now();
            const std::optional<Clock::time_point> endAt = rtl::EndRequestedAt();
            Clock::time_point next = now + milliseconds(1000);
            for (WatchedConnection::State* c : watched_) {
                // A wait is found by looking: a tenth of the limit late at most.
                next = std::min(next, now + std::clamp<Clock::duration>(c->limit / 10, milliseconds(100),
                                                                        milliseconds(1000)));
                if (c->cut)
                    continue;
                ThreadWaits& waits = *c->waits;
                if (!waits.inside.load()) {
                    c->seen = false;
                    continue;
                }
                const unsigned calls = waits.calls.load();
                if (!c->seen || calls != c->calls) {
                    c->seen = true;
                    c->calls = calls;
                    c->since = now;
                }
                WaitCut reason = c->closing ? WaitCut::Closing : WaitCut::Limit;
                Clock::duration limit =
                    c->closing ? std::min<Clock::duration>(c->limit, kClosingLimit) : c->limit;
                Clock::time_point deadline = c->since + limit;
                if (endAt && *endAt + kEndingLimit < deadline) {
                    deadline = *endAt + kEndingLimit;
                    reason = WaitCut::Ending;
                    limit = kEndingLimit;
                }
                if (now >= deadline)
                    cut(*c, reason, std::chrono::duration_cast<seconds>(limit));
                else
                    next = std::min(next, deadline);
            }
            changed_.wait_until(lock, next);
        }
    }

    static void cut(WatchedConnection::State& c, WaitCut reason, seconds limit)
    {
        c.cut = true;
        // Told before the cut, so that the call it ends finds it.
        c.waits->cutLimit = limit.count();
        c.waits->cutReason = int(reason);
        if (c.attachment) {
            Firebird::IStatus* status = Master()->getStatus();
            Firebird::CheckStatusWrapper wrapper(status);
            c.attachment->cancelOperation(&wrapper, fb_cancel_abort);
            status->dispose();
        } else {
            shutDownNewSockets(c.socketsBefore, c.port);
        }
    }

    std::condition_variable changed_;
    std::vector<WatchedConnection::State*> watched_;
    std::thread thread_;
};

} // namespace

int ServerPort(const QString& name)
{
    static const QRegularExpression url(QStringLiteral(R"(^inet[46]?://(\[[^\]]*\]|[^/:]*)(?::([^/]*))?/)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString service;
    if (const QRegularExpressionMatch m = url.match(name); m.hasMatch()) {
        service = m.captured(2);
    } else {
        const qsizetype colon = name.indexOf(
            QLatin1Char(':'), name.startsWith(QLatin1Char('[')) ? name.indexOf(QLatin1Char(']')) : 0);
        if (colon <= 0 || name.startsWith(QLatin1Char('/')))
            return 0;
        const QString node = name.left(colon);
        const qsizetype slash = node.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            service = node.mid(slash + 1);
    }
    bool number = false;
    const int port = service.toInt(&number);
    if (number)
        return port;
    const QByteArray serviceName = service.isEmpty() ? QByteArrayLiteral("gds_db") : service.toLocal8Bit();
    if (const servent* known = ::getservbyname(serviceName.constData(), "tcp"))
        return ntohs(uint16_t(known->s_port));
    return 3050;
}

std::unique_ptr<WatchedConnection> WatchedConnection::ForAttach(const QString& databaseName, seconds limit)
{
    const int port = limit.count() > 0 ? ServerPort(databaseName) : 0;
    if (port == 0)
        return nullptr;
    auto state = std::make_unique<State>();
    state->waits = ownWaits();
    state->limit = limit;
    state->port = port;
    state->socketsBefore = openSockets();
    return std::unique_ptr<WatchedConnection>(new WatchedConnection(std::move(state)));
}

WatchedConnection::WatchedConnection(std::unique_ptr<State> state) : state_(std::move(state))
{
    ++state_->waits->watched;
    timedWaits = state_->waits.get();
    state_->waits->cutReason = int(WaitCut::None);
    Watchdog::instance().add(state_.get());
}

WatchedConnection::~WatchedConnection()
{
    Watchdog::instance().remove(state_.get());
    if (--state_->waits->watched == 0)
        timedWaits = nullptr;
    if (state_->attachment)
        state_->attachment->release();
}

void WatchedConnection::Attached(Firebird::IAttachment* attachment)
{
    // Kept alive by a reference of its own: a detach lets the caller's go while the watchdog may
    // still be cutting it.
    attachment->addRef();
    std::lock_guard lock(Watchdog::instance().mutex);
    state_->attachment = attachment;
    state_->socketsBefore.clear();
}

void WatchedConnection::Closing()
{
    std::lock_guard lock(Watchdog::instance().mutex);
    state_->closing = true;
}

bool WatchedConnection::Cut() const
{
    std::lock_guard lock(Watchdog::instance().mutex);
    return state_->cut;
}

void WaitBegins() noexcept
{
    if (ThreadWaits* waits = timedWaits) {
        waits->calls.fetch_add(1, std::memory_order_relaxed);
        waits->inside.store(true, std::memory_order_relaxed);
    }
}

void WaitEnds() noexcept
{
    if (ThreadWaits* waits = timedWaits)
        waits->inside.store(false, std::memory_order_relaxed);
}

CutWait TakeWaitCut() noexcept
{
    ThreadWaits* waits = timedWaits;
    if (!waits)
        return {};
    return {WaitCut(waits->cutReason.exchange(int(WaitCut::None))), seconds(waits->cutLimit.load())};
}

QString CutMessage(const CutWait& cut)
{
    switch (cut.reason) {
    case WaitCut::Limit:
        return QStringLiteral(
                   "Az adatbázis-szerver %1 másodperc alatt sem válaszolt, ezért a művelet megszakadt. "
                   "A következő művelet újra kapcsolódik a szerverhez. Ha éppen adatot rögzített, "
                   "listázza újra, és nézze meg, tárolódott-e, mielőtt megismétli.")
            .arg(cut.limit.count());
    case WaitCut::Closing:
        return QStringLiteral(
                   "Kilépéskor az adatbázis-szerver %1 másodperc alatt sem válaszolt, ezért a program "
                   "nem vár tovább. A már rögzített adatok megmaradnak.")
            .arg(cut.limit.count());
    case WaitCut::Ending:
        return QStringLiteral("A program leállítását kérték, ezért nem vár tovább az adatbázis-szerver "
                              "válaszára. A már rögzített adatok megmaradnak.");
    case WaitCut::None:
        break;
    }
    return {};
}

} // namespace db
