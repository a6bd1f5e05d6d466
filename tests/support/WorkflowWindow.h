#pragma once
// The shared headless window for the tests of the lookup run, the code
// resolution and the write-back. The list is filled by the real listing;
// what a lookup run would have found can then be put into the rows by the
// test.
#include <cstdint>
#include <string>
#include <vector>

#include "support/HeadlessWindow.h"

namespace tokoroya::test {

class WorkflowWindow : public HeadlessWindow {
public:
    // What a lookup run leaves for the code resolution: the addresses (and
    // markers) in colLicenceAddress.
    void setAddresses(const std::vector<std::wstring>& addresses);
    // The code resolution as the lookup run's second half, inside the
    // lookup operation, with Button1 and Button2 disabled as the run leaves
    // them.
    void resolve(std::int32_t noLicenceCount = 0, std::int32_t busyCount = 0);

    // The status text at each of the next `pumps` pumps.
    void recordStatusAtPumps(int pumps);
    const std::vector<std::wstring>& statusAtPumps() const { return statusAtPumps_; }

private:
    std::vector<std::wstring> statusAtPumps_;
};

// Entries of `trace` that begin with `call`.
int countCalls(const std::vector<std::string>& trace, const std::string& call);

} // namespace tokoroya::test

