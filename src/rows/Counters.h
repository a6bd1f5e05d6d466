#pragma once
// The three figures that head every counting status line.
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

} // namespace tokoroya::rows
