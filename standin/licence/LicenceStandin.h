#pragma once
// A stand-in for the licence search service, on 127.0.0.1 only: serves
// GET /musen/SearchServlet from a fixture table (the MA value is the
// callsign) and GET /stats, counts requests and remembers the largest number
// it ever had open at once.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "licence/FixtureTable.h"

namespace httplib {
class Server;
class Request;
class Response;
} // namespace httplib

namespace tokoroya::standin {

// A TLS listener beside the plain one, with the same answers.
struct TlsSettings {
    std::filesystem::path certificate; // PEM
    std::filesystem::path key;         // PEM
    // The newest protocol version offered: "1.3" (the default), "1.2", or
    // "1.1" for a server that only speaks TLS 1.0 and 1.1.
    std::string maxVersion = "1.3";
};

struct StandinStats {
    int maxConcurrent = 0;
    int requests = 0;
};

// "max_concurrent=N requests=M"
std::string formatStats(const StandinStats& stats);

class LicenceStandin {
public:
    // `logFile` empty: no log. Otherwise one line per request is appended:
    // local time, MA value, kind answered.
    LicenceStandin(FixtureTable fixtures, const std::filesystem::path& logFile);
    ~LicenceStandin();
    LicenceStandin(const LicenceStandin&) = delete;
    LicenceStandin& operator=(const LicenceStandin&) = delete;

    // Binds 127.0.0.1:port, or a free port when `port` is 0; the bound port,
    // or -1 when binding failed.
    int bind(int port);
    // Also serves TLS on 127.0.0.1:port; the bound port, or -1 when the
    // certificate cannot be used or binding failed.
    int bindTls(int port, const TlsSettings& tls);
    // Serves (both listeners) until stop(); false when it could not serve.
    bool serve();
    // Any thread. Has no effect before serve() runs; see running().
    void stop();
    bool running() const;

    StandinStats stats() const;

private:
    void addRoutes(httplib::Server& server);
    void answerSearch(const httplib::Request& request, httplib::Response& response);
    void writeLog(const std::string& callsign, AnswerKind kind);
    void enter();
    void leave();

    FixtureTable fixtures_;
    std::mutex logMutex_;
    std::ofstream log_;
    std::atomic<int> open_{0};
    std::atomic<int> maxOpen_{0};
    std::mutex shutdownMutex_;
    std::thread shutdownThread_;
    std::atomic<int> requests_{0};
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<httplib::Server> tlsServer_;
};

} // namespace tokoroya::standin
