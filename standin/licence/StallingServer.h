#pragma once
// A licence service that never finishes an answer, for the tests of a
// program that must not hang on one. It speaks just enough HTTP on
// 127.0.0.1: GET /stats and GET /shutdown answer as the stand-in's own do;
// every other request is answered in the chosen stalling way until stop().
// Its /stats line also says how many different callsigns were asked for
// ("callsigns=N"), as a client may send one request again.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tokoroya::standin {

enum class Stall {
    Silent,    // accepts the request and never answers
    Headers,   // sends a status line and then one header byte a second, never ending the headers
    Trickle,   // sends the headers, then one byte of chunked body a second, never ending
    ShortBody, // announces a Content-Length, sends part of it and holds the connection open
};

std::optional<Stall> stallFromName(std::string_view name);

class StallingServer {
public:
    explicit StallingServer(Stall stall);
    ~StallingServer();
    StallingServer(const StallingServer&) = delete;
    StallingServer& operator=(const StallingServer&) = delete;

    // Binds 127.0.0.1:port, or a free port when `port` is 0; the bound port,
    // or -1.
    int bind(int port);
    // Serves until stop() or a /shutdown request; true.
    bool serve();
    // Any thread: ends serve() and every connection within a fraction of a
    // second.
    void stop();

    int requests() const { return requests_.load(); }
    // How many different callsigns (MA values) were asked for.
    int callsigns();

private:
    void answer(int connection);
    void stall(int connection);
    void rememberCallsign(const std::string& head);
    // Sleeps up to `seconds`, waking early on stop; false once stopped.
    bool pause(double seconds);

    const Stall stall_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<std::thread> connections_;
    std::set<std::string> callsigns_;
};

} // namespace tokoroya::standin
