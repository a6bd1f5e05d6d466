#pragma once
// Progress on a window's task-bar button through ITaskbarList3 (Windows 7 and
// later). The object is asked for at run time; where the system has none
// (or will not make one, as under Wine) every call does nothing.
#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

namespace tokoroya::ui::win32 {

// COM on this thread for as long as the object lives (only the task-bar
// button's progress needs it); uninitialised only if this object set it up.
class ComApartment {
public:
    ComApartment() : ready_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment()
    {
        if (ready_)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool ready_;
};

class TaskbarProgress {
public:
    TaskbarProgress() = default;
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    void show(HWND window, int done, int total);
    void showError(HWND window);
    void clear(HWND window);

    // True once the system gave a task-bar object.
    bool available() const noexcept { return taskbar_ != nullptr; }

private:
    ITaskbarList3* taskbar();

    ITaskbarList3* taskbar_ = nullptr;
    bool triedToMake_ = false;
};

} // namespace tokoroya::ui::win32
