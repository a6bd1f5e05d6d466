#pragma once
// The licence search stand-in (a Linux program, started from here through
// Wine) on the port the program under test asks.
#include <windows.h>

#include <string>
#include <vector>

namespace tokoroya::e2e {

class LicenceStandin {
public:
    // Starts the stand-in with these fixture files (Unix paths, or paths
    // relative to the project's tests/e2e folder) and waits until it answers.
    explicit LicenceStandin(const std::vector<std::string>& fixtureFiles);
    // Shuts it down and waits until its port is free again.
    ~LicenceStandin();
    LicenceStandin(const LicenceStandin&) = delete;
    LicenceStandin& operator=(const LicenceStandin&) = delete;

    // The largest number of requests it ever had open at once, and how many
    // it served.
    int maxConcurrentRequests() const;
    int requestCount() const;

private:
    std::string stats() const;
};

// The base address the program under test was built to ask.
std::wstring licenceBaseUrl();

} // namespace tokoroya::e2e
