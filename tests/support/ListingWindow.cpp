#include "support/ListingWindow.h"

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

} // namespace tokoroya::listing::test
