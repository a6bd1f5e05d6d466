#pragma once
// The widgets over the common controls: thin typed wrappers over a child
// window that they do not own (the window goes with its parent). Each
// registers itself for the notifications of its window. The base of them
// all and the controls of a few lines are here; the date picker, the list
// and the status bar have files of their own.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "ui/Widgets.h"
#include "ui/win32/EventRoutes.h"

namespace tokoroya::ui::win32 {

// Place of a window within its parent's client area, in pixels.
Bounds boundsInParent(HWND window);
std::wstring windowText(HWND window);

template <typename Interface>
class WindowControl : public Interface, public EventTarget {
public:
    WindowControl(HWND window, std::shared_ptr<EventRoutes> routes) : window_(window), routes_(std::move(routes))
    {
        routes_->add(window_, *this);
    }
    ~WindowControl() override { routes_->remove(window_); }
    WindowControl(const WindowControl&) = delete;
    WindowControl& operator=(const WindowControl&) = delete;

    void setEnabled(bool enabled) override { EnableWindow(window_, enabled ? TRUE : FALSE); }
    // The control's own flags: a control on a hidden or disabled panel keeps them.
    bool enabled() const override { return (style() & WS_DISABLED) == 0; }
    bool visible() const override { return (style() & WS_VISIBLE) != 0; }
    Bounds bounds() const override { return boundsInParent(window_); }

    HWND handle() const noexcept { return window_; }

protected:
    LONG_PTR style() const { return GetWindowLongPtrW(window_, GWL_STYLE); }

    HWND window_;

private:
    std::shared_ptr<EventRoutes> routes_;
};

class Win32Panel final : public WindowControl<Panel> {
public:
    Win32Panel(HWND window, std::shared_ptr<EventRoutes> routes, Bounds design);
    // Size at 96 DPI, as created.
    Size designSize() const { return Size{design_.width, design_.height}; }
    // Disabling the panel that holds the keyboard focus hands the focus to
    // the window itself, so keys typed meanwhile reach the form.
    void setEnabled(bool enabled) override;

private:
    Bounds design_;
};

class Win32Label final : public WindowControl<Label> {
public:
    using WindowControl::WindowControl;
};

class Win32Button final : public WindowControl<Button> {
public:
    using WindowControl::WindowControl;
    void onCommand(int notifyCode) override;
};

class Win32CheckBox final : public WindowControl<CheckBox> {
public:
    using WindowControl::WindowControl;
    bool checked() const override;
    void setChecked(bool checked) override;
    void onCommand(int notifyCode) override;
};

class Win32Edit final : public WindowControl<Edit> {
public:
    using WindowControl::WindowControl;
    std::wstring text() const override;
    void setText(const std::wstring& text) override;
};

} // namespace tokoroya::ui::win32
