#pragma once
// What the write-back and the take-back need of the window while they
// change the log: besides the status line, the message pump and close
// requests, a wait that wakes on a signal or a window message (while the
// copy of the log runs on a thread of its own) and the task-bar progress.
#include <chrono>

#include "platform/WakeSignal.h"
#include "rows/Counters.h"

namespace tokoroya::writeback {

class LogChangeHost : public rows::OperationHost {
public:
    // Returns when `signal` is notified, a message arrives or `timeout`
    // passed. Does not process the messages.
    virtual void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) = 0;
    // `done` of `total` on the task-bar button.
    virtual void showProgress(int done, int total) = 0;
};

} // namespace tokoroya::writeback
