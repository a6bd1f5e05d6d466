/*
 * Checks the Shift-JIS byte-string helpers trim, findBytes, findChars, cutBytes, toUpper and
 * replaceAllChars against tables of cases. Many cases put an ASCII-valued trail byte, such as the
 * backslash of ソ, right after a lead byte, so a helper that walks bytes instead of characters
 * fails them. findBytes is tested beside findChars as the byte-wise contrast.
 */
#include <gtest/gtest.h>

#include "text/SjisText.h"

using namespace tokoroya::text;

// Shift-JIS bytes used below:
//   ソ 83 5C and 表 95 5C: trail byte '\'   ア 83 41: trail byte 'A'
//   ホ 83 7A: trail byte 'z'               あ 82 A0, い 82 A2
//   full-width space 81 40

TEST(SjisTrim, RemovesControlBytesAndSpacesOnly)
{
    struct Case { std::string in, out; };
    // Bytes up to the space, NUL included, go from both ends, but the two-byte full-width space is
    // text and stays.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\r\nJA1ABC\r\n\x01", "JA1ABC"},
        {"\x81\x40JA1\x81\x40", "\x81\x40JA1\x81\x40"},
        {std::string("\0A\0", 3), "A"},
        {"a b", "a b"},
        {"\x82\xA0 ", "\x82\xA0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trim(c.in), c.out) << c.in;
}

TEST(SjisSearch, CharacterWiseNeverMatchesAtTrailByte)
{
    struct Case { std::string text, needle; std::size_t bytes, chars; };
    // bytes is the byte-wise result and chars the character-wise one, npos when absent: in ア
    // followed by A, byte search hits the trail at 1 and character search goes on to 2. An empty
    // needle is found at 0.
    const Case cases[] = {
        {"\x83\x5C", "\\", 1, npos},
        {"\x83\x41", "A", 1, npos},
        {"\x83\x41" "A", "A", 1, 2},
        {"\x95\x5C\x83\x5C", "\x5C\x83", 1, npos},
        {"\x82\xA0\x82\xA2", "\x82\xA2", 2, 2},
        {"JA1ABC/1", "/", 6, 6},
        {"abc", "", 0, 0},
        {"", "x", npos, npos},
        {"\x83", "\x83", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findBytes(c.text, c.needle), c.bytes) << c.text;
        EXPECT_EQ(findChars(c.text, c.needle), c.chars) << c.text;
    }
}

TEST(SjisCut, NeverLeavesHalfACharacter)
{
    struct Case { std::string text; std::size_t max; std::string out; };
    // A limit that falls between a lead and its trail byte drops the lead too, so 3 bytes of あい
    // keep only あ; a lone lead byte at the very end is kept when it fits.
    const Case cases[] = {
        {"\x82\xA0\x82\xA2", 3, "\x82\xA0"},
        {"\x82\xA0\x82\xA2", 4, "\x82\xA0\x82\xA2"},
        {"\x82\xA0\x82\xA2", 1, ""},
        {"a\x82\xA0" "b", 2, "a"},
        {"a\x82\xA0" "b", 3, "a\x82\xA0"},
        {"abcdefg", 6, "abcdef"},
        {"abc", 0, ""},
        {"ab\x83", 3, "ab\x83"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutBytes(c.text, c.max), c.out) << c.text << " " << c.max;
}

TEST(SjisUpper, UpperCasesLettersButNotTrailBytes)
{
    EXPECT_EQ(toUpper("ja1abc/qrp"), "JA1ABC/QRP");
    // 0x7A after the lead 0x83 is the trail of ホ, not 'z', so only the following a is upper-cased.
    EXPECT_EQ(toUpper("\x83\x7A" "a"), "\x83\x7A" "A");
    EXPECT_EQ(toUpper(""), "");
}

// Both ケ become ヶ and 間 is left alone; the ASCII case replaces every J.
TEST(SjisReplace, ReplacesEveryCharacterWiseOccurrence)
{
    // ケ 83 50, ヶ 83 96; 間 8A 50 carries the trail byte 0x50 too.
    EXPECT_EQ(replaceAllChars("\x83\x50\x8A\x50\x83\x50", "\x83\x50", "\x83\x96"),
              "\x83\x96\x8A\x50\x83\x96");
    EXPECT_EQ(replaceAllChars("J1JE", "J", "N"), "N1NE");
    // The trail 0x5C of 表 is no backslash, so nothing is replaced.
    EXPECT_EQ(replaceAllChars("\x95\x5C", "\\", "/"), "\x95\x5C");
}
