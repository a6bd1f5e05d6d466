#pragma once
// Message boxes: the confirmation at a given place on the screen and the
// error box for exceptions.
#include <windows.h>

#include <string>

#include "ui/Widgets.h"

namespace tokoroya::ui::win32 {

// A modal box with OK and Cancel whose top-left corner is at `where`; true
// when OK closed it. The buttons speak Japanese where Windows can.
bool confirmAt(HWND owner, Point where, const std::wstring& text, const std::wstring& caption);

// The error box with a stop sign and an OK button.
void showErrorBox(HWND owner, const std::wstring& text, const std::wstring& caption);

} // namespace tokoroya::ui::win32
