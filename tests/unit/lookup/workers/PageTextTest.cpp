/*
 * Checks pageTextFromBody, which turns a UTF-8 response body into the worker's page text. Line
 * ends become CRLF, with one after the last line, and one leading byte-order mark is dropped. The
 * rest is converted to Shift-JIS, with characters it lacks written as decimal references.
 */
#include <gtest/gtest.h>

#include "lookup/workers/PageText.h"
#include "text/Codec.h"

using tokoroya::lookup::pageTextFromBody;
using tokoroya::text::utf8ToSjis;

TEST(PageText, EndsEveryLineWithCrLf)
{
    struct Case { std::string body, text; };
    // CR, LF and CRLF each count as one line end, but LF followed by CR counts as two, as does CR
    // followed by CRLF. An empty body stays empty rather than becoming a lone CRLF.
    const Case cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\n", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n"},
        {"a\r\r\nb", "a\r\n\r\nb\r\n"},
        {"\n", "\r\n"},
        {"\r", "\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n"},
        {"\t x \t", "\t x \t\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageTextFromBody(c.body), c.text) << c.body;
}

TEST(PageText, SkipsByteOrderMarkAndConvertsToShiftJis)
{
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(pageTextFromBody(bom), "");
    EXPECT_EQ(pageTextFromBody(bom + "a\nb"), pageTextFromBody("a\nb"));
    // The second mark is kept as an ordinary character, and Shift-JIS lacks it, so it comes out as
    // a reference.
    EXPECT_EQ(pageTextFromBody(bom + bom + "a"), "&#65279;a\r\n") << "only one mark is skipped";
    EXPECT_EQ(pageTextFromBody("東京都港区\n（JA1ABC）"), utf8ToSjis("東京都港区\r\n（JA1ABC）\r\n"));
    // Compared with fixed bytes rather than with utf8ToSjis, so this expectation does not rest on
    // the same converter the code under test uses.
    EXPECT_EQ(pageTextFromBody("東京都港区"), "\x93\x8C\x8B\x9E\x93\x73\x8D\x60\x8B\xE6\r\n");
}

// Shift-JIS has no form for these: each stays known as a decimal character
// reference, not a '?' that could be a question mark of the page.
TEST(PageText, KeepsWhatShiftJisLacksAsCharacterReferences)
{
    struct Case { const char* name; std::string body, text; };
    const Case cases[] = {
        {"emoji", "a\xF0\x9F\x98\x80" "b", "a&#128512;b\r\n"},
        {"smiling face, beside a real question mark", "\xE2\x98\xBA?", "&#9786;?\r\n"},
        {"tag character", "\xF3\xA0\x81\xA1", "&#917601;\r\n"},
        {"broken UTF-8", "a\xFF", "a&#65533;\r\n"},
        {"between Japanese", "東\xF0\x9F\x98\x80京", utf8ToSjis("東&#128512;京\r\n")},
        {"a reference in the page stays as it came", "&#128512;", "&#128512;\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageTextFromBody(c.body), c.text) << c.name;
}
