// licence-standin: a stand-in for the licence search service, for tests and
// the demo.
//
//   licence-standin [--port N] [--fixtures FILE]... [--log FILE] [--exit-after SECONDS]
//
// Listens on 127.0.0.1 (port 0, the default, picks a free port), prints
// "listening on 127.0.0.1:PORT" once it accepts connections, and serves
// until SIGTERM or SIGINT, or until --exit-after seconds have passed, so a
// forgotten stand-in never lingers. On exit it prints
// "max_concurrent=N requests=M". The fixture format is described in
// FixtureTable.h; --fixtures may be given more than once.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "licence/LicenceStandin.h"

namespace {

using tokoroya::standin::FixtureTable;
using tokoroya::standin::LicenceStandin;

struct Options {
    int port = 0;
    FixtureTable fixtures;
    std::filesystem::path logFile;
    std::optional<int> exitAfterSeconds;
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
        else
            throw std::runtime_error("unknown option " + option);
    }
    return options;
}

// Waits for SIGTERM or SIGINT (blocked in every thread, so they come here)
// or for the deadline, then stops the server.
void stopOnSignalOrDeadline(LicenceStandin& standin, std::optional<int> exitAfterSeconds,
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

} // namespace

int main(int argc, char** argv)
{
    try {
        Options options = parseOptions(argc, argv);

        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        LicenceStandin standin(std::move(options.fixtures), options.logFile);
        const int port = standin.bind(options.port);
        if (port < 0) {
            std::cerr << "licence-standin: cannot bind 127.0.0.1:" << options.port << '\n';
            return 1;
        }
        std::atomic<bool> serverEnded{false};
        std::thread stopper(stopOnSignalOrDeadline, std::ref(standin), options.exitAfterSeconds,
                            std::cref(serverEnded));
        std::cout << "listening on 127.0.0.1:" << port << std::endl;
        const bool served = standin.serve();
        serverEnded.store(true);
        stopper.join();
        std::cout << formatStats(standin.stats()) << std::endl;
        return served ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "licence-standin: " << error.what() << '\n';
        return 2;
    }
}
