/*
 * A one-shot wake flag: notify sets it, and waitFor returns true when it was set before the
 * timeout ran out, clearing it. Windows uses an auto-reset event; other platforms use a flag
 * guarded by a mutex and a condition variable.
 */
#include "ui/WakeSignal.h"

#include <stdexcept>

namespace tokoroya::ui {

#ifdef _WIN32

WakeSignal::WakeSignal() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (!event_)
        throw std::runtime_error("cannot create an event");
}

WakeSignal::~WakeSignal() { CloseHandle(event_); }

void WakeSignal::notify() { SetEvent(event_); }

bool WakeSignal::waitFor(std::chrono::milliseconds timeout)
{
    return WaitForSingleObject(event_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

#else

WakeSignal::WakeSignal() = default;
WakeSignal::~WakeSignal() = default;

void WakeSignal::notify()
{
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

bool WakeSignal::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    const bool notified = changed_.wait_for(lock, timeout, [this] { return signalled_; });
    // Cleared even after a timeout, so one notify satisfies at most one wait, as the auto-reset
    // event does.
    signalled_ = false;
    return notified;
}

#endif

} // namespace tokoroya::ui
