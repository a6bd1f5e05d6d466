// The application over Win32: message loops, keys, closing, waits, message
// boxes and exceptions from handlers.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Win32Window.h"
#include "platform/WakeSignal.h"
#include "ui/win32/WindowClasses.h"

namespace tokoroya::ui::win32::test {
namespace {

// --- exceptions -------------------------------------------------------------------

TEST_F(Win32Window, AnExceptionInAHandlerIsShownAndTheLoopGoesOn)
{
    int clicks = 0;
    // Only the first click throws. BM_CLICK is posted, so the handler runs inside pump's dispatch,
    // where the error is recorded and the loop keeps going.
    checkBox1->onClick = [&] {
        if (++clicks == 1)
            throw std::runtime_error("first click failed");
    };
    PostMessageW(control(kCheckBox1), BM_CLICK, 0, 0);
    pump();
    EXPECT_EQ(shownErrors, std::vector<std::string>{"first click failed"});

    PostMessageW(control(kCheckBox1), BM_CLICK, 0, 0);
    pump();
    // The second click runs its handler and adds no second error.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(shownErrors.size(), 1u);
}

TEST_F(Win32Window, AnEscapingObjectThatIsNoExceptionIsShownWithAnEmptyMessage)
{
    picker->onChange = [] { throw 42; };
    // notifyChanged runs onChange directly. The thrown int is no exception class, so its recorded
    // message is empty.
    picker->notifyChanged(std::chrono::year{2021} / 1 / 2);
    EXPECT_EQ(shownErrors, std::vector<std::string>{""});
}

TEST(Win32ApplicationBoxes, TheExceptionBoxShowsTheMessageUnderTheApplicationsTitle)
{
    Win32Application application(GetModuleHandleW(nullptr));
    // The answerer waits for a box with the title "Tokoroya" and presses OK. The box's text is the
    // exception message turned into wide characters.
    const BoxAnswerer answerer(L"Tokoroya", IDOK);
    // "ログ" in Shift-JIS, as every text inside the program.
    application.showException(std::runtime_error("\x83\x8D\x83\x4F"));
    EXPECT_TRUE(answerer.answered());
    EXPECT_EQ(answerer.text(), L"ログ");
}

// --- confirmation box ------------------------------------------------------------------

struct ConfirmCase {
    // button is the button the answerer presses; expected is what confirm must return for it.
    int button;
    bool expected;
};

class ConfirmBox : public Win32Window, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmBox, StandsWhereAskedAndTellsWhichButtonClosedIt)
{
    form->show();
    const BoxAnswerer answerer(L"確認", GetParam().button);
    // confirm returns true for OK and false for Cancel, and the box stands at the screen point
    // given.
    const bool confirmed = application.confirm(Point{123, 77}, L"ログを更新しますか？", L"確認");
    ASSERT_TRUE(answerer.answered());
    EXPECT_EQ(confirmed, GetParam().expected);
    EXPECT_EQ(answerer.place().x, 123);
    EXPECT_EQ(answerer.place().y, 77);
    EXPECT_EQ(answerer.text(), L"ログを更新しますか？");
}

INSTANTIATE_TEST_SUITE_P(Win32, ConfirmBox,
                         ::testing::Values(ConfirmCase{IDOK, true}, ConfirmCase{IDCANCEL, false}));

// --- keys -----------------------------------------------------------------------------------

enum class Target { Form, List, EnabledCheckBox, CheckBoxOnDisabledPanel };

struct KeyCase {
    // what is used as the instantiated test's name suffix.
    const char* what;
    Target target;
    UINT message;
    WPARAM key;
    // Empty means the key must not reach the form's handler at all.
    std::vector<wchar_t> expected;  // what onKeyPress saw
};

class FormKeys : public Win32Window, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FormKeys, ReachTheFormOnlyWhereTheFormOwnsThem)
{
    const KeyCase& c = GetParam();
    std::vector<wchar_t> seen;
    form->onKeyPress = [&](wchar_t key) { seen.push_back(key); };
    HWND target = formWindow();
    switch (c.target) {
    case Target::Form:
        break;
    case Target::List:
        target = control(kListView1);
        break;
    case Target::EnabledCheckBox:
        target = control(kCheckBox1);
        break;
    case Target::CheckBoxOnDisabledPanel:
        // With the panel disabled, the key posted to the check box reaches the form's handler, as
        // the EscInDisabledPanel case expects.
        panel1->setEnabled(false);
        target = control(kCheckBox1);
        break;
    }
    PostMessageW(target, c.message, c.key, 0x00010001);
    // The key message is posted, so it reaches its handlers only when pump dispatches it.
    pump();
    EXPECT_EQ(seen, c.expected);
}

