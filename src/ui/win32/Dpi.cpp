/*
 * Answers DPI questions through user32 functions looked up at run time, where they exist.
 * Otherwise it falls back to the screen DC's vertical DPI, and when that is unavailable, to the
 * design DPI.
 */
#include "ui/win32/Dpi.h"

#include "ui/win32/Handles.h"
#include "ui/win32/Layout.h"

namespace tokoroya::ui::win32 {

DpiFunctions::DpiFunctions() : functions_(platform::runtimeFunctions()) {}

int DpiFunctions::windowDpi(HWND window) const
{
    // A null window or a zero answer falls through to the screen DPI.
    if (functions_.GetDpiForWindow && window) {
        if (const UINT dpi = functions_.GetDpiForWindow(window); dpi != 0)
            return static_cast<int>(dpi);
    }
    return screenDpi();
}

int DpiFunctions::screenDpi() const
{
    const ScreenDcHandle screen(GetDC(nullptr));
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kDesignDpi;
}

RECT DpiFunctions::windowRectForClient(RECT client, DWORD style, DWORD exStyle, int dpi) const
{
    // The older AdjustWindowRectEx takes no DPI, so `dpi` goes unused on that path.
    if (functions_.AdjustWindowRectExForDpi)
        functions_.AdjustWindowRectExForDpi(&client, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

} // namespace tokoroya::ui::win32
