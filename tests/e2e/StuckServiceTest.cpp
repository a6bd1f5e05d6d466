// A licence service that never finishes its answer, in every way it can
// stall: ESC and a close request each end the fetch in flight at once, in
// the real window. Each case prints the time from the key or the close
// request to its effect.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <tuple>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "rows/Columns.h"
#include "support/TestSupport.h"

using namespace tokoroya::e2e;
using namespace std::chrono_literals;

namespace {

using tokoroya::rows::colLicenceAddress;
// The run stopped by ESC before its first row was read.
const std::wstring kStoppedAtTheStart = L"    検索を中止： 0 行目まで 【";

// Far below the client's own limits (30 s for each wait for more of an
// answer, 60 s for a whole fetch): a fetch that ended within this was ended
// by the user, not by a time-out.
constexpr auto kEffectLimit = 10s;

enum class Action { Escape, Close, EscapeThenClose };

const char* actionName(Action action)
{
    switch (action) {
    case Action::Escape: return "ESC";
    case Action::Close: return "close";
    case Action::EscapeThenClose: return "ESC, then close while the stopped fetch winds down";
    }
    return "?";
}

const char* shortName(Action action)
{
    switch (action) {
    case Action::Escape: return "Escape";
    case Action::Close: return "Close";
    case Action::EscapeThenClose: return "EscapeThenClose";
    }
    return "?";
}

long long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

class StuckServiceTest : public ::testing::TestWithParam<std::tuple<const char*, Action>> {
protected:
    void report(const std::string& what, long long milliseconds)
    {
        std::cout << "[ figure   ] stall " << std::get<0>(GetParam()) << ", " << actionName(std::get<1>(GetParam()))
                  << ": " << milliseconds << " ms " << what << std::endl;
        RecordProperty("milliseconds", std::to_string(milliseconds));
    }

    HamlogFolder folder;
};

} // namespace

TEST_P(StuckServiceTest, EndsTheFetchInFlightAtOnce)
{
    const auto [stall, action] = GetParam();
    const std::vector<std::string> calls{"JA1AAA", "JH1BBB", "JR7CCC"};
    folder.prepare(todaysLog(calls));
    const std::string logBefore = folder.dumpLog();
    const auto standin = LicenceStandin::stalling(stall);
    ProgramUnderTest program(folder);
    ASSERT_EQ(program.rowCount(), 3);

    postClick(program.control(L"Button1"));
    ASSERT_TRUE(program.waitUntil([&] { return standin->callsignCount() >= 1; }));
    // Long enough for the stall to set in: the client is inside its wait
    // for the answer, or reading its first bytes.
    Sleep(2500);
    ASSERT_NE(program.status().find(L"ログ更新対象"), std::wstring::npos) << "the run ended by itself";

    const auto start = std::chrono::steady_clock::now();
    if (action == Action::Escape || action == Action::EscapeThenClose)
        program.pressEscape(program.control(L"ListView1"));
    if (action == Action::Escape) {
        ASSERT_TRUE(program.waitUntil([&] { return program.status().find(kStoppedAtTheStart) != std::wstring::npos; },
                                      kEffectLimit))
            << "status: " << testing::PrintToString(program.status());
        report("from ESC to the run's final status line", millisecondsSince(start));
        // The row in flight was not read: it and all after it lose their
        // marks, and nothing was written anywhere.
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(program.cell(row, colLicenceAddress), L"") << row;
            EXPECT_FALSE(program.checked(row)) << row;
        }
        EXPECT_TRUE(program.enabled(L"Panel1"));
        EXPECT_EQ(standin->callsignCount(), 1) << "a row after the stopped one was asked for";
        EXPECT_EQ(program.close(), 0u);
    } else {
        program.postClose();
        ASSERT_TRUE(program.waitUntil([&] { return !program.windowOpen(); }, kEffectLimit))
            << "the window is still open";
        report("from the close request to the window's end", millisecondsSince(start));
        // Every thread the program started is joined before it returns.
        EXPECT_EQ(program.close(), 0u);
        report("from the close request to the program's end", millisecondsSince(start));
        EXPECT_EQ(standin->callsignCount(), 1) << "a row after the stopped one was asked for";
    }
    EXPECT_EQ(folder.dumpLog(), logBefore);
}

INSTANTIATE_TEST_SUITE_P(Stalls, StuckServiceTest,
                         ::testing::Combine(::testing::Values("silent", "headers", "trickle", "short-body"),
                                            ::testing::Values(Action::Escape, Action::Close,
                                                              Action::EscapeThenClose)),
                         [](const auto& testCase) {
                             std::string name = std::string(std::get<0>(testCase.param)) + "_"
                                                + shortName(std::get<1>(testCase.param));
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
