#pragma once
// The three figures that head every counting status line, and the one
// interface through which a long operation talks to the window it runs in.
#include <cstdint>
#include <string>

#include "rows/ContactRows.h"

namespace tokoroya::rows {

// The checked rows, as the rows count them, and the two counts of the last
// listing.
class Counters {
public:
    explicit Counters(const ContactRows& rows) : rows_(&rows) {}

    std::int32_t listedCount = 0;  // rows the last listing added
    std::int32_t periodCount = 0;  // contacts of the period the last listing read

    int checkedCount() const { return rows_->checkedCount(); }

    // " ログ更新対象 %d／%d／%d"
    std::wstring text() const { return text(checkedCount()); }
    // The same with the figure a run shows for the rows it has gone through.
    std::wstring text(int checkedSoFar) const
    {
        return L" ログ更新対象 " + std::to_wstring(checkedSoFar) + L"／" + std::to_wstring(listedCount) + L"／"
               + std::to_wstring(periodCount);
    }

private:
    const ContactRows* rows_;
};

// What a listing, lookup run, code resolution or write-back needs of the
// window while it works.
class OperationHost {
public:
    virtual ~OperationHost() = default;
    // Replaces the status line.
    virtual void showStatus(const std::wstring& text) = 0;
    // Replaces the status line with how far a running operation has come.
    // The window may paint such texts at its own pace, as long as the last
    // one is painted before the next showStatus; a host that paints every
    // text may leave this as it is.
    virtual void showProgressText(const std::wstring& text) { showStatus(text); }
    // One pass over the window's pending messages (repaint and input).
    virtual void processMessages() = 0;
    // The window was asked to close: stop calling the log library, close
    // what was opened and return.
    virtual bool closeRequested() const = 0;
};

} // namespace tokoroya::rows
