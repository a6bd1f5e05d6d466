// licence-standin: a stand-in for the licence search service, for tests and
// the demo.
//
//   licence-standin [--port N] [--fixtures FILE]... [--log FILE] [--exit-after SECONDS]
//                   [--tls-port N --certificate FILE --key FILE [--tls-max-version 1.1|1.2|1.3]]
//   licence-standin --stall silent|headers|trickle|short-body [--port N] [--exit-after SECONDS]
//   licence-standin --make-certificates FOLDER [other options]
//
// Listens on 127.0.0.1 (port 0, the default, picks a free port), prints
// "listening on 127.0.0.1:PORT" once it accepts connections, and serves
// until SIGTERM or SIGINT, or until --exit-after seconds have passed, so a
// forgotten stand-in never lingers. On exit it prints
// "max_concurrent=N requests=M". The fixture format is described in
// FixtureTable.h; --fixtures may be given more than once. With --tls-port it
// also serves the same answers over TLS. With --stall it answers every
// search in that stalling way instead (StallingServer.h). --make-certificates
// first writes a test authority and server certificates (TestCertificates.h),
// so that a test that waits for the stand-in to answer finds them made.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "licence/LicenceStandin.h"
#include "licence/StallingServer.h"
#include "licence/TestCertificates.h"

namespace {

using tokoroya::standin::FixtureTable;
using tokoroya::standin::LicenceStandin;
using tokoroya::standin::Stall;
using tokoroya::standin::StallingServer;
using tokoroya::standin::TlsSettings;

struct Options {
    int port = 0;
    FixtureTable fixtures;
    std::filesystem::path logFile;
    std::optional<int> exitAfterSeconds;
    std::optional<int> tlsPort;
    TlsSettings tls;
    std::optional<Stall> stall;
    std::filesystem::path certificateFolder;
};

int toNumber(const std::string& text, const char* option)
{
    std::size_t used = 0;
    int value = -1;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 0)
        throw std::runtime_error(std::string(option) + " needs a number, got \"" + text + "\"");
    return value;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            throw std::runtime_error("missing value after " + option);
        const std::string value = argv[++i];
        if (option == "--port")
            options.port = toNumber(value, "--port");
        else if (option == "--fixtures")
            options.fixtures.addFile(value);
        else if (option == "--log")
            options.logFile = value;
        else if (option == "--exit-after")
            options.exitAfterSeconds = toNumber(value, "--exit-after");
        else if (option == "--tls-port")
            options.tlsPort = toNumber(value, "--tls-port");
        else if (option == "--certificate")
            options.tls.certificate = value;
        else if (option == "--key")
            options.tls.key = value;
        else if (option == "--tls-max-version")
            options.tls.maxVersion = value;
        else if (option == "--stall") {
            options.stall = tokoroya::standin::stallFromName(value);
            if (!options.stall)
                throw std::runtime_error("unknown stall \"" + value + "\"");
        } else if (option == "--make-certificates")
            options.certificateFolder = value;
        else
            throw std::runtime_error("unknown option " + option);
    }
    return options;
}

// Waits for SIGTERM or SIGINT (blocked in every thread, so they come here)
// or for the deadline, then stops the server.
template <typename Server>
void stopOnSignalOrDeadline(Server& standin, std::optional<int> exitAfterSeconds,
                            const std::atomic<bool>& serverEnded)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    const auto deadline = exitAfterSeconds
        ? std::optional(std::chrono::steady_clock::now() + std::chrono::seconds(*exitAfterSeconds))
        : std::nullopt;
    const timespec slice{0, 200'000'000};
    while (!serverEnded.load()) {
        if (sigtimedwait(&signals, nullptr, &slice) >= 0)
            break;
        if (deadline && std::chrono::steady_clock::now() >= *deadline)
            break;
    }
    // A stop that comes before the server has started serving is lost, so
    // repeat it until serving has ended.
    while (!serverEnded.load()) {
        standin.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Serves until a signal, the deadline or a shutdown request.
template <typename Server>
bool serveUntilStopped(Server& server, int port, std::optional<int> exitAfterSeconds)
{
    std::atomic<bool> serverEnded{false};
    std::thread stopper(stopOnSignalOrDeadline<Server>, std::ref(server), exitAfterSeconds, std::cref(serverEnded));
    std::cout << "listening on 127.0.0.1:" << port << std::endl;
    const bool served = server.serve();
    serverEnded.store(true);
    stopper.join();
    return served;
}

int runStalling(Stall stall, const Options& options)
{
    StallingServer server(stall);
    const int port = server.bind(options.port);
    if (port < 0) {
        std::cerr << "licence-standin: cannot bind 127.0.0.1:" << options.port << '\n';
        return 1;
    }
    serveUntilStopped(server, port, options.exitAfterSeconds);
    std::cout << "requests=" << server.requests() << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        Options options = parseOptions(argc, argv);
        if (!options.certificateFolder.empty())
            tokoroya::standin::makeTestCertificates(options.certificateFolder);

        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        if (options.stall)
            return runStalling(*options.stall, options);

        LicenceStandin standin(std::move(options.fixtures), options.logFile);
        const int port = standin.bind(options.port);
        if (port < 0) {
            std::cerr << "licence-standin: cannot bind 127.0.0.1:" << options.port << '\n';
            return 1;
        }
        if (options.tlsPort) {
            const int tlsPort = standin.bindTls(*options.tlsPort, options.tls);
            if (tlsPort < 0) {
                std::cerr << "licence-standin: cannot serve TLS on 127.0.0.1:" << *options.tlsPort << '\n';
                return 1;
            }
            std::cout << "TLS on 127.0.0.1:" << tlsPort << std::endl;
        }
        const bool served = serveUntilStopped(standin, port, options.exitAfterSeconds);
        std::cout << formatStats(standin.stats()) << std::endl;
        return served ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "licence-standin: " << error.what() << '\n';
        return 2;
    }
}
