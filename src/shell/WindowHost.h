#pragma once
// The main window as the operations see it while they run: the status line,
// the message pump and close requests.
#include <chrono>
#include <string>
#include <utility>

#include "rows/Counters.h"
#include "shell/TForm1.h"

namespace tokoroya::shell {

template <class Interface>
class HostOf : public Interface {
public:
    explicit HostOf(TForm1& form) : form_(form) {}

    void showStatus(const std::wstring& text) override { form_.showStatus(text); }
    void processMessages() override { form_.application().processMessages(); }
    bool closeRequested() const override { return form_.closeRequested(); }

protected:
    TForm1& form_;
};

using WindowHost = HostOf<rows::OperationHost>;

// The window as the write-back and the take-back see it.
template <class Interface>
class LogChangeWindow : public HostOf<Interface> {
public:
    using HostOf<Interface>::HostOf;

    void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) override
    {
        this->form_.application().waitForSignalOrMessage(signal, timeout);
    }
    void showProgress(int done, int total) override { this->form_.application().setProgress(done, total); }
};

} // namespace tokoroya::shell
