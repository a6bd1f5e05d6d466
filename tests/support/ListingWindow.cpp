/*
 * Writes every log for the listing tests together with a master of one place, because the log
 * library opens the two together. openTraced chains the steps of a traced window in a fixed order:
 * write the log, install the tracing library, open, then clear the trace. atEveryPump reschedules
 * an action at each message-loop pump until its guard is released.
 */
#include "support/ListingWindow.h"

#include <utility>

#include "text/Codec.h"

namespace tokoroya::listing::test {
namespace {

std::vector<hamlog::MasterPlace> masterOfOnePlace()
{
    hamlog::MasterPlace place;
    place.code = "100101";
    place.qth = text::utf8ToSjis("東京都千代田区");
    return {place};
}

} // namespace

void ListingWindow::writeLogFromFixture(const std::string& relativePath)
{
    HeadlessWindow::writeLogFromFixture(relativePath);
    writeMaster(masterOfOnePlace());
}

void ListingWindow::writeLog(const std::vector<hamlog::LogContact>& contacts)
{
    HeadlessWindow::writeLog(contacts);
    writeMaster(masterOfOnePlace());
}

void ListingWindow::openTraced(const std::string& relativePath)
{
    writeLogFromFixture(relativePath);
    installTracingLibrary();
    open();
    // Cleared after open(), so the trace holds only the calls made after FormCreate's first
    // listing.
    clearTrace();
}

std::shared_ptr<void> ListingWindow::atEveryPump(std::function<void()> action)
{
    auto atPump = std::make_shared<std::function<void()>>();
    // The queued callbacks hold only this weak pointer, so once the caller drops the guard, lock
    // fails and the chain stops.
    const std::weak_ptr<std::function<void()>> guarded = atPump;
    const auto queueNext = [this, guarded] {
        application().onNextPump([guarded] {
            if (const auto again = guarded.lock())
                (*again)();
        });
    };
    *atPump = [action = std::move(action), queueNext] {
        // The action runs before the next pump is queued, so each pump runs it exactly once.
        action();
        queueNext();
    };
    queueNext();
    return atPump;
}

} // namespace tokoroya::listing::test
