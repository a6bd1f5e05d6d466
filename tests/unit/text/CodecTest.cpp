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

// Windows gives '?' for every UTF-16 unit that code page 932 cannot map, and
// says that it did: one for a character of the BMP, two for one beyond it,
// Unicode tag characters (U+E0000 to U+E007F) included. So does this codec
// everywhere.
TEST(Codec, WhatShiftJisLacksBecomesQuestionMarksAsOnWindows)
{
    struct Case {
        const char* name;
        std::wstring wide;
        std::string sjis;
        bool lossy;
    };
    const Case cases[] = {
        {"plain", L"A\u6771", "A\x93\x8C", false},
        {"a question mark is no loss", L"?", "?", false},
        {"sign outside code page 932", L"A\u263AB", "A?B", true},
        {"tag letter a", L"A" + codePointToWide(0xE0061) + L"B", "A??B", true},
        {"first and last tag characters", codePointToWide(0xE0000) + codePointToWide(0xE007F), "????", true},
        {"emoji between Japanese", L"\u6771" + codePointToWide(0x1F600) + L"\u6771", "\x93\x8C??\x93\x8C", true},
    };
    for (const Case& c : cases) {
        bool lossy = !c.lossy;
        EXPECT_EQ(wideToSjis(c.wide, lossy), c.sjis) << c.name;
        EXPECT_EQ(lossy, c.lossy) << c.name;
        EXPECT_EQ(wideToSjis(c.wide), c.sjis) << c.name;
    }
}

TEST(Codec, CodePointsBecomeWideText)
{
    EXPECT_EQ(codePointToWide(0x41), L"A");
    EXPECT_EQ(codePointToWide(0x6771), L"\u6771");
    EXPECT_EQ(wideToUtf8(codePointToWide(0x1F600)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(wideToUtf8(codePointToWide(0xE0061)), "\xF3\xA0\x81\xA1");
    const std::wstring replacement(1, static_cast<wchar_t>(0xFFFD));
    EXPECT_EQ(codePointToWide(0xD800), replacement) << "a surrogate is no character";
    EXPECT_EQ(codePointToWide(0x110000), replacement) << "beyond Unicode";
}
