/*
 * Shows progress on a window's task-bar button through ITaskbarList3, which taskbar() creates
 * lazily on the first call and tries to create only once. show, showError and clear each do
 * nothing when the window handle is null or no object could be made. The destructor releases the
 * object if one was made.
 */
#include "ui/win32/TaskbarProgress.h"

#include <algorithm>

namespace tokoroya::ui::win32 {

TaskbarProgress::~TaskbarProgress()
{
    if (taskbar_)
        taskbar_->Release();
}

// Made on first use, on the window's thread, which has COM set up.
ITaskbarList3* TaskbarProgress::taskbar()
{
    // A failed attempt is never retried; every later call returns null.
    if (triedToMake_)
        return taskbar_;
    triedToMake_ = true;
    ITaskbarList3* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&made))) ||
        !made)
        return nullptr;
    if (FAILED(made->HrInit())) {
        made->Release();
        return nullptr;
    }
    taskbar_ = made;
    return taskbar_;
}

void TaskbarProgress::show(HWND window, int done, int total)
{
    ITaskbarList3* bar = window ? taskbar() : nullptr;
    if (!bar)
        return;
    // With total 0, whole becomes 1 and done is clamped into 0..1; done 7 with total 5 shows 5 of
    // 5.
    const auto whole = static_cast<ULONGLONG>(std::max(total, 1));
    const auto part = static_cast<ULONGLONG>(std::clamp(done, 0, std::max(total, 1)));
    bar->SetProgressState(window, TBPF_NORMAL);
    bar->SetProgressValue(window, part, whole);
}

void TaskbarProgress::showError(HWND window)
{
    if (ITaskbarList3* bar = window ? taskbar() : nullptr)
        bar->SetProgressState(window, TBPF_ERROR);
}

void TaskbarProgress::clear(HWND window)
{
    if (ITaskbarList3* bar = window ? taskbar() : nullptr)
        bar->SetProgressState(window, TBPF_NOPROGRESS);
}

} // namespace tokoroya::ui::win32
