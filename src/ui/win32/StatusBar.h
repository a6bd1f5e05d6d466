#pragma once
// The status bar over the common control: one simple text, which this
// program and others read back.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

#include "ui/win32/Controls.h"

namespace tokoroya::ui::win32 {

// The bar keeps its simple text itself: readers (SB_GETTEXT*, WM_GETTEXT*,
// from this program or another) get it from there.
class Win32StatusBar final : public WindowControl<StatusBar> {
public:
    Win32StatusBar(HWND window, std::shared_ptr<EventRoutes> routes);
    std::wstring simpleText() const override;
    void setSimpleText(const std::wstring& text) override;

private:
    static LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    std::wstring text_;
};

} // namespace tokoroya::ui::win32
