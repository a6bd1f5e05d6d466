// What 根拠 and 結果 show for a row.
#include "rows/RowTexts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/Codec.h"

namespace tokoroya::rows {
namespace {

// Cell texts are Shift-JIS bytes, so they are widened here to compare against wide literals.
std::wstring shown(const std::string& sjis) { return text::sjisToWide(sjis); }

// Found and NoRecord both begin with 免許情報. A kept answer adds its days, where 0 days is still
// shown and only a missing value shows none, and a contact older than 0 years adds its years. Busy
// and not looked up give empty text even with 30 years.
TEST(GroundText, SaysWhereTheProposalCameFromAndHowOldItIs)
{
    struct Case {
        const char* what;
        Lookup lookup;
        std::optional<int> keptDays;
        int contactYears;
        std::wstring ground;
    };
    const Case cases[] = {
        {"received in this run", Lookup::AddressFound, std::nullopt, 0, L"免許情報"},
        {"kept", Lookup::AddressFound, 12, 0, L"免許情報（12 日前に取得）"},
        {"kept today", Lookup::NoRecord, 0, 0, L"免許情報（0 日前に取得）"},
        {"old contact", Lookup::NoRecord, std::nullopt, 1, L"免許情報・1 年前の交信"},
        {"kept, old contact", Lookup::AddressFound, 3, 30, L"免許情報（3 日前に取得）・30 年前の交信"},
        {"busy: nothing proposed", Lookup::ServiceBusy, std::nullopt, 30, L""},
        {"not looked up", Lookup::NotLookedUp, std::nullopt, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContactRow row;
        row.flagWord = flag::kEmptyMask;
        row.lookup = c.lookup;
        // The order is days kept, then years since the contact, matching the {12, 3} age used in
        // the rows test.
        row.answerAge = {c.keptDays, c.contactYears};
        EXPECT_EQ(shown(groundText(row)), c.ground);
        // The 根拠 column must show exactly what groundText returns.
        EXPECT_EQ(shown(cellText(row, 0, colGround)), c.ground);
    }
}

// With kQthEmpty and no place found, the ground is the licence text with both ages. Once
// foundPlace is set, the place counts as coming from the log's Code, and the ages are no longer
// shown.
TEST(GroundText, NamesTheLogsCodeOrTheNoteForAPlaceThatCameFromThem)
{
    ContactRow codeOnly;
    codeOnly.flagWord = flag::kQthEmpty;
    codeOnly.lookup = Lookup::AddressFound;
    codeOnly.answerAge = {5, 30};
    EXPECT_EQ(shown(groundText(codeOnly)), L"免許情報（5 日前に取得）・30 年前の交信") << "its Code not in the master";
    codeOnly.foundPlace = text::wideToSjis(L"東京都千代田区");
    EXPECT_EQ(shown(groundText(codeOnly)), L"ログの Code");

    ContactRow portable;
    // A place taken from the notes shows the stored ground text unchanged, so the bytes are
    // compared directly without widening.
    portable.flagWord = flag::kEmptyMask | flag::kNotPlain;
    portable.placeFromNotes = true;
    portable.ground = "Remarks1: JCC#1002";
    EXPECT_EQ(groundText(portable), "Remarks1: JCC#1002");
}

// Each result has its own words, and None shows nothing.
TEST(ResultText, NamesWhatTheRunDidToTheRow)
{
    const std::pair<RowResult, std::wstring> cases[] = {
        {RowResult::None, L""},
        {RowResult::Written, L"書き込み済み"},
        {RowResult::Same, L"同じ内容"},
        {RowResult::ChangedSince, L"変更済みのため書かず"},
        {RowResult::Unreadable, L"読めず"},
        {RowResult::WriteFailed, L"書き込み失敗"},
        {RowResult::Stopped, L"中止のため書かず"},
        {RowResult::Busy, L"混み合い"},
        {RowResult::PutBack, L"元に戻した"},
        {RowResult::ChangedSinceWritten, L"変更されていたため戻さず"},
        {RowResult::AsBefore, L"元のまま"},
    };
    // A fresh row for each case means only the result differs between the cells.
    for (const auto& [result, words] : cases) {
        ContactRow row;
        row.result = result;
        EXPECT_EQ(shown(cellText(row, 0, colResult)), words);
    }
}

} // namespace
} // namespace tokoroya::rows
