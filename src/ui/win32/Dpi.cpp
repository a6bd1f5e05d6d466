#include "ui/win32/Dpi.h"

#include "ui/win32/Handles.h"
#include "ui/win32/Layout.h"

namespace tokoroya::ui::win32 {

DpiFunctions::DpiFunctions()
    : getDpiForWindow_(systemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow")),
      adjustWindowRectExForDpi_(
          systemFunction<AdjustWindowRectExForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi"))
{
}

int DpiFunctions::windowDpi(HWND window) const
{
    if (getDpiForWindow_ && window) {
        if (const UINT dpi = getDpiForWindow_(window); dpi != 0)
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
    if (adjustWindowRectExForDpi_)
        adjustWindowRectExForDpi_(&client, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

} // namespace tokoroya::ui::win32
