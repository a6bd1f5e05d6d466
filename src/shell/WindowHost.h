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

// Sets a flag for the length of a scope, also when the scope ends by an
// exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace tokoroya::shell
