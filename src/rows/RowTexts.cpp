/*
 * Turns one contact row into the narrow text each list column shows. Log fields come back as
 * stored and numbers go through fixed snprintf formats. The ground and result words are built as
 * wide text and converted with text::wideToSjis. cellText picks the cell by column, and groundText
 * and resultText are its two computed cells.
 */
#include "rows/RowTexts.h"

#include <cstdio>
#include <string_view>

#include "text/Codec.h"

namespace tokoroya::rows {
namespace {

// Built from the row's answer age: keptDays 12 and contactYears 3 give "免許情報（12 日前に取得）・3 年前の交信",
// and no kept days with 0 years give just "免許情報".
std::wstring licenceGround(const AnswerAge& age)
{
    std::wstring ground = L"免許情報";
    if (age.keptDays)
        ground += L"（" + std::to_wstring(*age.keptDays) + L" 日前に取得）";
    if (age.contactYears > 0)
        ground += L"・" + std::to_wstring(age.contactYears) + L" 年前の交信";
    return ground;
}

std::wstring_view resultWords(RowResult result)
{
    switch (result) {
    // None has no words and falls through to the empty view below, which becomes an empty cell.
    case RowResult::None: break;
    case RowResult::Written: return L"書き込み済み";
    case RowResult::Same: return L"同じ内容";
    case RowResult::ChangedSince: return L"変更済みのため書かず";
    case RowResult::Unreadable: return L"読めず";
    case RowResult::WriteFailed: return L"書き込み失敗";
    case RowResult::Stopped: return L"中止のため書かず";
    case RowResult::Busy: return L"混み合い";
    case RowResult::PutBack: return L"元に戻した";
    case RowResult::ChangedSinceWritten: return L"変更されていたため戻さず";
    case RowResult::AsBefore: return L"元のまま";
    }
    return {};
}

} // namespace

std::string groundText(const ContactRow& row)
{
    // The checks run in this order, so a row whose place came from its notes shows its own ground
    // even if it also proposes a log Code or a licence answer.
    if (row.placeFromNotes)
        return row.ground;
    if (row.proposesPlaceOfLogCode())
        return text::wideToSjis(L"ログの Code");
    if (row.proposesLicenceAnswer())
        return text::wideToSjis(licenceGround(row.answerAge));
    return {};
}

std::string resultText(RowResult result) { return text::wideToSjis(resultWords(result)); }

std::string formatRowNumber(int rowNumber)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%5d", rowNumber);
    return buffer;
}

std::string formatFlagWord(std::uint32_t flagWord)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(flagWord));
    return buffer;
}

std::string cellText(const ContactRow& row, int position, Column column)
{
    const loglib::LogFields& log = row.log;
    switch (column) {
    // The update number is 1-based: position 0 shows as "    1", padded to five places.
    case colUpdateNo: return formatRowNumber(position + 1);
    case colLicenceAddress: return std::string(row.licenceAddress());
    case colFoundCode: return row.foundCode;
    case colNo: return std::to_string(row.recordNumber);
    case colCall: return log.call;
    case colQth: return log.qth;
    case colCode: return log.code;
    case colDate: return log.date;
    case colTime: return log.time;
    case colHis: return log.his;
    case colMy: return log.my;
    case colFreq: return log.freq;
    case colMode: return log.mode;
    case colGL: return log.gl;
    case colQsl: return log.qsl;
    case colName: return log.name;
    case colRemarks1: return log.remarks1;
    case colRemarks2: return log.remarks2;
    case colFlag: return formatFlagWord(row.flagWord);
    case colGround: return groundText(row);
    case colResult: return resultText(row.result);
    }
    return {};
}

} // namespace tokoroya::rows
