/*
 * The widgets' state lives in their child windows and is read or written by message: check state
 * through BM_GETCHECK and BM_SETCHECK, and edit text through the window text. Clicks arrive as
 * WM_COMMAND codes that the form routes to onCommand, and only BN_CLICKED reaches onClick.
 */
#include "ui/win32/Controls.h"

#include <utility>

namespace tokoroya::ui::win32 {

Bounds boundsInParent(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // The rectangle's two corners are mapped as two POINTs from screen coordinates into the
    // parent's client area; a window at screen (300,200) in a parent whose client origin lies at
    // screen (260,150) gets left 40 and top 50.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return Bounds{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring windowText(HWND window)
{
    // One extra slot holds the null that GetWindowTextW writes; the resize then keeps only the
    // characters copied, which drops the null.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// --- Panel ------------------------------------------------------------------

Win32Panel::Win32Panel(HWND window, std::shared_ptr<EventRoutes> routes, Bounds design)
    : WindowControl(window, std::move(routes)), design_(design)
{
}

void Win32Panel::setEnabled(bool enabled)
{
    const HWND focus = GetFocus();
    // The focus is checked before EnableWindow runs, and IsChild also catches focus on a control
    // nested deeper in the panel; enabling never moves the focus.
    if (!enabled && focus && IsChild(window_, focus))
        SetFocus(GetAncestor(window_, GA_ROOT));
    EnableWindow(window_, enabled ? TRUE : FALSE);
}

// --- Button, check box, edit ------------------------------------------------

void Win32Button::onCommand(int notifyCode)
{
    // Other button notifications are ignored, and a click on a button with no handler does
    // nothing.
    if (notifyCode == BN_CLICKED && onClick)
        onClick();
}

bool Win32CheckBox::checked() const
{
    // Only BST_CHECKED reads as checked, so an indeterminate box reads as unchecked.
    return SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32CheckBox::setChecked(bool checked)
{
    SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32CheckBox::onCommand(int notifyCode)
{
    if (notifyCode == BN_CLICKED && onClick)
        onClick();
}

std::wstring Win32Edit::text() const
{
    return windowText(window_);
}

void Win32Edit::setText(const std::wstring& text)
{
    SetWindowTextW(window_, text.c_str());
}

} // namespace tokoroya::ui::win32
