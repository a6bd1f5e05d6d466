#include "licence/LicenceStandin.h"

#include <httplib.h>
#include <iconv.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "licence/ReusablePort.h"
#include "licence/StandinPages.h"

namespace tokoroya::standin {
namespace {

constexpr const char* htmlType = "text/html; charset=UTF-8";
constexpr int workerThreads = 8;
// How long a connection may take to send a request, the first one included
// (the HTTP library waits for it with its keep-alive time). The library's
// five seconds are too short for a 32-bit client under emulation on a busy
// machine, which checks the certificate between the TLS handshake and its
// request: the stand-in would close the connection as the real service does
// not.
constexpr int requestWaitSeconds = 30;

// The program sends the callsign in Shift-JIS; the table and the pages are
// UTF-8. Bytes that are no Shift-JIS stay as they are.
std::string shiftJisToUtf8(const std::string& sjis)
{
    const iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return sjis;
    std::string utf8(sjis.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(sjis.data());
    std::size_t inLeft = sjis.size();
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted)
        return sjis;
    utf8.resize(utf8.size() - outLeft);
    return utf8;
}

std::string localTimestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    char withMs[40];
    std::snprintf(withMs, sizeof withMs, "%s.%03d", text, static_cast<int>(ms));
    return withMs;
}

// Announces the whole page but sends only its first half, then ends the
// connection: the client sees a body shorter than its Content-Length.
void dropMidBody(httplib::Response& response, std::string page)
{
    const std::size_t length = page.size();
    response.set_content_provider(length, htmlType,
                                  [page = std::move(page)](std::size_t, std::size_t, httplib::DataSink& sink) {
                                      sink.write(page.data(), page.size() / 2);
                                      return false;
                                  });
}

} // namespace

std::string formatStats(const StandinStats& stats)
{
    return "max_concurrent=" + std::to_string(stats.maxConcurrent) + " requests=" + std::to_string(stats.requests);
}

LicenceStandin::LicenceStandin(FixtureTable fixtures, const std::filesystem::path& logFile)
    : fixtures_(std::move(fixtures)), server_(std::make_unique<httplib::Server>())
{
    if (!logFile.empty()) {
        log_.open(logFile, std::ios::app | std::ios::binary);
        if (!log_)
            throw std::runtime_error("cannot open log file " + logFile.string());
    }
    addRoutes(*server_);
}

void LicenceStandin::addRoutes(httplib::Server& server)
{
    server.set_socket_options([](socket_t socket) { allowRebindingAtOnce(socket); });
    // The HTTP library writes an answer's headers and its body apart: with
    // Nagle's algorithm the body then waits for the client's delayed
    // acknowledgement of the headers, some 40 ms on every kept-alive
    // connection, which the real service does not make anyone wait.
    server.set_tcp_nodelay(true);
    server.set_read_timeout(requestWaitSeconds);
    server.set_keep_alive_timeout(requestWaitSeconds);
    server.new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    server.Get("/musen/SearchServlet", [this](const httplib::Request& request, httplib::Response& response) {
        enter();
        answerSearch(request, response);
        leave();
    });
    // Where a redirect leads: the address page with the address the
    // redirect's fixture names.
    server.Get("/moved/musen/SearchServlet", [this](const httplib::Request& request, httplib::Response& response) {
        enter();
        const std::string callsign = shiftJisToUtf8(request.get_param_value("MA"));
        const Answer answer = fixtures_.answerFor(callsign);
        const auto space = answer.address.find(' ');
        writeLog(callsign, answer.kind);
        response.set_content(
            addressPage(callsign, space == std::string::npos ? std::string() : answer.address.substr(space + 1)),
            htmlType);
        leave();
    });
    server.Get("/stats", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(formatStats(stats()) + "\n", "text/plain");
    });
    // Lets a test that started the stand-in through Wine, where it cannot
    // send a signal, end it. The answer goes out before the server stops.
    server.Get("/shutdown", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content("stopping\n", "text/plain");
        std::lock_guard lock(shutdownMutex_);
        if (!shutdownThread_.joinable()) {
            shutdownThread_ = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                stop();
            });
        }
    });
}


LicenceStandin::~LicenceStandin()
{
    std::lock_guard lock(shutdownMutex_);
    if (shutdownThread_.joinable())
        shutdownThread_.join();
}

