/*
 * Implements the wake signal twice: on Windows with an auto-reset event, elsewhere with a flag
 * guarded by a mutex and a condition variable. On both, notifications do not queue up; several
 * made before a wait release only that one wait.
 */
#include "platform/WakeSignal.h"

#include <stdexcept>

namespace tokoroya::platform {

#ifdef _WIN32

WakeSignal::WakeSignal() : event_(makeEvent(false))
{
    if (!event_)
        throw std::runtime_error("cannot create an event");
}

void WakeSignal::notify() { SetEvent(event_.get()); }

bool WakeSignal::waitFor(std::chrono::milliseconds timeout)
{
    return WaitForSingleObject(event_.get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

#else

WakeSignal::WakeSignal() = default;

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
    // Clearing the flag consumes the notification, as the auto-reset event does on Windows.
    signalled_ = false;
    return notified;
}

#endif

} // namespace tokoroya::platform
