/*
 * Checks the headless Application, which keeps a queue of actions that each processMessages call
 * (a pump) runs when they fall due. Actions are queued with onNextPump or afterPumps, and an
 * exception thrown by one is recorded in shownExceptions. Other tests cover the longest gap
 * between pumps, waits on a WakeSignal, scripted confirmations, program settings, closing forms,
 * run, taskbar progress and the refresh key. Each test builds its own Application, so no state
 * carries from one test to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/WakeSignal.h"
#include "ui/headless/Application.h"
#include "ui/headless/Form.h"

namespace tokoroya::ui::headless {
namespace {

using namespace std::chrono_literals;

TEST(HeadlessApplicationTest, QueuedActionsRunOnTheirPumpInQueueOrder)
{
    Application application;
    std::vector<std::string> ran;
    application.afterPumps(3, [&] { ran.push_back("third"); });
    application.onNextPump([&] { ran.push_back("first"); });
    application.afterPumps(3, [&] { ran.push_back("third again"); });
    application.afterPumps(1, [&] {
        ran.push_back("first again");
        application.onNextPump([&] { ran.push_back("queued by an action"); });
    });

    // The first pump runs only the two actions due on it, in the order they were queued. The
    // action queued from inside "first again" is held for the second pump rather than joining the
    // pump that is running.
    application.processMessages();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first again"}));
    application.processMessages();
    EXPECT_EQ(ran.back(), "queued by an action");
    // The third pump runs both afterPumps(3) actions in the order they were queued, so the list
    // ends with "third" then "third again".
    application.processMessages();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first again", "queued by an action", "third", "third again"}));
    EXPECT_EQ(application.pumpCount(), 3);
    // A fourth pump finds nothing due, so every action ran on exactly one pump and none repeats.
    application.processMessages();
    EXPECT_EQ(ran.size(), 5u) << "every queued action ran once";
}

TEST(HeadlessApplicationTest, AnExceptionInAQueuedActionIsShownAndTheOthersStillRun)
{
    Application application;
    bool laterRan = false;
    // The throw is caught inside the pump. Its what() text is recorded, and the pump goes on to
    // the next queued action instead of letting the exception out of processMessages.
    application.onNextPump([] { throw std::runtime_error("action failed"); });
    application.onNextPump([&] { laterRan = true; });
    EXPECT_NO_THROW(application.processMessages());
    EXPECT_TRUE(laterRan);
    EXPECT_EQ(application.shownExceptions(), (std::vector<std::string>{"action failed"}));
}

TEST(HeadlessApplicationTest, RecordsTheLongestGapBetweenTwoPumps)
{
    Application application;
    // The first pump only sets the reference time. The 30 ms sleep makes the gap to the second
    // pump at least 30 ms, and the short gap to the third pump does not lower the maximum.
    application.processMessages();
    std::this_thread::sleep_for(30ms);
    application.processMessages();
    application.processMessages();
    EXPECT_GE(application.longestPumpGap(), 30ms);

    application.resetPumpStatistics();
    EXPECT_EQ(application.longestPumpGap(), std::chrono::steady_clock::duration::zero());
    // After a reset the next pump again only sets the reference time, so this 20 ms sleep does not
    // count as a gap.
    std::this_thread::sleep_for(20ms);
    application.processMessages();
    EXPECT_EQ(application.longestPumpGap(), std::chrono::steady_clock::duration::zero())
        << "the time before the first pump after a reset is no gap between pumps";
}

TEST(HeadlessApplicationTest, AWaitEndsAtOnceWhenAnActionIsDueOnTheNextPump)
{
    Application application;
    platform::WakeSignal signal;
    application.onNextPump([] {});
    const auto start = std::chrono::steady_clock::now();
    // Because an action is due on the next pump, the wait returns without waiting out its 60 s
    // limit. The 30 s bound only separates an early return from a full wait.
    application.waitForSignalOrMessage(signal, 60s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(HeadlessApplicationTest, AWaitEndsWhenAnotherThreadSignals)
{
    Application application;
    platform::WakeSignal signal;
    // An action due only two pumps ahead does not end the wait, so the worker's notify after about
    // 20 ms is what ends it.
    application.afterPumps(2, [] {}); // not due on the next pump
    std::thread worker([&] {
        std::this_thread::sleep_for(20ms);
        signal.notify();
    });
    const auto start = std::chrono::steady_clock::now();
    application.waitForSignalOrMessage(signal, 60s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    // The thread is joined before it is destroyed; destroying a joinable std::thread calls
    // std::terminate.
    worker.join();
}

TEST(HeadlessApplicationTest, ConfirmationGivesTheScriptedAnswerAndRecordsTheQuestion)
{
    Application application;
    // Before any setConfirmAnswer the scripted answer is false. Each call is recorded in call
    // order with its point, text and caption, whatever answer it gives.
    EXPECT_FALSE(application.confirm({10, 20}, L"question?", L"caption"));
    application.setConfirmAnswer(true);
    EXPECT_TRUE(application.confirm({30, 40}, L"again?", L""));
    ASSERT_EQ(application.confirmations().size(), 2u);
    EXPECT_EQ(application.confirmations()[0].where.x, 10);
    EXPECT_EQ(application.confirmations()[0].where.y, 20);
    EXPECT_EQ(application.confirmations()[0].text, L"question?");
    EXPECT_EQ(application.confirmations()[0].caption, L"caption");
    EXPECT_EQ(application.confirmations()[1].where.x, 30);
}

TEST(HeadlessApplicationTest, SettingsForTheProgramUnderTest)
{
    Application application;
    EXPECT_FALSE(application.programPath().empty());
    application.setProgramPath(L"/folder/tokoroya");
    EXPECT_EQ(application.programPath(), L"/folder/tokoroya");
    EXPECT_FALSE(application.shiftKeyDown());
    application.setShiftKeyDown(true);
    EXPECT_TRUE(application.shiftKeyDown());
}

TEST(HeadlessApplicationTest, CloseAsksTheFormWhichMayRefuse)
{
    Application application;
    // createForm returns the owning pointer, and the application reports the form as mainForm
    // until that pointer is reset.
    auto window = application.createForm(L"caption", {785, 454});
    Form& form = asHeadless(*window);
    EXPECT_EQ(application.mainForm(), &form);
    EXPECT_EQ(form.clientSize().width, 785);
    EXPECT_EQ(window->caption(), L"caption");

    bool allow = false;
    int closes = 0;
    window->onCloseQuery = [&] { return allow; };
    window->onClose = [&] { ++closes; };
    // onCloseQuery returning false keeps the form open and skips onClose. Once it allows the
    // close, a second close on the already closed form does not run onClose again, so closes stays
    // 1.
    window->close();
    EXPECT_FALSE(form.closed());
    EXPECT_EQ(closes, 0);
    allow = true;
    window->close();
    window->close();
    EXPECT_TRUE(form.closed());
    EXPECT_EQ(closes, 1);

    window.reset();
    EXPECT_EQ(application.mainForm(), nullptr);
}

TEST(HeadlessApplicationTest, RunPumpsTheQueuedActionsThenTheUserClosesTheWindow)
{
    Application application;
    auto window = application.createForm(L"", {785, 454});
    std::vector<wchar_t> keys;
    bool closedAfterKeys = false;
    window->onKeyPress = [&](wchar_t key) { keys.push_back(key); };
    window->onClose = [&] { closedAfterKeys = keys.size() == 2; };
    // The 'a' is pressed on the second pump and character 27 on the fifth. onClose checks that
    // both keys arrived before the window closed.
    application.afterPumps(2, [&] { asHeadless(*window).pressKey(L'a'); });
    application.afterPumps(5, [&] { asHeadless(*window).pressKey(27); });

    // run pumps until the queued actions are used up and the window is closed. Here that ends
    // after five pumps.
    application.run();
    EXPECT_EQ(keys, (std::vector<wchar_t>{L'a', 27}));
    EXPECT_TRUE(closedAfterKeys);
    EXPECT_TRUE(asHeadless(*window).closed());
    EXPECT_EQ(application.pumpCount(), 5);
}

TEST(HeadlessApplicationTest, RunReturnsWhenTheWindowRefusesToCloseAndNothingIsLeft)
{
    Application application;
    auto window = application.createForm(L"", {785, 454});
    // With nothing queued, run still returns even though the window refuses to close, and the form
    // stays open.
    window->onCloseQuery = [] { return false; };
    application.run();
    EXPECT_FALSE(asHeadless(*window).closed());
}

TEST(HeadlessApplicationTest, RecordsTheLastTaskbarProgress)
{
    using State = Application::Progress::State;
    Application application;
    EXPECT_EQ(application.progress(), (Application::Progress{State::None, 0, 0}));
    // setProgress sets state Normal with the position and maximum. setProgressError changes only
    // the state. A later setProgress returns to Normal, and clearProgress resets the state to None
    // and both numbers to zero.
    application.setProgress(3, 41);
    EXPECT_EQ(application.progress(), (Application::Progress{State::Normal, 3, 41}));
    application.setProgressError();
    EXPECT_EQ(application.progress(), (Application::Progress{State::Error, 3, 41}));
    application.setProgress(4, 41);
    EXPECT_EQ(application.progress(), (Application::Progress{State::Normal, 4, 41}));
    application.clearProgress();
    EXPECT_EQ(application.progress(), (Application::Progress{State::None, 0, 0}));
}

TEST(HeadlessApplicationTest, RefreshKeyReachesTheFormsHandler)
{
    Application application;
    auto form = application.createForm(L"Tokoroya", Size{785, 454});
    int refreshes = 0;
    form->onRefreshKey = [&] { ++refreshes; };
    // dynamic_cast on a reference throws std::bad_cast if the form is not the headless Form.
    // pressRefreshKey runs onRefreshKey once.
    dynamic_cast<Form&>(*form).pressRefreshKey();
    EXPECT_EQ(refreshes, 1);
}

} // namespace
} // namespace tokoroya::ui::headless
