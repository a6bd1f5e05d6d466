// When the status line paints a progress text and when it keeps it back,
// on a clock the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/StatusPace.h"

namespace tokoroya::shell {
namespace {

using std::chrono::milliseconds;

// Each value picks the StatusPace member the test loop calls for a step: showProgress, show,
// paintIfDue or paintPending.
enum class Call { Progress, Show, PaintIfDue, PaintPending };

struct Step {
    // Time adds up across steps, so each step's time is the sum of all afterMs values so far.
    int afterMs;  // the clock moves on by this much first
    Call call;
    // Only Progress and Show pass the text; the two paint calls ignore it.
    const wchar_t* text = L"";
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    // Traced for the third case: "a" at 0 ms paints at once, "b" at 10 ms is kept, the pump at 30
    // ms is early, the one at 40 ms paints "b", and the one at 45 ms finds nothing kept.
    std::vector<std::wstring> painted;
};

// The interval is 40 ms.
const Case kCases[] = {
    {"the first progress text is painted at once", {{0, Call::Progress, L"a"}}, {L"a"}},
    {"texts within the interval wait; a final line paints the last of them first",
     {{0, Call::Progress, L"a"}, {10, Call::Progress, L"b"}, {10, Call::Progress, L"c"}, {0, Call::Show, L"S"}},
     {L"a", L"c", L"S"}},
    {"a kept text is painted by the first pump after its turn",
     {{0, Call::Progress, L"a"}, {10, Call::Progress, L"b"}, {20, Call::PaintIfDue}, {10, Call::PaintIfDue},
      {5, Call::PaintIfDue}},
     {L"a", L"b"}},
    {"a progress text after its turn is painted at once",
     {{0, Call::Progress, L"a"}, {40, Call::Progress, L"b"}},
     {L"a", L"b"}},
    {"a final line is painted at once, also right after a progress text",
     {{0, Call::Progress, L"a"}, {1, Call::Show, L"S"}, {1, Call::Show, L"T"}},
     {L"a", L"S", L"T"}},
    {"the first progress text after another status line is painted at once, the next waits its turn",
     {{0, Call::Show, L"S"}, {10, Call::Progress, L"a"}, {10, Call::Progress, L"b"}, {10, Call::PaintIfDue},
      {20, Call::PaintIfDue}},
     {L"S", L"a", L"b"}},
    {"a final line and the progress after it do not shorten the next progress text's wait",
     {{0, Call::Progress, L"a"}, {1, Call::Show, L"S"}, {1, Call::Progress, L"b"}, {1, Call::Progress, L"c"},
      {38, Call::PaintIfDue}, {1, Call::PaintIfDue}},
     {L"a", L"S", L"b", L"c"}},
    {"a kept text is painted on demand, once; with none kept nothing is",
     {{0, Call::Progress, L"a"}, {1, Call::Progress, L"b"}, {0, Call::PaintPending}, {0, Call::PaintPending},
      {100, Call::PaintIfDue}},
     {L"a", L"b"}},
};

// The test sets now by hand; it starts one hour past the steady_clock epoch.
class FakeClock {
public:
    std::chrono::steady_clock::time_point operator()() const { return now; }
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

TEST(StatusPace, PaintsProgressAtMostEveryFortyMillisecondsAndEveryFinalLineAfterTheLastProgress)
{
    // A fresh clock, record and StatusPace for each case, so no time or kept text carries over.
    for (const Case& each : kCases) {
        SCOPED_TRACE(each.name);
        FakeClock clock;
        std::vector<std::wstring> painted;
        // Both lambdas capture by reference: painted records every text in order, and the clock
        // lambda reads the FakeClock, so moving clock.now moves the pace's time.
        StatusPace pace([&](const std::wstring& text) { painted.push_back(text); }, [&] { return clock(); });
        for (const Step& step : each.steps) {
            // The clock moves before the call, so a call sees the time after its own afterMs.
            clock.now += milliseconds(step.afterMs);
            switch (step.call) {
            case Call::Progress: pace.showProgress(step.text); break;
            case Call::Show: pace.show(step.text); break;
            case Call::PaintIfDue: pace.paintIfDue(); break;
            case Call::PaintPending: pace.paintPending(); break;
            }
        }
        EXPECT_EQ(painted, each.painted);
    }
}

// A listing's pace: a progress text every millisecond, a pump after each.
TEST(StatusPace, TwoThousandTextsInTwoSecondsPaintAboutFiftyAndEndWithTheLastOneAndTheFinalLine)
{
    FakeClock clock;
    std::vector<std::wstring> painted;
    StatusPace pace([&](const std::wstring& text) { painted.push_back(text); }, [&] { return clock(); });
    // 2000 steps of 1 ms each make 2000 ms in all, with a pump after every text.
    for (int contact = 1; contact <= 2000; ++contact) {
        clock.now += milliseconds(1);
        pace.showProgress(std::to_wstring(contact));
        pace.paintIfDue();
    }
    pace.show(L"final");
    ASSERT_GE(painted.size(), 2U);
    // At most one progress paint per 40 ms over 2000 ms is 50, plus one for the first text painted
    // at once and one for the final line: 52.
    EXPECT_LE(painted.size(), 2000U / 40 + 2);
    // 2000 / 41 is 48 in integer division, which allows each paint to come up to a millisecond
    // late.
    EXPECT_GE(painted.size(), 2000U / 41);
    // show paints the kept "2000" before the final line, as in the second case of kCases.
    EXPECT_EQ(painted[painted.size() - 2], L"2000");
    EXPECT_EQ(painted.back(), L"final");
}

} // namespace
} // namespace tokoroya::shell
