#pragma once
// The main window as the operations see it while they run: the status line,
// the message pump and what the user asked for meanwhile. The hosts hold
// plain values and small callables that the window hands them, never the
// form itself.
#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "platform/WakeSignal.h"
#include "rows/Counters.h"
#include "ui/Widgets.h"

namespace tokoroya::shell {

// What every host passes on to the window.
struct WindowLink {
    ui::Application& application;
    std::function<void(const std::wstring&)> showStatus;
    std::function<void(const std::wstring&)> showProgressText;  // painted at a human pace
    std::function<void()> paintDueProgress;  // a progress text kept back whose turn has come
    std::function<bool()> closeAsked;  // the window was asked to close
    std::function<bool()> abortAsked;  // ESC was pressed
};

template <class Interface>
class HostOf : public Interface {
public:
    explicit HostOf(WindowLink link) : link_(std::move(link)) {}

    void showStatus(const std::wstring& text) override { link_.showStatus(text); }
    void showProgressText(const std::wstring& text) override { link_.showProgressText(text); }
    // Every pump is also a turn for a progress text kept back, so a run
    // that waits long on one row still shows where it stands.
    void processMessages() override
    {
        link_.paintDueProgress();
        link_.application.processMessages();
    }
    bool closeRequested() const override { return link_.closeAsked(); }

protected:
    WindowLink link_;
};

using WindowHost = HostOf<rows::OperationHost>;

// The window as the write-back and the take-back see it.
template <class Interface>
class LogChangeWindow : public HostOf<Interface> {
public:
    using HostOf<Interface>::HostOf;

    void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) override
    {
        this->link_.application.waitForSignalOrMessage(signal, timeout);
    }
    void showProgress(int done, int total) override { this->link_.application.setProgress(done, total); }
};

} // namespace tokoroya::shell
