// The one wait for work on another thread: when it pumps, how long it
// sleeps at most, how it wakes, and how it stops the work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "host/ServingWait.h"
#include "support/NoWindow.h"

namespace tokoroya::host {
namespace {

using namespace std::chrono_literals;

// A window that notes what the wait asks of it. Each sleep runs the test's
// step first (the work's thread, played in turn), then sleeps on the signal
// for as long as it is allowed to, or, with onlyTheSignalWakes, until the
// signal comes.
class NotingWindow final : public test::NoWindow {
public:
    void processMessages() override { events.push_back("pump"); }
    void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) override
    {
        timeouts.push_back(timeout);
        if (duringSleep)
            duringSleep(static_cast<int>(timeouts.size()));
        const bool woken = signal.waitFor(onlyTheSignalWakes ? std::chrono::milliseconds(60s) : timeout);
        events.push_back(woken ? "woken" : "slept");
    }
    bool closeRequested() const override { return closing; }

    std::function<void(int sleep)> duringSleep;
    bool onlyTheSignalWakes = false;
    bool closing = false;
    std::vector<std::string> events;
    std::vector<std::chrono::milliseconds> timeouts;
};

// Work done at once by whoever plays the work's thread.
struct PlayedWork {
    platform::WakeSignal signal;
    bool done = false;

    void finish()
    {
        done = true;
        signal.notify();
    }
};

TEST(ServingWait, PumpsOnlyWhenItWokeWithoutTheWorkDoneNeverSleepingLongerThanTheInterval)
{
    NotingWindow window;
    PlayedWork work;
    window.duringSleep = [&](int sleep) {
        if (sleep == 3)
            work.finish();
    };
    const WaitEnd end = waitServingWindow(
        window, work.signal, std::stop_source(), [&] { return work.done; }, [] { return false; },
        [&] { window.events.push_back("show"); });

    EXPECT_EQ(end, WaitEnd::Finished);
    EXPECT_EQ(window.events,
              (std::vector<std::string>{"slept", "show", "pump", "slept", "show", "pump", "woken"}));
    EXPECT_EQ(window.timeouts, std::vector<std::chrono::milliseconds>(3, kServeInterval));
}

TEST(ServingWait, WorkDoneBeforeItWaitsNeitherSleepsNorPumps)
{
    NotingWindow window;
    PlayedWork work;
    work.finish();
    bool stopAsked = false;
    const WaitEnd end = waitServingWindow(window, work.signal, std::stop_source(), [&] { return work.done; },
                                          [&] { return stopAsked = true; });
    EXPECT_EQ(end, WaitEnd::Finished);
    EXPECT_TRUE(window.events.empty());
    EXPECT_FALSE(stopAsked) << "finished work is not stopped";
}

// The work ends two sleeps after it heard the stop: the wait asks for the
// stop once, asks no more whether it is wanted, and serves the window until
// the work has ended.
TEST(ServingWait, StopsTheWorkOnceWhenTheOperationWantsItAndWaitsOnUntilItEnds)
{
    NotingWindow window;
    PlayedWork work;
    std::stop_source stop;
    int stopsHeard = 0;
    const std::stop_callback heard(stop.get_token(), [&] { ++stopsHeard; });
    int asked = 0;
    int sleepOfTheStop = 0;
    window.duringSleep = [&](int sleep) {
        if (stop.stop_requested() && sleepOfTheStop == 0)
            sleepOfTheStop = sleep;
        if (sleepOfTheStop != 0 && sleep == sleepOfTheStop + 2)
            work.finish();
    };
    const WaitEnd end = waitServingWindow(window, work.signal, stop, [&] { return work.done; },
                                          [&] { return ++asked == 2; });

    EXPECT_EQ(end, WaitEnd::Stopped);
    EXPECT_EQ(stopsHeard, 1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(sleepOfTheStop, 2) << "the stop is asked for before the first sleep after it was wanted";
    EXPECT_EQ(window.timeouts.size(), 4u);
    EXPECT_EQ(window.events.back(), "woken");
}

// The work on a thread of its own notifies the signal it was given: the
// wait wakes at it, not only when its interval has passed.
TEST(ServingWait, WakesAtTheSignalOfTheWorksThread)
{
    NotingWindow window;
    window.onlyTheSignalWakes = true;
    platform::WakeSignal signal;
    std::atomic<bool> done{false};
    std::jthread worker([&] {
        std::this_thread::sleep_for(20ms);
        done = true;
        signal.notify();
    });
    const WaitEnd end = waitServingWindow(window, signal, std::stop_source(), [&] { return done.load(); },
                                          [] { return false; });
    EXPECT_EQ(end, WaitEnd::Finished);
    ASSERT_FALSE(window.events.empty());
    EXPECT_EQ(window.events.back(), "woken");
}

// A close on the window stops the work through its token: the work's thread
// hears it and ends, and the wait returns once it has.
TEST(ServingWait, ACloseStopsTheWorksThreadThroughItsToken)
{
    NotingWindow window;
    platform::WakeSignal signal;
    std::atomic<bool> done{false};
    std::atomic<bool> heardTheStop{false};
    std::jthread worker([&](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        heardTheStop = stopped.wait_for(lock, stop, 60s, [] { return false; }) || stop.stop_requested();
        done = true;
        signal.notify();
    });
    window.duringSleep = [&](int sleep) {
        if (sleep == 2)
            window.closing = true;
    };
    const WaitEnd end = waitServingWindow(window, signal, worker.get_stop_source(), [&] { return done.load(); },
                                          [&] { return window.closeRequested(); });
    EXPECT_EQ(end, WaitEnd::Stopped);
    EXPECT_TRUE(heardTheStop);
}

} // namespace
} // namespace tokoroya::host
