#pragma once
// Per-monitor DPI with the user32 functions newer than Windows 7 looked up at
// run time; where one is missing the older way is taken.
#include <windows.h>

namespace tokoroya::ui::win32 {

class DpiFunctions {
public:
    DpiFunctions();

    // The DPI of the monitor the window is on; without per-monitor support,
    // the screen's DPI.
    int windowDpi(HWND window) const;
    // The screen's DPI, for a window that does not exist yet.
    int screenDpi() const;
    // The window rectangle around `client` for a window of these styles at `dpi`.
    RECT windowRectForClient(RECT client, DWORD style, DWORD exStyle, int dpi) const;

private:
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

    GetDpiForWindowFunction getDpiForWindow_ = nullptr;
    AdjustWindowRectExForDpiFunction adjustWindowRectExForDpi_ = nullptr;
};

// A function of a loaded system module by name, or nullptr. The cast goes
// through void (*)(), which GCC accepts for any function type.
template <typename Function>
Function systemFunction(const wchar_t* module, const char* name)
{
    const HMODULE handle = GetModuleHandleW(module);
    if (!handle)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

} // namespace tokoroya::ui::win32
