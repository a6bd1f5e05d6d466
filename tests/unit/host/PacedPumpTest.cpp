// The pump inside a loop over contacts, on a clock the test moves: when a
// step lets the window handle its messages, and the pump at the loop's end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/PacedPump.h"
#include "support/NoWindow.h"

namespace tokoroya::host {
namespace {

using std::chrono::milliseconds;

class CountingWindow final : public test::NoWindow {
public:
    void processMessages() override
    {
        ++pumps;
        if (pumps == closeAtPump)
            closing = true;
    }
    bool closeRequested() const override { return closing; }

    int pumps = 0;
    int closeAtPump = 0;
    bool closing = false;
};

struct Case {
    const char* what;
    std::vector<int> stepsAfterMs;  // each step comes this long after the one before
    std::vector<bool> pumped;       // whether each step pumped
    bool pumpAtTheEnd;
};

// The interval is 5 ms.
const Case kCases[] = {
    {"the first step pumps at once", {0}, {true}, true},
    {"steps within the interval do not pump; the end does", {0, 1, 1, 1}, {true, false, false, false}, true},
    {"a step once the interval has passed pumps",
     {0, 2, 3, 4, 1, 5},
     {true, false, true, false, true, true},
     true},
    {"time before the first step does not matter", {100, 1}, {true, false}, true},
    {"no step, no pump", {}, {}, false},
};

TEST(PacedPump, PumpsAtTheFirstStepThenWhenTheIntervalHasPassedAndAtTheEnd)
{
    static_assert(kLoopPumpInterval == milliseconds(5));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CountingWindow window;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        PacedPump pump(window, [&] { return now; });
        std::vector<bool> pumped;
        for (const int afterMs : c.stepsAfterMs) {
            now += milliseconds(afterMs);
            const int before = window.pumps;
            EXPECT_TRUE(pump.step());
            pumped.push_back(window.pumps > before);
        }
        EXPECT_EQ(pumped, c.pumped);
        const int before = window.pumps;
        pump.finish();
        EXPECT_EQ(window.pumps > before, c.pumpAtTheEnd);
    }
}

// What the window does in a pump (a repaint, a handler the user started)
// does not count toward the next turn.
TEST(PacedPump, CountsTheIntervalFromTheEndOfThePump)
{
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    class SlowWindow final : public test::NoWindow {
    public:
        explicit SlowWindow(std::chrono::steady_clock::time_point& now) : now_(now) {}
        void processMessages() override
        {
            ++pumps;
            now_ += milliseconds(10);
        }
        int pumps = 0;

    private:
        std::chrono::steady_clock::time_point& now_;
    } window(now);
    PacedPump pump(window, [&] { return now; });
    EXPECT_TRUE(pump.step());
    now += milliseconds(4);
    EXPECT_TRUE(pump.step());
    EXPECT_EQ(window.pumps, 1) << "4 ms after the pump ended, 14 ms after it began";
    now += milliseconds(1);
    EXPECT_TRUE(pump.step());
    EXPECT_EQ(window.pumps, 2);
}

TEST(PacedPump, AStepTellsOfACloseAskedForInItsPump)
{
    CountingWindow window;
    window.closeAtPump = 2;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    PacedPump pump(window, [&] { return now; });
    EXPECT_TRUE(pump.step());
    now += milliseconds(1);
    EXPECT_TRUE(pump.step()) << "no pump, nothing new";
    now += milliseconds(5);
    EXPECT_FALSE(pump.step());
    EXPECT_EQ(window.pumps, 2);
}

} // namespace
} // namespace tokoroya::host
