#pragma once
// A window is a class: the window procedure keeps `this` from WM_NCCREATE on
// and hands every message to the one member that dispatches it. Nothing that
// a handler throws crosses a Windows frame: the dispatch catches it and
// reports it through the derived class.
#include <windows.h>

#include <exception>
#include <stdexcept>
#include <string_view>

namespace tokoroya::ui::win32 {

// Derived provides:
//   static constexpr std::wstring_view kClassName;
//   LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
//   void reportException(const std::exception& error) noexcept;
template <typename Derived>
class BaseWindow {
public:
    HWND handle() const noexcept { return window_; }

    // The object of a window of Derived's class, or nullptr for any other window.
    static Derived* fromHandle(HWND window) noexcept
    {
        if (!window)
            return nullptr;
        wchar_t className[64] = {};
        const int length = GetClassNameW(window, className, 64);
        if (std::wstring_view(className, static_cast<std::size_t>(length)) != Derived::kClassName)
            return nullptr;
        return reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }

protected:
    BaseWindow() = default;
    ~BaseWindow() = default;
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;

    // The window procedure of Derived's window class; CreateWindowExW gets
    // the object as its creation parameter.
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Derived* self = nullptr;
        if (message == WM_NCCREATE) {
            self = static_cast<Derived*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            self->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        }
        if (!self)
            return DefWindowProcW(window, message, wParam, lParam);

        LRESULT result = 0;
        try {
            result = self->handleMessage(message, wParam, lParam);
        } catch (const std::exception& error) {
            self->reportException(error);
        } catch (...) {
            self->reportException(std::runtime_error(""));
        }
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            self->window_ = nullptr;
        }
        return result;
    }

    HWND window_ = nullptr;
};

} // namespace tokoroya::ui::win32
