#pragma once
// The status line at a human pace: a long operation reports its progress
// after every contact or row, far faster than anyone reads and than the
// window can afford to repaint (under Wine every repaint of the bar is a
// trip to the display). Progress texts follow one another at most every
// kProgressInterval; a text that comes sooner waits for the next turn. Any
// other status text is painted at once, after the waiting progress text, so
// the last progress painted is always the one for the last contact; and the
// first progress text after it is painted at once too, so a new stage (the
// first row written after the backup, say) shows the moment it begins.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/Pace.h"

namespace tokoroya::shell {

inline constexpr std::chrono::milliseconds kProgressInterval{40};

class StatusPace {
public:
    using Clock = platform::Pace::Clock;
    using Paint = std::function<void(const std::wstring&)>;

    explicit StatusPace(Paint paint, Clock clock = std::chrono::steady_clock::now);

    // A status line that stays: a final line or a failure.
    void show(const std::wstring& text);
    // A progress text, painted now if the last one painted is old enough or
    // another status text came after it, else kept until paintIfDue() or
    // show() comes.
    void showProgress(std::wstring text);
    // Paints the kept progress text once its turn has come.
    void paintIfDue();
    // Paints the kept progress text, due or not.
    void paintPending();

    // The clock that decides the turns (tests step in with one of their
    // own); the time of the last painting, read on the old one, is dropped.
    void setClock(Clock clock) { pace_.setClock(std::move(clock)); }

private:
    void paint(const std::wstring& text, bool progress);

    Paint paint_;
    platform::Pace pace_;
    std::optional<std::wstring> pending_;
    bool progressShowing_ = false;  // the text painted last was a progress text
};

} // namespace tokoroya::shell
