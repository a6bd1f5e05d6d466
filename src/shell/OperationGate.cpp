/*
 * Decides for each request whether an operation runs, waits or is refused, going by the running
 * operation and the close flags; begin, end and closed keep those flags in step.
 */
#include "shell/OperationGate.h"

namespace tokoroya::shell {

OperationGate::Answer OperationGate::request(Operation operation)
{
    if (closed_ || closeRequested_)
        return Answer::Refuse;
    if (running_ == Operation::None)
        return Answer::Run;
    if (operation == Operation::Listing && (running_ == Operation::Listing || running_ == Operation::WriteBack)) {
        relistPending_ = true;
        return Answer::Defer;
    }
    return Answer::Refuse;
}

void OperationGate::begin(Operation operation)
{
    running_ = operation;
    abortRequested_ = false;
}

bool OperationGate::takeDeferredListing()
{
    // The pending flag is cleared either way, so a close request drops a deferred listing for
    // good.
    const bool due = relistPending_ && !closeRequested_;
    relistPending_ = false;
    return due;
}

bool OperationGate::mayClose()
{
    if (running_ == Operation::None)
        return true;
    closeRequested_ = true;
    return false;
}

} // namespace tokoroya::shell
