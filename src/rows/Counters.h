#pragma once
// The three counters that head every counting status line, and the one
// interface through which a long operation talks to the window it runs in.
#include <cstdint>
#include <string>

namespace tokoroya::rows {

struct Counters {
    std::int32_t checkedCount = 0;  // rows whose check mark is on
    std::int32_t listedCount = 0;   // rows the last listing added
    std::int32_t periodCount = 0;   // contacts of the period the last listing read

    // " ログ更新対象 %d／%d／%d"
    std::wstring text() const
    {
        return L" ログ更新対象 " + std::to_wstring(checkedCount) + L"／" + std::to_wstring(listedCount) + L"／"
               + std::to_wstring(periodCount);
    }
};

// What a listing, lookup run, code resolution or write-back needs of the
// window while it works.
class OperationHost {
public:
    virtual ~OperationHost() = default;
    // Replaces the status line.
    virtual void showStatus(const std::wstring& text) = 0;
    // One pass over the window's pending messages (repaint and input).
    virtual void processMessages() = 0;
    // The window was asked to close: stop calling the log library, close
    // what was opened and return.
    virtual bool closeRequested() const = 0;
};

} // namespace tokoroya::rows
