#pragma once
// Which operation runs, and what a command, F5, ESC or a close does while
// one runs. A listing, a lookup run, a write-back and a take-back each pump
// messages, so any of these can arrive in the middle of one. The window asks
// the gate before it acts; the gate touches no control.
namespace tokoroya::shell {

enum class Operation { None, Listing, Lookup, WriteBack, TakeBack };

class OperationGate {
public:
    enum class Answer {
        Run,     // start it now
        Defer,   // it runs once the running operation has ended
        Refuse,  // it does not run
    };

    // A command (a click, a changed control, F5) asks to start `operation`.
    // A listing asked for while a listing or a write-back runs is deferred:
    // it would rebuild the index the first has open, or replace the rows
    // being written; it runs once afterwards, so the controls and the list
    // agree again. Anything else asked for meanwhile is refused, and so is
    // everything once the window is closing or closed.
    Answer request(Operation operation);
    // F5 re-lists only into a window where nothing runs.
    bool refreshAllowed() const { return running_ == Operation::None && !closeRequested_ && !closed_; }

    void begin(Operation operation);
    void end() { running_ = Operation::None; }
    Operation running() const { return running_; }
    // A deferred listing is due now (once per request made meanwhile, and
    // never after a close request).
    bool takeDeferredListing();

    // ESC: the running operation stops at its next look. It stays asked
    // until the next operation begins.
    void escape() { abortRequested_ = true; }
    bool abortRequested() const { return abortRequested_; }

    // The window asks to close. It closes only between operations; one that
    // runs is asked to end first (closeRequested), and the window closes
    // once it has returned (closeDue).
    bool mayClose();
    bool closeRequested() const { return closeRequested_; }
    bool closeDue() const { return closeRequested_ && !closed_ && running_ == Operation::None; }
    void closed() { closed_ = true; }

private:
    Operation running_ = Operation::None;
    bool relistPending_ = false;
    bool abortRequested_ = false;
    bool closeRequested_ = false;
    bool closed_ = false;
};

} // namespace tokoroya::shell
