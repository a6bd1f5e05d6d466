#pragma once
// The pump inside an operation's loop over contacts, by time rather than
// after every contact. Under Wine one look into an empty message queue costs
// about as much as reading a contact, so a pump after each would cost a
// listing a sixth of its time. Pumping when a few milliseconds have passed
// since the last pump keeps what the user does meanwhile (ESC, a close, a
// repaint) answered as soon as anyone can tell, for a small part of the cost.
#include <chrono>
#include <utility>

#include "host/OperationHost.h"
#include "platform/Pace.h"

namespace tokoroya::host {

// The longest a loop goes between two pumps, beyond the step it is in.
inline constexpr std::chrono::milliseconds kLoopPumpInterval{5};

class PacedPump {
public:
    using Clock = platform::Pace::Clock;

    explicit PacedPump(OperationHost& host, Clock clock = std::chrono::steady_clock::now)
        : host_(host), pace_(kLoopPumpInterval, std::move(clock))
    {
    }

    // A step of the loop: the window handles its messages at the first step
    // and whenever kLoopPumpInterval has passed since it last did. False
    // once the window was asked to close.
    bool step()
    {
        stepped_ = true;
        return pace_.due() ? pump() : true;
    }

    // The loop's end: once it had a step, the window handles its messages
    // once more, so what came since the last pump is not left for later.
    void finish()
    {
        if (stepped_)
            pump();
    }

private:
    // The time is taken when the pump is over: what the window did in it
    // (a repaint, a handler the user started) does not shorten the next
    // turn.
    bool pump()
    {
        host_.processMessages();
        pace_.done();
        return !host_.closeRequested();
    }

    OperationHost& host_;
    platform::Pace pace_;
    bool stepped_ = false;
};

} // namespace tokoroya::host
