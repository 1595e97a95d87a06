/*
 * Accepts TCP connections on a loopback port and relays each one, in a thread of its own, to the
 * target port. The relay loop reads from both sides, stamps each read with a delivery time, queues
 * it in the lane for its direction and writes it out once due. Holding, cutting and counting
 * happen inside that loop, through atomics that the connections share with the controlling thread.
 * After stop(), start() can be called again and takes the same port.
 */
#include "Forwarder.h"

#include <arpa/inet.h>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool writeAll(int fd, const std::string& bytes)
{
    // A socket may take only part of the bytes, so each further write goes on from where the last
    // one ended.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Bytes on their way in one direction, each chunk held until its time.
struct Lane {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    int to = -1;
    std::deque<Chunk> chunks;

    // Sends what is due; false when the receiver is gone. `delivered` tells whether anything went.
    bool flush(Clock::time_point now, bool& delivered)
    {
        delivered = false;
        // Chunks are queued in the order they were read, with one fixed delay, so the front one is
        // due first and the loop can stop at the first that is not.
        while (!chunks.empty() && chunks.front().due <= now) {
            if (!writeAll(to, chunks.front().bytes))
                return false;
            chunks.pop_front();
            delivered = true;
        }
        return true;
    }
};

} // namespace

Forwarder::Forwarder(int targetPort, std::chrono::milliseconds delayEachWay)
    : target_(targetPort), delay_(delayEachWay)
{
    // A free port, taken again by start().
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::close(s);
}

Forwarder::~Forwarder() { stop(); }

bool Forwarder::start()
{
    stop_ = false;
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback(port_);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0) {
        ::close(listener_);
        listener_ = -1;
        return false;
    }
    acceptor_ = std::thread([this] {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0 || stop_) {
                if (client >= 0)
                    ::close(client);
                return;
            }
            std::lock_guard lock(pipesMutex_);
            pipes_.emplace_back([this, client] { pipe(client); });
        }
    });
    return true;
}

void Forwarder::stop()
{
    stop_ = true;
    if (listener_ >= 0)
        ::shutdown(listener_, SHUT_RDWR);
    // The acceptor is the one that adds to pipes_, so it must have ended before the swap, or a
    // late relay would be left unjoined. The listener is closed only afterwards, so that accept()
    // cannot meet a reused descriptor number.
    if (acceptor_.joinable())
        acceptor_.join();
    std::vector<std::thread> pipes;
    {
        std::lock_guard lock(pipesMutex_);
        pipes.swap(pipes_);
    }
    for (std::thread& t : pipes)
        t.join();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
}

void Forwarder::hold(bool on)
{
    // Cleared before hold_ is set, so that bytes a relay counts as soon as it sees the hold are
    // not wiped.
    if (on)
        heldFromClients_ = 0;
    hold_ = on;
}

void Forwarder::pipe(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(target_);
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Lane lanes[2];
        lanes[0].to = server; // what the client sends
        lanes[1].to = client; // what the server answers
        bool answered = true;
        bool open = true;
        char buf[65536];
        while (!stop_ && (open || !lanes[0].chunks.empty() || !lanes[1].chunks.empty())) {
            auto now = Clock::now();
            // Waiting at most 200 ms lets the loop notice stop_ and hold_ without traffic. A chunk
            // due in 12.3 ms gives 13, so that poll() does not wake just before it is due. An
            // overdue chunk gives a negative number, raised to 0 below because poll() would wait
            // on it without limit.
            int timeout = 200;
            for (const Lane& lane : lanes)
                if (!lane.chunks.empty() && !hold_)
                    timeout = std::min<int>(timeout, int(std::chrono::ceil<std::chrono::milliseconds>(
                                                             lane.chunks.front().due - now)
                                                             .count()));
            pollfd fds[2] = {{client, short(open ? POLLIN : 0), 0}, {server, short(open ? POLLIN : 0), 0}};
            if (::poll(fds, 2, std::max(timeout, 0)) < 0)
                break;
            now = Clock::now();
            for (int i = 0; i < 2 && open; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    // One side is gone: what is on its way still arrives, then both are closed.
                    open = false;
                    break;
                }
                // The flag starts true, so the first read from a client counts 1. A second read
                // before the answer adds nothing, and one after the answer was delivered makes it
                // 2.
                if (i == 0 && answered) {
                    ++roundTrips_;
                    answered = false;
                }
                if (i == 0 && hold_)
                    heldFromClients_ += n;
                // The answer just read is dropped along with what is still queued for the client,
                // while the client's own bytes stay queued for the server. Zeroing cutAt_ lets
                // later answers through.
                if (i == 1 && cutAt_ > 0 && roundTrips_ >= cutAt_) {
                    cutAt_ = 0;
                    answerCut_ = true;
                    open = false;
                    lanes[1].chunks.clear();
                    break;
                }
                lanes[i].chunks.push_back({now + delay_, std::string(buf, size_t(n))});
            }
            // Chunks pile up past their due times during a hold and go out, in order, on the first
            // pass after it.
            if (hold_)
                continue;
            // The client has its answer once the answer has reached it.
            bool sent = false, answer = false;
            if (!lanes[0].flush(now, sent) || !lanes[1].flush(now, answer))
                break;
            answered = answered || answer;
        }
    }
    ::close(server);
    ::close(client);
}
