// What the window says fits it. Every status line the write-back and the
// take-back add, and the lookup's line after ESC, filled with four-digit
// counts, fits the status bar of the
// main window at its first size, measured in the bar's own font, at 96 and
// at 144 DPI. Every line of the two confirmation questions, at their
// longest, stands whole in its message box, which stays on the screen.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "coderes/ResolveLocationCodes.h"
#include "lookup/workers/HttpClient.h"
#include "rows/Counters.h"
#include "shell/ControlIds.h"
#include "shell/TForm1.h"
#include "text/Codec.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Win32Application.h"
#include "writeback/Messages.h"

namespace tokoroya::ui::win32::test {
namespace {

// The main window at its first size: 785 x 454 as designed, and the room
// of "元に戻す" beside "ログ更新".
constexpr int kFirstClientWidth = 785 + 77;

// The status bar draws its simple text inside a sunken edge, a few pixels
// in from it; the line keeps that gap at its right end too.
constexpr int kTextInset = 3;

class NoService final : public lookup::HttpClient {
public:
    std::optional<lookup::HttpAnswer> get(const std::wstring&, std::stop_token) override { return std::nullopt; }
};

// Window enumeration callbacks are stdcall in 32-bit Windows, which a
// lambda's conversion to a function pointer does not give.
BOOL CALLBACK keepFirstVisible(HWND window, LPARAM slot)
{
    if (!IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(slot) = window;
    return FALSE;
}

BOOL CALLBACK keepFirstVisibleDialog(HWND window, LPARAM slot)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(slot) = window;
    return FALSE;
}

HWND topWindowOfThisThread()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), keepFirstVisible, reinterpret_cast<LPARAM>(&found));
    return found;
}

int textWidth(HWND window, const std::wstring& text)
{
    const HDC dc = GetDC(window);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return extent.cx;
}

std::vector<std::wstring> linesOf(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The lookup's last line after ESC, at the widest figures a list of at most
// 1000 rows gives.
std::wstring stoppedLookupLine()
{
    const rows::ContactRows none;
    rows::Counters counters(none);
    counters.listedCount = writeback::kWidestCount;
    counters.periodCount = writeback::kWidestCount;
    const coderes::ResolutionRequest stopped{.folder = {},
                                             .markCodeOnlyRows = true,
                                             .noLicenceCount = writeback::kWidestCount,
                                             .busyCount = writeback::kWidestCount,
                                             .lookupStoppedAfter = writeback::kWidestCount};
    return coderes::finishedStatus(counters, writeback::kWidestCount, stopped);
}

// The program's own window, made as the program makes it, without its first
// listing.
class MainWindow : public ::testing::Test {
protected:
    MainWindow()
    {
        form_ = std::make_unique<shell::TForm1>(
            application_, [](int, const std::wstring&) { return std::make_unique<NoService>(); },
            "http://127.0.0.1:9");
        form_->show();
        application_.processMessages();
        window_ = topWindowOfThisThread();
    }

    ~MainWindow() override
    {
        form_.reset();
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    HWND statusBar() const
    {
        return GetDlgItem(GetDlgItem(window_, shell::controlId(L"Panel2")), shell::controlId(L"StatusBar1"));
    }

    // As when the window is moved to a monitor of `dpi`: Windows suggests
    // the first client area scaled, with the frame around it.
    void moveToDpi(int dpi)
    {
        RECT frame{};
        RECT client{};
        GetWindowRect(window_, &frame);
        GetClientRect(window_, &client);
        const int frameWidth = frame.right - frame.left - client.right;
        const int frameHeight = frame.bottom - frame.top - client.bottom;
        RECT suggested{0, 0, scaleToDpi(kFirstClientWidth, dpi) + frameWidth, scaleToDpi(454, dpi) + frameHeight};
        SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        application_.processMessages();
    }

    Win32Application application_{GetModuleHandleW(nullptr)};
    std::unique_ptr<shell::TForm1> form_;
    HWND window_ = nullptr;
};

class StatusLines : public MainWindow, public ::testing::WithParamInterface<int> {};

TEST_P(StatusLines, EveryAddedLineFitsTheStatusBarAtTheWindowsFirstSize)
{
    const int dpi = GetParam();
    moveToDpi(dpi);
    const HWND bar = statusBar();
    ASSERT_NE(bar, nullptr);
    RECT client{};
    RECT bottom{};
    GetClientRect(window_, &client);
    GetClientRect(bar, &bottom);
    ASSERT_EQ(bottom.right, client.right) << "the bar spans the window";
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)), sizeof font, &font);
    ASSERT_EQ(font.lfHeight, -scaleToDpi(13, dpi)) << "the bar's font is the window's, at this DPI";

    // The window at 144 DPI is wider than the test display, which then holds
    // a little less of it: the room is that of the bar at the first size.
    const int room =
        scaleToDpi(kFirstClientWidth, dpi) - 2 * (GetSystemMetrics(SM_CXEDGE) + scaleToDpi(kTextInset, dpi));
    std::printf("status bar at %d DPI: %d pixels for the text (%d shown), font %s\n", dpi, room, static_cast<int>(bottom.right),
                text::wideToUtf8(font.lfFaceName).c_str());
    std::vector<writeback::AddedText> lines = writeback::addedStatusLines();
    lines.push_back({"lookup stopped by ESC", stoppedLookupLine()});
    for (const writeback::AddedText& line : lines) {
        const int width = textWidth(bar, line.text);
        std::printf("  %4d  %.*s\n", width, static_cast<int>(line.name.size()), line.name.data());
        EXPECT_LE(width, room) << line.name << ": " << text::wideToUtf8(line.text);
        EXPECT_EQ(line.text.front(), L' ') << line.name << ": every status line begins with one space";
        EXPECT_EQ(line.text.find(L'\n'), std::wstring::npos) << line.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, StatusLines, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& dpi) { return "At" + std::to_string(dpi.param); });

