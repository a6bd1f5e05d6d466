#pragma once
// The 21 columns of the contact list, in their order, and the row flag word.
// Column 0 is the row's caption with its check box; column N > 0 is sub-item
// N - 1. After the log's 19 come where each row's proposal came from (根拠)
// and what ログ更新 or 元に戻す did to it (結果); the window shows those two
// right after コード.
#include <array>
#include <cstdint>
#include <string_view>

namespace tokoroya::rows {

enum Column : int {
    colUpdateNo = 0,
    colLicenceAddress,
    colFoundCode,
    colNo,
    colCall,
    colQth,
    colCode,
    colDate,
    colTime,
    colHis,
    colMy,
    colFreq,
    colMode,
    colGL,
    colQsl,
    colName,
    colRemarks1,
    colRemarks2,
    colFlag,
    colGround,
    colResult,
};

inline constexpr int kColumnCount = 21;

struct ColumnSpec {
    Column column;
    std::wstring_view caption;
    int width;
};

inline constexpr std::array<ColumnSpec, kColumnCount> kColumns{{
    {colUpdateNo, L"更新/No", 80},
    {colLicenceAddress, L"無線局免許等情報の住所", 190},
    {colFoundCode, L"コード", 64},
    {colNo, L"No", 64},
    {colCall, L"Call", 100},
    {colQth, L"QTH", 190},
    {colCode, L"Code", 64},
    {colDate, L"Date", 80},
    {colTime, L"Time", 64},
    {colHis, L"His", 44},
    {colMy, L"My", 44},
    {colFreq, L"Freq", 74},
    {colMode, L"Mode", 50},
    {colGL, L"G.L", 64},
    {colQsl, L"QSL", 44},
    {colName, L"Name", 120},
    {colRemarks1, L"Remarks1", 300},
    {colRemarks2, L"Remarks2", 300},
    {colFlag, L"Flag", 54},
    // Each as wide as its usual texts, "免許情報（12 日前に取得）" and
    // "変更済みのため書かず" (a longer one is cut where the column ends), and
    // no wider: both stand in view beside Call at the window's first size.
    {colGround, L"根拠", 188},
    {colResult, L"結果", 152},
}};

// Row flag word, shown in colFlag as "%04X".
namespace flag {
inline constexpr std::uint16_t kCodeEmpty = 0x01;
inline constexpr std::uint16_t kQthEmpty = 0x02;
inline constexpr std::uint16_t kNoLicenceText = 0x04;
inline constexpr std::uint16_t kNotPlain = 0x08;
inline constexpr std::uint16_t kShowAll = 0x10;
inline constexpr std::uint16_t kEmptyMask = kCodeEmpty | kQthEmpty;
} // namespace flag

} // namespace tokoroya::rows