int LicenceStandin::bind(int port)
{
    if (port == 0)
        return server_->bind_to_any_port("127.0.0.1");
    return server_->bind_to_port("127.0.0.1", port) ? port : -1;
}

int LicenceStandin::bindTls(int port, const TlsSettings& tls)
{
    const int newest = tls.maxVersion == "1.1"   ? TLS1_1_VERSION
                       : tls.maxVersion == "1.2" ? TLS1_2_VERSION
                                                 : TLS1_3_VERSION;
    auto server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
        // The old versions are offered only when asked for, and then at the
        // security level that still allows them.
        if (newest < TLS1_2_VERSION) {
            SSL_CTX_set_security_level(&context, 0);
            SSL_CTX_set_min_proto_version(&context, TLS1_VERSION);
        }
        return SSL_CTX_set_max_proto_version(&context, newest) == 1
            && SSL_CTX_use_certificate_chain_file(&context, tls.certificate.c_str()) == 1
            && SSL_CTX_use_PrivateKey_file(&context, tls.key.c_str(), SSL_FILETYPE_PEM) == 1;
    });
    if (!server->is_valid())
        return -1;
    addRoutes(*server);
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                                : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound >= 0)
        tlsServer_ = std::move(server);
    return bound;
}

bool LicenceStandin::serve()
{
    std::thread tls;
    std::atomic<bool> tlsEnded{false};
    bool tlsServed = true;
    if (tlsServer_) {
        tls = std::thread([&] {
            tlsServed = tlsServer_->listen_after_bind();
            tlsEnded.store(true);
        });
    }
    const bool served = server_->listen_after_bind();
    if (tls.joinable()) {
        // A stop that comes before the listener runs is lost: repeat it.
        while (!tlsEnded.load()) {
            tlsServer_->stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        tls.join();
    }
    return served && tlsServed;
}

void LicenceStandin::stop()
{
    server_->stop();
    if (tlsServer_)
        tlsServer_->stop();
}

bool LicenceStandin::running() const { return server_->is_running(); }

StandinStats LicenceStandin::stats() const { return {maxOpen_.load(), requests_.load()}; }

void LicenceStandin::enter()
{
    requests_.fetch_add(1);
    const int nowOpen = open_.fetch_add(1) + 1;
    int highest = maxOpen_.load();
    while (nowOpen > highest && !maxOpen_.compare_exchange_weak(highest, nowOpen)) {
    }
}

void LicenceStandin::leave() { open_.fetch_sub(1); }

void LicenceStandin::answerSearch(const httplib::Request& request, httplib::Response& response)
{
    const std::string callsign = shiftJisToUtf8(request.get_param_value("MA"));
    const Answer answer = fixtures_.answerFor(callsign);
    writeLog(callsign, answer.kind);
    switch (answer.kind) {
    case AnswerKind::Address:
        response.set_content(addressPage(callsign, answer.address), htmlType);
        break;
    case AnswerKind::NoRecord:
        response.set_content(noRecordPage(callsign), htmlType);
        break;
    case AnswerKind::Busy:
        response.set_content(busyPage(), htmlType);
        break;
    case AnswerKind::Maintenance:
        response.set_content(maintenancePage(), htmlType);
        break;
    case AnswerKind::Http500:
        response.status = 500;
        response.set_content(serverErrorPage(), htmlType);
        break;
    case AnswerKind::Drop:
        dropMidBody(response, addressPage(callsign, answer.address));
        break;
    case AnswerKind::Redirect:
        // The value is "BASE ADDRESS": the same search, moved to BASE.
        response.status = 302;
        response.set_header("Location", answer.address.substr(0, answer.address.find(' ')) + "/moved" + request.target);
        response.set_content("moved\n", "text/plain");
        break;
    case AnswerKind::Delay:
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        response.set_content(addressPage(callsign, answer.address), htmlType);
        break;
    }
}

void LicenceStandin::writeLog(const std::string& callsign, AnswerKind kind)
{
    if (!log_.is_open())
        return;
    std::lock_guard lock(logMutex_);
    log_ << localTimestamp() << ' ' << callsign << ' ' << kindName(kind) << '\n';
    log_.flush();
}

} // namespace tokoroya::standin
