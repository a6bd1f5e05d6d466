#pragma once
// The one way an operation waits for work done on another thread (a fetch
// by a worker, the copy of the log) while the window keeps answering, and
// the one way it stops that work.
//
// The wait sleeps until the work's thread notifies its signal or a message
// arrives, and lets the window handle its messages only when it woke without
// the work done, at least every kServeInterval. It waits before it pumps:
// under Wine every pump is a trip to the wine server, and work just handed
// over needs a moment anyway; a message that came meanwhile is handled by
// the pump after the wait. So a wait costs next to nothing beyond the work.
//
// The work is stopped through a std::stop_source: the work watches its
// token (or a std::stop_callback on it passes the stop on). Once the
// operation wants the work stopped (the window asked to close, ESC), the
// wait requests the stop and goes on serving the window until the work has
// ended, so nothing of it outlives the operation.
#include <chrono>
#include <stop_token>

#include "host/OperationHost.h"
#include "platform/WakeSignal.h"

namespace tokoroya::host {

// The longest the window goes unserved while an operation waits.
inline constexpr std::chrono::milliseconds kServeInterval{10};

enum class WaitEnd {
    Finished,  // the work ended; no stop was asked of it
    Stopped,   // the work ended after the wait asked it to stop
};

// What a wait shows before each pump when it shows nothing.
struct NothingToShow {
    void operator()() const {}
};

// Waits, serving the window, until `finished()` holds. `signal` is notified
// by the work's thread whenever `finished()` may have changed. Before each
// sleep `stopWanted()` is asked, until it first says yes; then `work` is
// asked to stop. `beforePump()` runs before each pump (to show how far the
// work has come). An exception from the pump leaves at once; the work's
// owner stops it then.
template <typename Finished, typename StopWanted, typename BeforePump = NothingToShow>
WaitEnd waitServingWindow(OperationHost& host, platform::WakeSignal& signal, std::stop_source work,
                          Finished finished, StopWanted stopWanted, BeforePump beforePump = {})
{
    while (!finished()) {
        if (!work.stop_requested() && stopWanted())
            work.request_stop();
        host.waitForSignalOrMessage(signal, kServeInterval);
        if (finished())
            break;
        beforePump();
        host.processMessages();
    }
    return work.stop_requested() ? WaitEnd::Stopped : WaitEnd::Finished;
}

} // namespace tokoroya::host
