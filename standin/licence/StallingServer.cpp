/*
 * Accepts loopback connections on one listening socket and gives each its own thread, which reads
 * the request head and answers it; the destructor joins every such thread. Stats and shutdown
 * requests get a complete plain-text answer. Any other request is counted, has its MA value
 * recorded and then gets the stalling answer chosen at construction. Every wait, in accept, in
 * reading and in stalling, lasts at most pollSliceMs or one second and then checks stopping_, so
 * stop() ends all of them soon.
 */
#include "licence/StallingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "licence/ReusablePort.h"
#include "licence/StandinPages.h"

namespace tokoroya::standin {
namespace {

// The longest a poll blocks before the loop checks stopping_ again, which bounds how late serve()
// and readRequestHead notice a stop.
constexpr int pollSliceMs = 100;

bool sendAll(int connection, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a connection the client closed into an error return
        // instead of SIGPIPE, which would end the process; a partial send loops on the rest, and
        // zero or an error gives false.
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The request line and headers, up to the blank line; empty when the client
// went away first.
std::string readRequestHead(int connection, const std::atomic<bool>& stopping)
{
    std::string head;
    char buffer[4096];
    // Ends at the blank line, at 64 KiB of head, or on stop; a poll timeout just goes round again.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !stopping.load()) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, pollSliceMs) <= 0)
            continue;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

std::string plainAnswer(std::string_view text)
{
    // An exact Content-Length with Connection: close lets the client read the whole answer before
    // the thread closes the socket.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(text);
}

} // namespace

std::optional<Stall> stallFromName(std::string_view name)
{
    if (name == "silent")
        return Stall::Silent;
    if (name == "headers")
        return Stall::Headers;
    if (name == "trickle")
        return Stall::Trickle;
    if (name == "short-body")
        return Stall::ShortBody;
    return std::nullopt;
}

StallingServer::StallingServer(Stall stall) : stall_(stall) {}

StallingServer::~StallingServer()
{
    stop();
    for (std::thread& connection : connections_)
        connection.join();
    if (listener_ >= 0)
        ::close(listener_);
}

int StallingServer::bind(int port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        return -1;
    allowRebindingAtOnce(listener_);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    // With port 0 the kernel picks a free port, and getsockname reads it back, so the number
    // returned is the port actually bound.
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 16) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

bool StallingServer::serve()
{
    while (!stopping_.load()) {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, pollSliceMs) <= 0)
            continue;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            continue;
        std::lock_guard lock(mutex_);
        // The lock keeps this push apart from callsigns() and pause(), which share mutex_.
        connections_.emplace_back([this, connection] {
            answer(connection);
            ::close(connection);
        });
    }
    return true;
}

void StallingServer::stop()
{
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the mutex that pause() waits with, so a waiter either sees it in
        // its predicate or is already waiting when notify_all comes, and no stall sleeps past the
        // stop.
        stopping_.store(true);
    }
    stopped_.notify_all();
}

// The MA value of the request line, as it came.
void StallingServer::rememberCallsign(const std::string& head)
{
    const std::string line = head.substr(0, head.find("\r\n"));
    // From a request line such as GET /musen/SearchServlet?x=1&MA=JA1ABC HTTP/1.1 this keeps
    // JA1ABC, up to the next & or space. A line without &MA= records the empty string, so all such
    // requests count as one callsign.
    const auto start = line.find("&MA=");
    const std::string callsign =
        start == std::string::npos ? std::string() : line.substr(start + 4, line.find_first_of("& ", start + 4) - start - 4);
    std::lock_guard lock(mutex_);
    callsigns_.insert(callsign);
}

int StallingServer::callsigns()
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(callsigns_.size());
}

bool StallingServer::pause(double seconds)
{
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_.load(); });
}

void StallingServer::answer(int connection)
{
    const std::string head = readRequestHead(connection, stopping_);
    // This stats line has max_concurrent fixed at 1, whatever the real overlap, and adds
    // callsigns=N.
    if (head.starts_with("GET /stats ")) {
        sendAll(connection, plainAnswer("max_concurrent=1 requests=" + std::to_string(requests_.load()) +
                                        " callsigns=" + std::to_string(callsigns()) + "\n"));
    } else if (head.starts_with("GET /shutdown ")) {
        sendAll(connection, plainAnswer("stopping\n"));
        stop();
    } else if (!head.empty()) {
        requests_.fetch_add(1);
        rememberCallsign(head);
        stall(connection);
    }
}

void StallingServer::stall(int connection)
{
    const std::string page = addressPage("JA1ABC", "東京都港区");
    switch (stall_) {
    case Stall::Silent:
        while (pause(1)) {
        }
        break;
    case Stall::Headers:
        if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nX-Slow: "))
            return;
        while (pause(1) && sendAll(connection, "a")) {
        }
        break;
    case Stall::Trickle:
        // One chunk of one byte a second: the body never ends, and a
        // connection that closes leaves it unfinished.
        if (!sendAll(connection,
                     "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        // at walks the page one byte a second and wraps at its end, each byte in its own chunk
        // such as 1\r\nX\r\n, so UTF-8 characters go out split across chunks.
        for (std::size_t at = 0; pause(1) && sendAll(connection, "1\r\n" + page.substr(at % page.size(), 1) + "\r\n");
             ++at) {
        }
        break;
    case Stall::ShortBody:
        if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: " +
                                     std::to_string(page.size()) + "\r\n\r\n" + page.substr(0, page.size() / 2)))
            return;
        while (pause(1)) {
        }
        break;
    }
}

} // namespace tokoroya::standin
