// The main window over Win32: the window itself, its messages and closing.
// The rest of the class lives beside it by concern: Win32FormClasses.cpp
// (window classes), Win32FormControls.cpp (the control factory),
// Win32FormHints.cpp (tooltips), Win32FormLayout.cpp (fonts, DPI and
// layout), Win32FormFocus.cpp (focus memory and ESC).
#include "ui/win32/Win32Form.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/win32/Controls.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Win32Application.h"

namespace tokoroya::ui::win32 {

Win32Form::Win32Form(Win32Application& application, const std::wstring& caption, Size clientSize)
    : application_(application), designClientSize_(clientSize), dpi_(application.dpiFunctions().screenDpi()),
      gothicFace_(installedFaceName(FontFace::Gothic)), minchoFace_(installedFaceName(FontFace::Mincho))
{
    CreateWindowExW(kExStyle, kFormClassName.data(), caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, application.instance(), this);
    if (!window_)
        throw std::runtime_error("cannot create the main window (error " + std::to_string(GetLastError()) + ")");
    dpi_ = application.dpiFunctions().windowDpi(window_);
    createFonts();
    createTooltip();
    sizeClientArea();
}

Win32Form::~Win32Form()
{
    if (window_) {
        destroyingQuietly_ = true;
        DestroyWindow(window_);
    }
    application_.forgetForm(*this);
}

// --- the form itself ------------------------------------------------------------

void Win32Form::setCaption(const std::wstring& caption)
{
    SetWindowTextW(window_, caption.c_str());
}

std::wstring Win32Form::caption() const
{
    return windowText(window_);
}

Point Win32Form::screenOrigin() const
{
    RECT rect{};
    GetWindowRect(window_, &rect);
    return Point{rect.left, rect.top};
}

void Win32Form::show()
{
    // The first time, the way the program was started asks for (normal,
    // minimised, maximised), in a size that fits the screen.
    if (!shownBefore_)
        fitToWorkArea();
    ShowWindow(window_, std::exchange(shownBefore_, true) ? SW_SHOW : SW_SHOWDEFAULT);
    if (!IsChild(window_, GetFocus())) {
        if (const HWND first = GetNextDlgTabItem(window_, nullptr, FALSE))
            SetFocus(first);
    }
    UpdateWindow(window_);
}

void Win32Form::close()
{
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

// --- messages -----------------------------------------------------------------------

LRESULT Win32Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (EventTarget* target = routes_->find(reinterpret_cast<HWND>(lParam)))
            target->onCommand(HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return routeNotification(*reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_KEYDOWN:
        if (wParam == VK_F5) {
            if (onRefreshKey)
                onRefreshKey();
            return 0;
        }
        break;
    case WM_CHAR:
        if (onKeyPress)
            onKeyPress(static_cast<wchar_t>(wParam));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            rememberFocus();
        else if (restoreFocus())
            return 0;
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            layOut();
        return 0;
    case WM_GETMINMAXINFO: {
        const Size least = minimumClientArea();
        if (least.width > 0) {
            const RECT frame = application_.dpiFunctions().windowRectForClient(
                RECT{0, 0, least.width, least.height}, kStyle, kExStyle, dpi_);
            // Never larger than the screen's work area: the window must fit.
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            LONG width = frame.right - frame.left;
            LONG height = frame.bottom - frame.top;
            if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
                width = std::min(width, monitor.rcWork.right - monitor.rcWork.left);
                height = std::min(height, monitor.rcWork.bottom - monitor.rcWork.top);
            }
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            limits.ptMinTrackSize = POINT{width, height};
        }
        return 0;
    }
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        closeOnRequest();
        return 0;
    case WM_DESTROY:
        if (!destroyingQuietly_ && application_.isMainForm(*this))
            PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        application_.forgetForm(*this);
        break;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Form::reportException(const std::exception& error) noexcept
{
    try {
        application_.showException(error);
    } catch (...) {
        // Nothing is left to tell it with.
    }
}

// A notification normally names its sender; one that does not (a sender
// handle of no window) is routed by the control ID it carries.
LRESULT Win32Form::routeNotification(NMHDR& header)
{
    EventTarget* target = routes_->find(header.hwndFrom);
    if (!target && !IsWindow(header.hwndFrom))
        target = routes_->findById(header.idFrom);
    return target ? target->onNotify(header) : 0;
}

void Win32Form::closeOnRequest()
{
    if (onCloseQuery && !onCloseQuery())
        return;
    if (onClose)
        onClose();
    DestroyWindow(window_);
}

} // namespace tokoroya::ui::win32
