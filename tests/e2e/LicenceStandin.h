#pragma once
// The licence search stand-in (a Linux program, started from here through
// Wine) on the port the program under test asks.
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tokoroya::e2e {

// The TLS listener of a stand-in: on `port`, with a certificate and key
// (Windows paths of PEM files).
struct TlsListener {
    std::vector<std::string> fixtureFiles;
    int port = 0;
    std::wstring certificate;
    std::wstring key;
    std::string maxVersion = "1.3";
};

class LicenceStandin {
public:
    // Starts the stand-in with these fixture files (Unix paths, or paths
    // relative to the project's tests/e2e folder) and waits until it answers.
    explicit LicenceStandin(const std::vector<std::string>& fixtureFiles);
    // One that writes a line for every search into `requestLog` (a Windows
    // path in a folder that exists).
    static std::unique_ptr<LicenceStandin> logging(const std::vector<std::string>& fixtureFiles,
                                                   const std::filesystem::path& requestLog);
    // One that answers every search in one stalling way (silent, headers,
    // trickle, short-body).
    static std::unique_ptr<LicenceStandin> stalling(const std::string& mode);
    // One that also serves TLS.
    static std::unique_ptr<LicenceStandin> withTls(const TlsListener& tls);
    // One that first writes the test certificates into `folder` (see
    // standin/licence/TestCertificates.h); they are there once it answers.
    static std::unique_ptr<LicenceStandin> makingCertificates(const std::filesystem::path& folder);
    // Shuts it down and waits until its port is free again.
    ~LicenceStandin();
    LicenceStandin(const LicenceStandin&) = delete;
    LicenceStandin& operator=(const LicenceStandin&) = delete;

    // The largest number of requests it ever had open at once, and how many
    // it served.
    int maxConcurrentRequests() const;
    int requestCount() const;
    // A stalling stand-in's count of different callsigns asked for.
    int callsignCount() const;
    // A logging stand-in's callsigns searched for so far, in order.
    std::vector<std::string> requestedCallsigns() const;

private:
    enum class Started { WithArguments };
    LicenceStandin(Started, const std::wstring& arguments);
    void start(const std::wstring& arguments);
    std::string stats() const;

    std::filesystem::path requestLog_;
};

// A Windows path as a Linux program started from here sees it.
std::wstring unixPath(const std::filesystem::path& windowsPath);



// The base address the program under test was built to ask.
std::wstring licenceBaseUrl();

} // namespace tokoroya::e2e
