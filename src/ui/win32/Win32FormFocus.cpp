// The main window's keyboard focus: the control that had it comes back when
// the window is activated again, and ESC pressed where no input is taken
// now is the window's own.
#include "ui/win32/Win32Form.h"

#include <algorithm>
#include <utility>

namespace tokoroya::ui::win32 {
namespace {

// True when the window and its ancestors up to `root` are enabled.
bool takesInput(HWND window, HWND root)
{
    for (HWND current = window; current && current != root; current = GetParent(current)) {
        if (!IsWindowEnabled(current))
            return false;
    }
    return true;
}

} // namespace

bool Win32Form::takesEscapeFrom(HWND window) const
{
    if (window == window_ || std::find(escapeSources_.begin(), escapeSources_.end(), window) != escapeSources_.end())
        return true;
    return !takesInput(window, window_);
}

void Win32Form::rememberFocus()
{
    const HWND focus = GetFocus();
    focusBeforeDeactivation_ = IsChild(window_, focus) ? focus : nullptr;
}

bool Win32Form::restoreFocus()
{
    const HWND focus = std::exchange(focusBeforeDeactivation_, nullptr);
    if (!focus || !IsWindow(focus) || !takesInput(focus, window_))
        return false;
    SetFocus(focus);
    return true;
}

} // namespace tokoroya::ui::win32
