#pragma once
// How the notifications of child controls reach their widgets: the form
// looks up the control that sent a WM_COMMAND or WM_NOTIFY and hands it over.
#include <windows.h>

#include <functional>
#include <vector>

namespace tokoroya::ui::win32 {

class EventTarget {
public:
    virtual ~EventTarget() = default;
    // WM_COMMAND from the control, with its notification code.
    virtual void onCommand(int /*notifyCode*/) {}
    // WM_NOTIFY from the control; the result goes back to the sender.
    virtual LRESULT onNotify(NMHDR& /*header*/) { return 0; }
    // The window moved to a monitor of another DPI.
    virtual void onDpiChanged(int /*dpi*/) {}
};

// The controls of one form by window handle. Shared by the form and its
// controls, so either may go first.
class EventRoutes {
public:
    void add(HWND control, EventTarget& target);
    void remove(HWND control);
    EventTarget* find(HWND control) const;
    // The target of a control with this ID, for notifications whose sender
    // handle is missing.
    EventTarget* findById(UINT_PTR id) const;
    // `action` must not add or remove routes.
    void forEach(const std::function<void(EventTarget&)>& action) const;

private:
    struct Route {
        HWND control;
        EventTarget* target;
    };
    std::vector<Route> routes_;
};

} // namespace tokoroya::ui::win32