// Escape reaches the form when sent to the form, as WM_SYSKEYDOWN, or to the list, but not to an
// enabled check box. Characters reach it only from the form itself.
INSTANTIATE_TEST_SUITE_P(
    Win32, FormKeys,
    ::testing::Values(KeyCase{"EscInForm", Target::Form, WM_KEYDOWN, VK_ESCAPE, {L'\x1b'}},
                      KeyCase{"EscWithoutFocus", Target::Form, WM_SYSKEYDOWN, VK_ESCAPE, {L'\x1b'}},
                      KeyCase{"EscInList", Target::List, WM_KEYDOWN, VK_ESCAPE, {L'\x1b'}},
                      KeyCase{"EscInControl", Target::EnabledCheckBox, WM_KEYDOWN, VK_ESCAPE, {}},
                      KeyCase{"EscInDisabledPanel", Target::CheckBoxOnDisabledPanel, WM_KEYDOWN, VK_ESCAPE, {L'\x1b'}},
                      KeyCase{"CharacterInForm", Target::Form, WM_CHAR, L'x', {L'x'}},
                      KeyCase{"CharacterInControl", Target::EnabledCheckBox, WM_CHAR, L'x', {}}),
    [](const ::testing::TestParamInfo<KeyCase>& testInfo) { return std::string(testInfo.param.what); });

TEST_F(Win32Window, ShowingTheFormFocusesTheFirstControlInTabOrder)
{
    form->show();
    // The date-time picker comes first in tab order, so it takes the focus when the form is shown.
    EXPECT_EQ(GetFocus(), control(kDateTimePicker1));
}

TEST_F(Win32Window, DisablingThePanelWithTheFocusHandsTheFocusToTheForm)
{
    form->show();
    SetFocus(control(kCheckBox1));
    ASSERT_EQ(GetFocus(), control(kCheckBox1));
    panel1->setEnabled(false);
    // The focus moves to the form's window when the panel holding it is disabled.
    EXPECT_EQ(GetFocus(), formWindow());
}

// --- closing and the message loop -----------------------------------------------------

TEST_F(Win32Window, CloseQueryCanKeepTheWindowOpen)
{
    int closes = 0;
    // A refused close leaves the window alive and does not run onClose.
    form->onCloseQuery = [] { return false; };
    form->onClose = [&] { ++closes; };
    form->close();
    pump();
    EXPECT_TRUE(IsWindow(formWindow()));
    EXPECT_EQ(closes, 0);
}

TEST_F(Win32Window, ClosingTheMainFormEndsTheMessageLoop)
{
    std::vector<std::string> steps;
    form->onCloseQuery = [&] {
        steps.push_back("query");
        return true;
    };
    form->onClose = [&] { steps.push_back(IsWindow(formWindow()) ? "close, window still there" : "close, too late"); };
    form->show();
    form->close();
    // run returns once the main form closes. onClose ran while the window still existed, and
    // afterwards the form holds no window handle.
    application.run();
    EXPECT_EQ(steps, (std::vector<std::string>{"query", "close, window still there"}));
    EXPECT_EQ(formWindow(), nullptr);
}

TEST_F(Win32Window, ClosingAnotherFormLeavesTheLoopRunning)
{
    auto second = application.createForm(L"second", Size{200, 100});
    second->close();
    pump();
    MSG quit{};
    // Closing a form that is not the main form destroys its window but queues no WM_QUIT.
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(FindWindowW(kFormClassName.data(), L"second"), nullptr);
}

