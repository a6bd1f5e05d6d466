#pragma once
// Per-monitor DPI with the user32 functions newer than Windows 7 where the
// system has them; where one is missing the older way is taken.
#include <windows.h>

#include "platform/RuntimeFunctions.h"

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
    const platform::RuntimeFunctions& functions_;
};

} // namespace tokoroya::ui::win32
