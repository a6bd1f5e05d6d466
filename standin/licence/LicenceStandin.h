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
    // Serves until stop(); false when it could not serve.
    bool serve();
    // Any thread. Has no effect before serve() runs; see running().
    void stop();
    bool running() const;

    StandinStats stats() const;

private:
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
};

} // namespace tokoroya::standin
