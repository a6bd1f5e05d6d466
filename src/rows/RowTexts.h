#pragma once
// What each column of the list shows for a row, as Shift-JIS text.
#include <cstdint>
#include <string>

#include "rows/Columns.h"
#include "rows/ContactRow.h"

namespace tokoroya::rows {

// `position` is the row's 0-based place in the list.
std::string cellText(const ContactRow& row, int position, Column column);

// 根拠: where the row's proposal came from ("免許情報", "免許情報（N 日前に
// 取得）" for a kept answer, either with "・N 年前の交信" for a contact more
// than a year old; "ログの Code"; a portable row's note or why it has none);
// empty for a row that proposes nothing.
std::string groundText(const ContactRow& row);

// 結果: what ログ更新 or 元に戻す did to the row; empty for nothing.
std::string resultText(RowResult result);

// "%5d" and "%04X", as colUpdateNo and colFlag show them.
std::string formatRowNumber(int rowNumber);
std::string formatFlagWord(std::uint32_t flagWord);

} // namespace tokoroya::rows
