#pragma once
// Something done at most once per interval, on a clock that tests may
// replace: the window's pump inside a loop, the status line's progress, the
// list's repaints. Due before it was first done, then once the interval has
// passed since it was last done.
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace tokoroya::platform {

class Pace {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit Pace(std::chrono::milliseconds interval, Clock clock = std::chrono::steady_clock::now)
        : interval_(interval), clock_(std::move(clock))
    {
    }

    bool due() const { return !doneAt_ || clock_() - *doneAt_ >= interval_; }
    // It was done now: the interval counts from here.
    void done() { doneAt_ = clock_(); }

    // Another clock; the time it was last done, read on the old one, is
    // dropped.
    void setClock(Clock clock)
    {
        clock_ = std::move(clock);
        doneAt_.reset();
    }

private:
    std::chrono::milliseconds interval_;
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> doneAt_;
};

} // namespace tokoroya::platform
