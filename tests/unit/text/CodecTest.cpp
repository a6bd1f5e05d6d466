#include <gtest/gtest.h>

#include "text/Codec.h"

using namespace tokoroya::text;

TEST(Codec, ShiftJisRoundTripsThroughUtf16)
{
    struct Case { std::string sjis; std::wstring wide; };
    const Case cases[] = {
        {"", L""},
        {"JA1ABC", L"JA1ABC"},
        {"\x93\x8C\x8B\x9E\x93\x73", L"\u6771\u4EAC\u90FD"},          // 東京都
        {"\x83\x96", L"\u30F6"},                                      // ヶ
        {"\x87\x40", L"\u2460"},                                      // ① (NEC row 13)
        {"\x81\x60", L"\uFF5E"},                                      // ～ as code page 932 maps it
        {"\x81\x40", L"\u3000"},                                      // full-width space
        {"\xB1", L"\uFF71"},                                          // half-width ｱ
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sjisToWide(c.sjis), c.wide);
        EXPECT_EQ(wideToSjis(c.wide), c.sjis);
    }
}

TEST(Codec, Utf8ToShiftJis)
{
    EXPECT_EQ(utf8ToSjis("\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD"), "\x93\x8C\x8B\x9E\x93\x73");
    EXPECT_EQ(utf8ToSjis("\xE3\x80\x90\xE5\x85\x8D"), "\x81\x79\x96\xC6");                    // 【免
    EXPECT_EQ(sjisToUtf8("\x81\x79\x96\xC6"), "\xE3\x80\x90\xE5\x85\x8D");
}

TEST(Codec, UnconvertibleTextBecomesReplacementNotFailure)
{
    // An emoji has no Shift-JIS form.
    const std::string sjis = wideToSjis(std::wstring(L"A") + static_cast<wchar_t>(0x263A) + L"B");
    EXPECT_EQ(sjis, "A?B");
    // A lone lead byte and a broken pair still give text with the rest intact.
    const std::wstring wide = sjisToWide("A\x81");
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide.front(), L'A');
    const std::wstring broken = sjisToWide(std::string("\xFF" "B", 2));
    ASSERT_FALSE(broken.empty());
    EXPECT_EQ(broken.back(), L'B');
}
