#pragma once
// The shared headless window for the listing tests. The log library opens
// the log together with the master, so every log these tests write comes
// with a master of one place; the listing reads nothing of it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/HeadlessWindow.h"

namespace tokoroya::listing::test {

class ListingWindow : public tokoroya::test::HeadlessWindow {
public:
    // HAMLOG.hdb from tests/fixtures/`relativePath`, e.g. "listing/day.csv".
    void writeLogFromFixture(const std::string& relativePath);
    void writeLog(const std::vector<hamlog::LogContact>& contacts);
    // The window on the log of `relativePath` with the tracing library, its
    // trace cleared after the first listing: what the library is asked
    // from then on.
    void openTraced(const std::string& relativePath);

    // Runs `action` at every pump of the window's message loop until the
    // returned guard goes.
    [[nodiscard]] std::shared_ptr<void> atEveryPump(std::function<void()> action);
};

using tokoroya::test::countsLine;
using tokoroya::test::plainContact;

} // namespace tokoroya::listing::test
