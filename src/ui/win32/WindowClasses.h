#pragma once
// What a program driving the window from outside needs of the Win32 back
// end: the window classes and where the IDs of unnamed controls begin. Plain
// constants: no Windows header needed.
#include <string_view>

namespace tokoroya::ui::win32 {

// Window class names of the form and of its panels.
inline constexpr std::wstring_view kFormClassName = L"TokoroyaForm";
inline constexpr std::wstring_view kPanelClassName = L"TokoroyaPanel";

// Controls created without an ID of their own get one from here on, in
// creation order; the IDs the window gives its controls lie below.
inline constexpr int kFirstUnnamedId = 2001;

} // namespace tokoroya::ui::win32