TEST_F(Win32Window, ProcessingMessagesLeavesTheQuitMessageToTheMainLoop)
{
    int clicks = 0;
    button1->setEnabled(true);
    button1->onClick = [&] { ++clicks; };
    PostQuitMessage(7);
    PostMessageW(control(kButton1), BM_CLICK, 0, 0);
    pump();
    MSG quit{};
    // pump dispatched the click but left the quit message, with its exit code 7, in the queue for
    // the main loop.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
}

// --- waits --------------------------------------------------------------------------------

TEST_F(Win32Window, WaitReturnsForTheSignalAndConsumesIt)
{
    pump();  // with input waiting, the wait would return for that first
    platform::WakeSignal signal;
    // The join makes sure the notify happens before the wait begins.
    std::thread notifier([&] { signal.notify(); });
    notifier.join();
    application.waitForSignalOrMessage(signal, std::chrono::minutes(2));
    // A zero-length wait finding nothing shows the wait consumed the notify.
    EXPECT_FALSE(signal.waitFor(std::chrono::milliseconds(0)));
}

TEST_F(Win32Window, WaitReturnsForAMessageWithoutTakingIt)
{
    pump();
    platform::WakeSignal signal;
    platform::WakeSignal waitOver;
    std::atomic<bool> rescued{false};
    PostMessageW(formWindow(), WM_NULL, 0, 0);
    // Should the wait not see the message, the rescue ends it instead.
    std::thread rescue([&] {
        // If the wait does not return within 15 s, this thread ends it through the signal and
        // records that it had to. After the wait, waitOver lets this thread finish at once.
        if (!waitOver.waitFor(std::chrono::seconds(15))) {
            rescued = true;
            signal.notify();
        }
    });
    application.waitForSignalOrMessage(signal, std::chrono::minutes(2));
    // This is read before waitOver is notified, so it tells whether the message alone ended the
    // wait.
    const bool wokenByMessage = !rescued;
    waitOver.notify();
    MSG pending{};
    // PM_NOREMOVE peeks without taking the message, which shows the wait left the posted WM_NULL
    // queued.
    EXPECT_TRUE(PeekMessageW(&pending, formWindow(), WM_NULL, WM_NULL, PM_NOREMOVE));
    rescue.join();
    EXPECT_TRUE(wokenByMessage);
}

// --- the rest -------------------------------------------------------------------------------

TEST(Win32ApplicationFacts, ProgramPathIsTheRunningProgramsFile)
{
    Win32Application application(GetModuleHandleW(nullptr));
    const std::wstring path = application.programPath();
    wchar_t expected[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, expected, MAX_PATH);
    EXPECT_EQ(path, expected);
    // The last 16 characters are exactly the test executable's file name.
    EXPECT_EQ(path.substr(path.size() - 16), L"win32ui_test.exe");
}

// The key state that a click's handler sees is the thread's, as of the
// message being handled.
TEST_F(Win32Window, ShiftKeyDownIsTheShiftStateAtTheClick)
{
    std::vector<bool> seen;
    button1->onClick = [&] { seen.push_back(application.shiftKeyDown()); };
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    for (const bool held : {true, false}) {
        // The high bit 0x80 marks a key as down in the thread's keyboard state.
        keys[VK_SHIFT] = held ? 0x80 : 0;
        ASSERT_TRUE(SetKeyboardState(keys));
        // SendMessageW dispatches synchronously, so the handler sees the state set just before it.
        SendMessageW(control(kButton1), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(Win32Window, FormOriginIsTheWindowsTopLeftCorner)
{
    // The window is moved to 40, 30; the flags keep its size and z-order and do not activate it.
    SetWindowPos(formWindow(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rect{};
    GetWindowRect(formWindow(), &rect);
    EXPECT_EQ(form->screenOrigin().x, rect.left);
    EXPECT_EQ(form->screenOrigin().y, rect.top);
    form->setCaption(L"Tokoroya v2.01");
    EXPECT_EQ(form->caption(), L"Tokoroya v2.01");
}

} // namespace
} // namespace tokoroya::ui::win32::test
