// The main window's hints: one tooltip window, with a tool per control that
// has a hint, which also shows while the control is disabled.
#include "ui/win32/Win32Form.h"

#include <commctrl.h>

#include "ui/win32/Controls.h"
#include "ui/win32/Win32Application.h"

namespace tokoroya::ui::win32 {
namespace {

constexpr int kHintWidth = 560;  // 96 DPI; the long hints wrap at their space

} // namespace

void Win32Form::createTooltip()
{
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               application_.instance(), nullptr);
    scaleTooltip();  // the window works without hints
}

// The hints' font and wrapping width at the window's DPI.
void Win32Form::scaleTooltip()
{
    if (!tooltip_)
        return;
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaleToDpi(kHintWidth, dpi_));
    SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(gothicFont_.get()), FALSE);
}

// Two tools per control: one on the control itself, and one on its area of
// the parent, because a disabled control gets no mouse messages; its parent
// gets them instead.
void Win32Form::addHint(HWND control, const std::wstring& hint)
{
    if (!tooltip_)
        return;
    const HWND parent = GetParent(control);
    TTTOOLINFOW onControl{};
    onControl.cbSize = TTTOOLINFOW_V2_SIZE;
    onControl.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    onControl.hwnd = parent;
    onControl.uId = reinterpret_cast<UINT_PTR>(control);
    onControl.lpszText = const_cast<wchar_t*>(hint.c_str());
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&onControl));

    TTTOOLINFOW onArea{};
    onArea.cbSize = TTTOOLINFOW_V2_SIZE;
    onArea.uFlags = TTF_SUBCLASS;
    onArea.hwnd = parent;
    onArea.uId = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    const Bounds area = boundsInParent(control);
    onArea.rect = RECT{area.left, area.top, area.left + area.width, area.top + area.height};
    onArea.lpszText = const_cast<wchar_t*>(hint.c_str());
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&onArea));
}

// The hint's tool on the parent follows the control it stands for.
void Win32Form::moveHintArea(HWND control, const Bounds& place)
{
    if (!tooltip_)
        return;
    TTTOOLINFOW onArea{};
    onArea.cbSize = TTTOOLINFOW_V2_SIZE;
    onArea.hwnd = GetParent(control);
    onArea.uId = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    onArea.rect = RECT{place.left, place.top, place.left + place.width, place.top + place.height};
    SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&onArea));
}

} // namespace tokoroya::ui::win32
