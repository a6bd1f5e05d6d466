// The real common controls under the contract tests: each user action is
// the message a control gets when a user acts on it, sent only where a user
// could reach it.
#include <windows.h>

#include <commctrl.h>

#include "unit/ui/ControlsContract.h"
#include "ui/win32/Controls.h"
#include "ui/win32/DatePicker.h"
#include "ui/win32/ListView.h"
#include "ui/win32/Win32Application.h"

namespace tokoroya::test {
namespace {

using namespace ui::win32;

template <class Win32Control, class Interface>
HWND handleOf(Interface& control)
{
    return dynamic_cast<Win32Control&>(control).handle();
}

// Enabled and visible, and so is every window it sits in below the form.
bool reachable(HWND window)
{
    for (HWND at = window; at && (GetWindowLongPtrW(at, GWL_STYLE) & WS_CHILD); at = GetParent(at)) {
        if (!IsWindowEnabled(at) || !(GetWindowLongPtrW(at, GWL_STYLE) & WS_VISIBLE))
            return false;
    }
    return true;
}

bool clickButton(HWND window)
{
    if (!reachable(window))
        return false;
    SendMessageW(window, BM_CLICK, 0, 0);
    return true;
}

class Win32BackEnd final : public WidgetBackEnd {
public:
    Win32BackEnd() : application_(GetModuleHandleW(nullptr)) {}

    ui::Application& application() override { return application_; }
    bool click(ui::Button& button) override { return clickButton(handleOf<Win32Button>(button)); }
    bool click(ui::CheckBox& box) override { return clickButton(handleOf<Win32CheckBox>(box)); }

    bool type(ui::Edit& edit, const std::wstring& typed) override
    {
        const HWND window = handleOf<Win32Edit>(edit);
        if (!reachable(window))
            return false;
        SendMessageW(window, EM_SETSEL, 0, -1);
        for (const wchar_t key : typed)
            SendMessageW(window, WM_CHAR, key, 1);
        return true;
    }

    // The calendar's choice reaches the program as the change notification
    // the picker sends its parent.
    bool pick(ui::DatePicker& picker, std::chrono::year_month_day date) override
    {
        const HWND window = handleOf<Win32DatePicker>(picker);
        if (!reachable(window))
            return false;
        NMDATETIMECHANGE change{};
        change.nmhdr.hwndFrom = window;
        change.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
        change.nmhdr.code = DTN_DATETIMECHANGE;
        change.dwFlags = GDT_VALID;
        change.st.wYear = static_cast<WORD>(static_cast<int>(date.year()));
        change.st.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
        change.st.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
        SendMessageW(GetParent(window), WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
        return true;
    }

    // A click on the state image, which stands at the row's left end.
    bool clickRowBox(ui::ListView& list, int row) override
    {
        const HWND window = handleOf<Win32ListView>(list);
        if (!reachable(window))
            return false;
        RECT box{};
        box.left = LVIR_BOUNDS;
        if (SendMessageW(window, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box)) == 0)
            return false;
        const LPARAM where = MAKELPARAM(box.left + 8, (box.top + box.bottom) / 2);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessageW(window, WM_LBUTTONUP, 0, where);
        return true;
    }

private:
    Win32Application application_;
};

std::unique_ptr<WidgetBackEnd> makeWin32BackEnd() { return std::make_unique<Win32BackEnd>(); }

} // namespace

INSTANTIATE_TEST_SUITE_P(Win32, ControlsContract, ::testing::Values(&makeWin32BackEnd));

} // namespace tokoroya::test
