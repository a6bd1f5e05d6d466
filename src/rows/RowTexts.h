#pragma once
// What each column of the list shows for a row, as Shift-JIS text.
#include <cstdint>
#include <string>

#include "rows/Columns.h"
#include "rows/ContactRow.h"

namespace tokoroya::rows {

// `position` is the row's 0-based place in the list.
std::string cellText(const ContactRow& row, int position, Column column);

// "%5d" and "%04X", as colUpdateNo and colFlag show them.
std::string formatRowNumber(int rowNumber);
std::string formatFlagWord(std::uint32_t flagWord);

} // namespace tokoroya::rows
