#pragma once
// What a program driving the window from outside needs of the Win32 back
// end: the window classes, the registered date message, and where the IDs of
// unnamed controls begin. Plain constants: no Windows header needed.
#include <string_view>

namespace tokoroya::ui::win32 {

// Window class names of the form and of its panels.
inline constexpr std::wstring_view kFormClassName = L"TokoroyaForm";
inline constexpr std::wstring_view kPanelClassName = L"TokoroyaPanel";

// A program driving the window from outside cannot send WM_NOTIFY across
// processes. It registers this message instead and posts it to the form with
// the picker's window handle in wParam and the date as yyyymmdd in lParam;
// the form delivers the picker a date-time change notification carrying that
// date, exactly as the control itself would.
inline constexpr std::wstring_view kDateChangeMessageName = L"Tokoroya.DateTimeChange";

// Controls created without an ID of their own get one from here on, in
// creation order; the IDs the window gives its controls lie below.
inline constexpr int kFirstUnnamedId = 2001;

} // namespace tokoroya::ui::win32
