#include "ui/win32/StatusBar.h"

#include <utility>

namespace tokoroya::ui::win32 {

Win32StatusBar::Win32StatusBar(HWND window, std::shared_ptr<EventRoutes> routes)
    : WindowControl(window, std::move(routes))
{
    SendMessageW(window_, SB_SIMPLE, TRUE, 0);
    SetWindowSubclass(window_, subclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

namespace {

LRESULT copyText(const std::wstring& text, wchar_t* buffer, std::size_t room)
{
    if (!buffer || room == 0)
        return 0;
    const std::size_t length = text.size() < room ? text.size() : room - 1;
    text.copy(buffer, length);
    buffer[length] = L'\0';
    return static_cast<LRESULT>(length);
}

} // namespace

// Every way of reading the text is answered from the text kept here, since
// readers do not agree on the part number of the simple text (Wine's bar
// refuses SB_SIMPLEID when reading) and the bar may not show it yet.
LRESULT CALLBACK Win32StatusBar::subclassProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR self)
{
    auto& statusBar = *reinterpret_cast<Win32StatusBar*>(self);
    const std::wstring& text = statusBar.text_;
    switch (message) {
    case SB_GETTEXTW:
        return MAKELRESULT(copyText(text, reinterpret_cast<wchar_t*>(lParam), text.size() + 1), 0);
    case SB_GETTEXTLENGTHW:
        return MAKELRESULT(text.size(), 0);
    case WM_GETTEXT:
        return copyText(text, reinterpret_cast<wchar_t*>(lParam), static_cast<std::size_t>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text.size());
    case WM_NCDESTROY:
        RemoveWindowSubclass(bar, subclassProc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(bar, message, wParam, lParam);
}

std::wstring Win32StatusBar::simpleText() const { return text_; }

// The window paces its progress texts itself; every text given here is
// painted.
void Win32StatusBar::setSimpleText(const std::wstring& text)
{
    text_ = text;
    SendMessageW(window_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text_.c_str()));
}

} // namespace tokoroya::ui::win32
