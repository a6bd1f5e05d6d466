// The progress texts of a listing in the window, on a clock the test holds:
// how few of them the status line paints, and that its last progress text
// and final line are exactly those of a window that paints every text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/FormProbe.h"
#include "support/HeadlessWindow.h"

namespace tokoroya::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr std::chrono::year_month_day kDay = std::chrono::year{2024} / 5 / 1;

bool isProgress(const std::wstring& status) { return status.find(L"ログ検索中…") != std::wstring::npos; }

class ListingProgress : public testing::Test {
protected:
    // A day of `count` plain contacts, a minute apart: all listed checked.
    void openWithContacts(int count)
    {
        std::vector<hamlog::LogContact> contacts;
        for (int n = 0; n < count; ++n) {
            char call[16];
            char time[16];
            std::snprintf(call, sizeof call, "JA1A%c%c", 'A' + n / 26, 'A' + n % 26);
            std::snprintf(time, sizeof time, "%02d:%02dJ", 9 + n / 60, n % 60);
            contacts.push_back(test::plainContact(call, "24/05/01", time));
        }
        window.writeLog(contacts);
        window.writeMasterFromFixture("master-small.csv");
        window.installLibrary();
        window.open();
    }

    // Every text the status line painted while the day was listed.
    std::vector<std::wstring> listTheDay(StatusPace::Clock clock)
    {
        test::FormProbe::setStatusClock(window.form(), std::move(clock));
        window.statusBar().clearHistory();
        window.listDay(kDay);
        return window.statusBar().history();
    }

    test::HeadlessWindow window;
};

std::wstring progressLine(int n)
{
    const std::wstring count = std::to_wstring(n);
    return L" ログ検索中… " + count + L"／" + count + L"／" + count;
}

TEST_F(ListingProgress, WithEveryTextsTurnComeTheWindowPaintsOnePerContactAfterTheFirst)
{
    openWithContacts(30);
    const auto painted = listTheDay([now = steady_clock::time_point{}]() mutable { return now += milliseconds(50); });
    std::vector<std::wstring> expected;
    for (int n = 1; n < 30; ++n)
        expected.push_back(progressLine(n));
    expected.push_back(test::countsLine(30, 30, 30));
    EXPECT_EQ(painted, expected);
}

TEST_F(ListingProgress, WithTheClockStandingStillOnlyTheFirstAndTheLastProgressTextArePainted)
{
    openWithContacts(30);
    const auto painted = listTheDay([] { return steady_clock::time_point{}; });
    EXPECT_EQ(painted, (std::vector<std::wstring>{progressLine(1), progressLine(29), test::countsLine(30, 30, 30)}));
}

// Contacts read every 10 ms (the clock moves with the rows added): every
// fourth progress text has its turn (one every 40 ms), and the last is
// painted before the final line.
TEST_F(ListingProgress, ContactsReadEveryTenMillisecondsPaintEveryFourthProgressTextAndTheLastOne)
{
    openWithContacts(121);
    const rows::ContactRows& rows = test::FormProbe::rows(window.form());
    const auto painted = listTheDay(
        [&rows] { return steady_clock::time_point{} + rows.size() * milliseconds(10); });
    ASSERT_GE(painted.size(), 2U);
    EXPECT_EQ(painted.back(), test::countsLine(121, 121, 121));
    EXPECT_EQ(painted[painted.size() - 2], progressLine(120));
    int progressTexts = 0;
    for (const std::wstring& status : painted)
        progressTexts += isProgress(status) ? 1 : 0;
    EXPECT_EQ(progressTexts + 1, static_cast<int>(painted.size())) << "nothing but progress before the final line";
    EXPECT_GE(progressTexts, 120 / 4 - 1);
    EXPECT_LE(progressTexts, 120 / 4 + 2);
}

} // namespace
} // namespace tokoroya::shell
