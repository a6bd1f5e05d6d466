#include "ui/win32/MessageBoxes.h"

#include <string_view>
#include <utility>

#include "ui/win32/Handles.h"

namespace tokoroya::ui::win32 {
namespace {

// A message box cannot be created at a given place: a CBT hook on this thread
// moves it when it is activated, before it is first drawn. A hook procedure
// takes no context, so the place waits in a thread-local slot for the
// length of one box.
thread_local const Point* pendingBoxPlace = nullptr;

bool isDialogBox(HWND window)
{
    wchar_t className[16] = {};
    const int length = GetClassNameW(window, className, 16);
    return std::wstring_view(className, static_cast<std::size_t>(length)) == L"#32770";
}

LRESULT CALLBACK placeBoxOnActivation(int code, WPARAM wParam, LPARAM lParam)
{
    const auto box = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && pendingBoxPlace && isDialogBox(box)) {
        SetWindowPos(box, nullptr, pendingBoxPlace->x, pendingBoxPlace->y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pendingBoxPlace = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class BoxPlacement {
public:
    explicit BoxPlacement(const Point& where)
        : previous_(std::exchange(pendingBoxPlace, &where)),
          hook_(SetWindowsHookExW(WH_CBT, placeBoxOnActivation, nullptr, GetCurrentThreadId()))
    {
    }
    ~BoxPlacement() { pendingBoxPlace = previous_; }
    BoxPlacement(const BoxPlacement&) = delete;
    BoxPlacement& operator=(const BoxPlacement&) = delete;

private:
    const Point* previous_;
    HookHandle hook_;
};

constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN);

} // namespace

bool confirmAt(HWND owner, Point where, const std::wstring& text, const std::wstring& caption)
{
    const BoxPlacement placement(where);
    return MessageBoxExW(owner, text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONQUESTION, kJapanese) == IDOK;
}

void showErrorBox(HWND owner, const std::wstring& text, const std::wstring& caption)
{
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

} // namespace tokoroya::ui::win32