// Finds the confirmation box of this process while the window's thread sits
// in it, measures each line of its text in the box's own font, and closes it
// with Cancel.
class BoxMeasure {
public:
    explicit BoxMeasure(DWORD windowThread) : thread_([this, windowThread] { measure(windowThread); }) {}
    ~BoxMeasure() { thread_.join(); }
    BoxMeasure(const BoxMeasure&) = delete;
    BoxMeasure& operator=(const BoxMeasure&) = delete;

    bool found = false;
    int textRoomWidth = 0;   // the box's text control
    int textRoomHeight = 0;
    int lineHeight = 0;
    std::vector<int> lineWidths;
    std::wstring shown;
    RECT box{};
    RECT workArea{};

private:
    static HWND boxOf(DWORD windowThread)
    {
        HWND found = nullptr;
        EnumThreadWindows(windowThread, keepFirstVisibleDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    void measure(DWORD windowThread)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        HWND dialog = nullptr;
        while (!(dialog = boxOf(windowThread)) && std::chrono::steady_clock::now() < deadline)
            Sleep(10);
        if (!dialog)
            return;
        Sleep(50);  // placed and drawn
        const HWND textControl = GetDlgItem(dialog, 0xFFFF);
        wchar_t text[2048] = {};
        GetWindowTextW(textControl, text, 2048);
        shown = text;
        RECT room{};
        GetClientRect(textControl, &room);
        textRoomWidth = room.right;
        textRoomHeight = room.bottom;
        const HDC dc = GetDC(textControl);
        const HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(textControl, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        lineHeight = metrics.tmHeight;
        for (const std::wstring& line : linesOf(shown)) {
            SIZE extent{};
            GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
            lineWidths.push_back(extent.cx);
        }
        SelectObject(dc, previous);
        ReleaseDC(textControl, dc);
        GetWindowRect(dialog, &box);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
        workArea = monitor.rcWork;
        found = true;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    }

    std::thread thread_;
};

class Questions : public MainWindow {};

TEST_F(Questions, EachLineOfBothQuestionsStandsWholeInItsBox)
{
    RECT frame{};
    GetWindowRect(window_, &frame);
    for (const writeback::AddedText& question : writeback::longestQuestions()) {
        SCOPED_TRACE(std::string(question.name));
        // Where the window puts it: left of and below the button.
        const Point where{frame.left + 448 - 150, frame.top + 9 + 100};
        BoxMeasure measure(GetCurrentThreadId());
        EXPECT_FALSE(application_.confirm(where, question.text, L"確認"));
        ASSERT_TRUE(measure.found);
        EXPECT_EQ(measure.shown, question.text);
        const auto lines = linesOf(question.text);
        ASSERT_EQ(measure.lineWidths.size(), lines.size());
        std::printf("%.*s: text room %d x %d\n", static_cast<int>(question.name.size()), question.name.data(),
                    measure.textRoomWidth, measure.textRoomHeight);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::printf("  %4d  %s\n", measure.lineWidths[i], text::wideToUtf8(lines[i]).c_str());
            EXPECT_LE(measure.lineWidths[i], measure.textRoomWidth) << "line " << i << " wraps";
        }
        EXPECT_GE(measure.textRoomHeight, static_cast<int>(lines.size()) * measure.lineHeight)
            << "every line is shown";
        EXPECT_GE(measure.box.left, measure.workArea.left);
        EXPECT_GE(measure.box.top, measure.workArea.top);
        EXPECT_LE(measure.box.right, measure.workArea.right);
        EXPECT_LE(measure.box.bottom, measure.workArea.bottom);
    }
}

} // namespace
} // namespace tokoroya::ui::win32::test
