#pragma once
// A loopback port that forwards TCP connections to another local port: the way between a desk and
// its server, which a test can cut and restore (the server going away and coming back without
// touching the server itself), silence (what either side sends is taken and held, as a stalled
// link holds it: nothing is closed, and TCP acknowledges everything), lengthen (a delay each way, a
// desk far from its server) and watch (how many times a client waits for an answer).

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

class Forwarder {
public:
    explicit Forwarder(int targetPort, std::chrono::milliseconds delayEachWay = {});
    ~Forwarder();
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;

    int port() const { return port_; }
    // Accepts and forwards connections until stop(); false when the port could not be bound.
    bool start();
    // Cuts every forwarded connection and stops accepting.
    void stop();
    // Holds what either side sends, on connections old and new, until released (then it goes on).
    void hold(bool on);
    // Bytes a client sent while held: it waits for an answer.
    long long heldFromClients() const { return heldFromClients_; }

    // Round trips since the last reset: the times a client sent after having been answered (or
    // sent first on a new connection). Bytes the client sends before an answer ride along.
    int roundTrips() const { return roundTrips_; }
    void resetCount() { roundTrips_ = 0; }
    // The server's answer to round trip `roundTrip` (counted as roundTrips() counts) is not passed
    // on: the connection it comes on is cut instead, once. New connections are forwarded as before.
    void cutAtAnswer(int roundTrip) { cutAt_ = roundTrip; }
    // Whether a cut at an answer has happened.
    bool answerCut() const { return answerCut_; }

private:
    void pipe(int client);

    int target_;
    std::chrono::milliseconds delay_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> roundTrips_{0};
    std::atomic<bool> hold_{false};
    std::atomic<long long> heldFromClients_{0};
    std::atomic<int> cutAt_{0};
    std::atomic<bool> answerCut_{false};
    std::thread acceptor_;
    std::mutex pipesMutex_;
    std::vector<std::thread> pipes_;
};
