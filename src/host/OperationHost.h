#pragma once
// The window as a long operation sees it while it runs: the listing, the
// lookup run, the code resolution, the write-back and the take-back each
// use what they need of this one interface, and the window implements it
// once. Everything an operation may reach of the window is here: the status
// line, the task-bar progress, the message pump and the one wait, and what
// the user asked for meanwhile.
#include <chrono>
#include <string>

#include "platform/WakeSignal.h"

namespace tokoroya::host {

class OperationHost {
public:
    // Replaces the status line.
    virtual void showStatus(const std::wstring& text) = 0;
    // Replaces the status line with how far the operation has come. The
    // window paints such texts at its own pace; the last one is painted
    // before the next showStatus.
    virtual void showProgressText(const std::wstring& text) = 0;
    // `done` of `total` on the task-bar button.
    virtual void showProgress(int done, int total) = 0;

    // One pass over the window's pending messages (repaint and input).
    virtual void processMessages() = 0;
    // Returns when `signal` is notified, a message arrives or `timeout`
    // passed; the messages are left for processMessages.
    virtual void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) = 0;

    // ESC was pressed since the operation began.
    virtual bool abortRequested() const = 0;
    // The window was asked to close: stop calling the log library, close
    // what was opened and return.
    virtual bool closeRequested() const = 0;

protected:
    ~OperationHost() = default;
};

} // namespace tokoroya::host
