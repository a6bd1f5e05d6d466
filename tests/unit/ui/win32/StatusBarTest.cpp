// The status bar over the real common control: one simple text that others
// can read, painted at the window's pace.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Win32Window.h"
#include "shell/StatusPace.h"
#include "ui/win32/WindowClasses.h"

namespace tokoroya::ui::win32::test {
namespace {

TEST_F(Win32Window, StatusBarShowsOneSimpleTextThatOthersCanRead)
{
    // The leading space belongs to the text and must survive the round trip.
    status->setSimpleText(L" ＤＬＬが使用できません");
    EXPECT_EQ(status->simpleText(), L" ＤＬＬが使用できません");
    wchar_t text[128] = {};
    // SB_SIMPLEID reads the simple-mode text; the result's low word is the text's length, used to
    // cut the string.
    const auto result = SendMessageW(control(kStatusBar1), SB_GETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text, LOWORD(result)), L" ＤＬＬが使用できません");
    // A nonzero SB_ISSIMPLE means the bar is in simple mode and shows one text.
    EXPECT_NE(SendMessageW(control(kStatusBar1), SB_ISSIMPLE, 0, 0), 0);

    status->setSimpleText(L" ログ更新対象 0／0／0");
    EXPECT_EQ(status->simpleText(), L" ログ更新対象 0／0／0");
}

// The window's pace over the real bar: a progress text for every contact
// and a pump after each, at least as often as a listing makes them.
LRESULT CALLBACK recordTexts(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR texts)
{
    // Records each text the bar is sent before the bar handles it; lParam points at the text.
    if (message == SB_SETTEXTW)
        reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(reinterpret_cast<const wchar_t*>(lParam));
    return DefSubclassProc(bar, message, wParam, lParam);
}

TEST_F(Win32Window, ProgressTextsReachTheBarAtMostEveryFortyMillisecondsAndTheLastJustBeforeTheFinalLine)
{
    std::vector<std::wstring> painted;
    const HWND bar = control(kStatusBar1);
    ASSERT_TRUE(SetWindowSubclass(bar, recordTexts, 1, reinterpret_cast<DWORD_PTR>(&painted)));
    // StatusPace calls this whenever it decides to paint a text.
    shell::StatusPace pace([this](const std::wstring& text) { status->setSimpleText(text); });
    const auto progress = [](int contact) { return L" ログ検索中… " + std::to_wstring(contact); };
    constexpr int kContacts = 400;
    const auto start = std::chrono::steady_clock::now();
    for (int contact = 1; contact <= kContacts; ++contact) {
        // Sleep(1) waits at least a millisecond, so the 400 contacts take some time and several
        // intervals pass.
        Sleep(1);  // reading the contact
        // showProgress keeps only the latest text and paintIfDue paints it only once the interval
        // has passed, so most texts never reach the bar.
        pace.showProgress(progress(contact));
        pace.paintIfDue();
        pump();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // show must first paint the last progress text still held, and then the final line.
    pace.show(L" ログ更新対象 400／400／400");
    pump();
    RemoveWindowSubclass(bar, recordTexts, 1);

    // At least three texts: the first progress, the last progress and the final line.
    ASSERT_GE(painted.size(), 3U);
    EXPECT_EQ(painted.front(), progress(1));
    EXPECT_EQ(painted[painted.size() - 2], progress(kContacts));
    EXPECT_EQ(painted.back(), L" ログ更新対象 400／400／400");
    // Time divided by the interval counts the intervals that passed; the 3 allows for the first
    // text, the last one held and the final line. With 2000 ms and 40 ms intervals at most 53
    // texts may reach the bar.
    EXPECT_LE(static_cast<long long>(painted.size()), took / shell::kProgressInterval + 3)
        << "over " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(status->simpleText(), L" ログ更新対象 400／400／400");
}

TEST_F(Win32Window, StatusBarFillsItsPanel)
{
    RECT panel{};
    // The client rectangle of the second panel, in the panel's own coordinates.
    GetClientRect(GetDlgItem(formWindow(), kPanel2), &panel);
    const Bounds bar = status->bounds();
    // The bar's bounds are relative to the panel and must cover its whole client area.
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.width, panel.right);
    EXPECT_EQ(bar.height, panel.bottom);
}

} // namespace
} // namespace tokoroya::ui::win32::test
