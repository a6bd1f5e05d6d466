#pragma once
// An operation host with no window behind it, for tests that run an
// operation by itself: it shows nothing, has no messages to handle, waits
// only for the signal, and no one asks to stop. A test overrides what it
// watches or steers.
#include "host/OperationHost.h"

namespace tokoroya::test {

class NoWindow : public host::OperationHost {
public:
    virtual ~NoWindow() = default;

    void showStatus(const std::wstring&) override {}
    void showProgressText(const std::wstring& text) override { showStatus(text); }
    void showProgress(int, int) override {}
    void processMessages() override {}
    void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) override
    {
        signal.waitFor(timeout);
    }
    bool abortRequested() const override { return false; }
    bool closeRequested() const override { return false; }
};

} // namespace tokoroya::test
