/*
 * Keeps at most one unpainted progress text. Every painting, progress or not, restarts the pace,
 * and progressShowing_ records which kind went last.
 */
#include "shell/StatusPace.h"

#include <utility>

namespace tokoroya::shell {

StatusPace::StatusPace(Paint paint, Clock clock) : paint_(std::move(paint)), pace_(kProgressInterval, std::move(clock))
{
}

void StatusPace::show(const std::wstring& text)
{
    // The waiting progress goes first, so the lasting text is never covered by an older one.
    paintPending();
    paint(text, false);
}

void StatusPace::showProgress(std::wstring text)
{
    pending_ = std::move(text);
    if (progressShowing_)
        paintIfDue();
    else
        paintPending();
}

void StatusPace::paintIfDue()
{
    if (pending_ && pace_.due())
        paintPending();
}

void StatusPace::paintPending()
{
    if (!pending_)
        return;
    const std::wstring text = std::move(*pending_);
    pending_.reset();
    paint(text, true);
}

void StatusPace::paint(const std::wstring& text, bool progress)
{
    pace_.done();
    progressShowing_ = progress;
    paint_(text);
}

} // namespace tokoroya::shell
