#pragma once
// Reading numbers back from list cells.
#include <cstdint>
#include <string>
#include <string_view>

namespace tokoroya::shell {

// colFlag: hexadecimal; leading white space skipped, parsing stops at the
// first character that is no hex digit; an empty text gives 0.
std::uint32_t parseFlagWord(std::wstring_view text);

// colNo: decimal; leading white space skipped, a sign accepted, parsing
// stops at the first character that is no digit; no digits give 0. Values
// beyond 32 bits saturate.
std::int32_t parseRecordNumber(std::wstring_view text);

// colFlag's two low bits equal 2: the log has a Code but no QTH.
bool isCodeOnlyRow(std::wstring_view flagText);

// "%04X" and "%5d" as the listing writes them.
std::wstring formatFlagWord(std::uint32_t flagWord);
std::wstring formatRowNumber(int rowNumber);

} // namespace tokoroya::shell
