#pragma once
// Wakes the UI thread from a wait as soon as another thread has news, so a
// wait that pumps messages every few milliseconds does not also sleep through
// the moment it was waiting for. On Windows it is an auto-reset event that a
// message wait (MsgWaitForMultipleObjects) can watch together with the queue.
#include <chrono>

#ifdef _WIN32
#include "platform/KernelHandles.h"
#else
#include <condition_variable>
#include <mutex>
#endif

namespace tokoroya::platform {

class WakeSignal {
public:
    WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Any thread: wakes one waiter (or the next wait, if none waits now).
    void notify();
    // Waits until notified or until `timeout` passed; true when notified.
    bool waitFor(std::chrono::milliseconds timeout);

#ifdef _WIN32
    HANDLE nativeHandle() const { return event_.get(); }
#endif

private:
#ifdef _WIN32
    KernelHandle event_;
#else
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
#endif
};

} // namespace tokoroya::platform
