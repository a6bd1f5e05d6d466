#include "ui/win32/Win32Application.h"

#include <commctrl.h>

#include <algorithm>

#include "text/Codec.h"
#include "ui/win32/MessageBoxes.h"
#include "ui/win32/Win32Form.h"

namespace tokoroya::ui::win32 {
namespace {

bool isRefreshKeyDown(const MSG& message)
{
    return message.message == WM_KEYDOWN && message.wParam == VK_F5;
}

bool isEscapeDown(const MSG& message)
{
    return (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) && message.wParam == VK_ESCAPE;
}

} // namespace

Win32Application::Win32Application(HINSTANCE instance) : instance_(instance)
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES |
                     ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    Win32Form::registerClasses(instance_);
}

Win32Application::~Win32Application() = default;

std::unique_ptr<Form> Win32Application::createForm(const std::wstring& caption, Size clientSize)
{
    auto form = std::make_unique<Win32Form>(*this, caption, clientSize);
    if (!mainForm_)
        mainForm_ = form.get();
    return form;
}

void Win32Application::forgetForm(const Win32Form& form) noexcept
{
    if (mainForm_ == &form)
        mainForm_ = nullptr;
}

// The keyboard of a dialog (Tab and the arrow keys between controls) for
// every form, except for what the form itself must see: ESC pressed in the
// window, in its list or where no control takes it goes to the form's key
// handler (the dialog keyboard would turn it into a Cancel command), and keys
// typed into the window itself reach it as characters.
void Win32Application::dispatch(MSG& message)
{
    const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (const Win32Form* form = Win32Form::fromHandle(root)) {
        if (isRefreshKeyDown(message)) {
            SendMessageW(form->handle(), WM_KEYDOWN, VK_F5, message.lParam);
            return;
        }
        if (isEscapeDown(message) && form->takesEscapeFrom(message.hwnd)) {
            SendMessageW(form->handle(), WM_CHAR, VK_ESCAPE, message.lParam);
            return;
        }
        if (message.hwnd != form->handle() && IsDialogMessageW(form->handle(), &message))
            return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Boxes belong to the main window, so it takes no input while one is open,
// even when the program is not in the foreground.
HWND Win32Application::mainWindow() const
{
    return mainForm_ ? mainForm_->handle() : nullptr;
}

HWND Win32Application::boxOwner() const
{
    if (mainForm_ && mainForm_->handle())
        return mainForm_->handle();
    return GetActiveWindow();
}

void Win32Application::processMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the message loop that runs the program.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}

void Win32Application::waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout)
{
    const HANDLE event = signal.nativeHandle();
    const auto milliseconds = static_cast<DWORD>(std::clamp<long long>(timeout.count(), 0, INFINITE - 1));
    MsgWaitForMultipleObjectsEx(1, &event, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

bool Win32Application::confirm(Point where, const std::wstring& text, const std::wstring& caption)
{
    return confirmAt(boxOwner(), where, text, caption);
}

Size Win32Application::fullScreenClientSize() const
{
    return Size{GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
}

void Win32Application::showException(const std::exception& error)
{
    if (exceptionPresenter_) {
        exceptionPresenter_(error);
        return;
    }
    showErrorBox(boxOwner(), text::sjisToWide(error.what()), std::wstring(kTitle));
}

void Win32Application::setExceptionPresenter(ExceptionPresenter presenter)
{
    exceptionPresenter_ = std::move(presenter);
}

std::wstring Win32Application::programPath() const
{
    constexpr std::size_t kLongestPath = 32768;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size() || path.size() >= kLongestPath) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: the path is longer
    }
}

// The key state as of the message being handled, not the keyboard's state
// now: a click taken from the queue late still sees the Shift of its time.
bool Win32Application::shiftKeyDown() const { return GetKeyState(VK_SHIFT) < 0; }

void Win32Application::setProgress(int done, int total)
{
    taskbarProgress_.show(mainWindow(), done, total);
}

void Win32Application::setProgressError()
{
    taskbarProgress_.showError(mainWindow());
}

void Win32Application::clearProgress()
{
    taskbarProgress_.clear(mainWindow());
}

void Win32Application::run()
{
    if (!mainForm_)
        return;
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatch(message);
}

} // namespace tokoroya::ui::win32
