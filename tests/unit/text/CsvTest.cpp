// The CSV of the program's own files: fields quoted only where they must
// be and read back exactly, lines that are not well-formed CSV told apart,
// and a file's bytes split into lines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/Csv.h"

namespace tokoroya::text {
namespace {

using Fields = std::vector<std::string>;

// Each text must come out of csvField as the listed field, and csvFields must read that field back
// alone and also twice joined by a comma. A field is quoted only when it holds a comma, a quote,
// CR or LF, or has a space at either end. Inner quotes are doubled, so a lone quote becomes four
// quote characters. Plain text, inner spaces and multibyte text pass unchanged, and the empty text
// stays an empty, unquoted field.
TEST(Csv, AFieldIsQuotedOnlyWhereItMustBeAndReadsBackAsItWas)
{
    const struct {
        std::string text;
        std::string field;
    } cases[] = {
        {"", ""},
        {"JA1WAA", "JA1WAA"},
        {"in side", "in side"},
        {"東京都千代田区", "東京都千代田区"},
        {"1,2", "\"1,2\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"a\r\nb", "\"a\r\nb\""},
        {"a\nb", "\"a\nb\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvField(c.text), c.field);
        EXPECT_EQ(csvFields(csvField(c.text)), Fields{c.text});
        EXPECT_EQ(csvFields(csvField(c.text) + "," + csvField(c.text)), (Fields{c.text, c.text}));
    }
}

// An empty line is one empty field, not none, and a trailing comma adds an empty field, so "a,"
// gives two. Quoted fields may hold commas and doubled quotes, each doubled pair read back as one
// quote.
TEST(Csv, WellFormedLinesGiveTheirFields)
{
    const struct {
        std::string line;
        Fields fields;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a,b,,d", {"a", "b", "", "d"}},
        {",", {"", ""}},
        {"a,", {"a", ""}},
        {"\"\"", {""}},
        {"\"\",\"\"", {"", ""}},
        {"JA1AAA,2026/12/17,住所,\"東京都千代田区1-2, 3\"", {"JA1AAA", "2026/12/17", "住所", "東京都千代田区1-2, 3"}},
        {"\"JA1AAA\",\"2026/12/17\"", {"JA1AAA", "2026/12/17"}},
        {"x,\"東京都\"\"港区\"\"\",y", {"x", "東京都\"港区\"", "y"}},
        {"\"a,\"\"b\"\",c\"", {"a,\"b\",c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(csvFields(c.line), c.fields);
    }
}

// csvFields gives std::nullopt rather than a partial result in each case: unbalanced quotes, a
// quote anywhere but around a whole field, or a space between a quote and its comma.
TEST(Csv, ALineThatIsNotWellFormedGivesNothing)
{
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"line cut inside a quote", "JA1AAA,2026/12/17,住所,\"東京都千代"},
        {"a lone quote", "\""},
        {"a doubled quote that leaves the quote open", "\"a\"\""},
        {"text after a closing quote", "JA1AAA,2026/12/17,住所,\"東京都\"港区"},
        {"a space after a closing quote", "\"a\" ,b"},
        {"quote inside an unquoted field", "JA1AAA,2026/12/17,住所,東京\"都"},
        {"quote at the end of an unquoted field", "a,b\""},
        {"space before an opening quote", "a, \"b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(csvFields(c.line), std::nullopt);
    }
}

// csvLines skips a UTF-8 byte order mark only at the very start, splits at LF with or without a CR
// before it, and keeps empty lines. ended is false for a last line with no LF, and a bare CR at
// the end is dropped from the text. Quotes play no part here, so an open quote does not join
// lines.
TEST(Csv, AFileIsSplitIntoLinesAfterItsByteOrderMark)
{
    using Lines = std::vector<std::pair<std::string, bool>>;
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"nothing", "", {}},
        {"only the mark", "\xEF\xBB\xBF", {}},
        {"mark and CR LF lines", "\xEF\xBB\xBF" "a,b\r\nc\r\n", {{"a,b", true}, {"c", true}}},
        {"no mark, LF only", "a\nb\n", {{"a", true}, {"b", true}}},
        {"a last line cut short", "a\r\nb,\"1", {{"a", true}, {"b,\"1", false}}},
        {"a line end cut between CR and LF", "a\r", {{"a", false}}},
        {"empty lines stay lines", "\r\n\na\r\n", {{"", true}, {"", true}, {"a", true}}},
        {"a quote left open ends with its line", "\"a\r\nb\r\n", {{"\"a", true}, {"b", true}}},
        {"a mark further on is text", "a\r\n\xEF\xBB\xBF" "b", {{"a", true}, {"\xEF\xBB\xBF" "b", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lines lines;
        // Each line's text is copied into a std::string so the pairs compare with the expected
        // list.
        for (const CsvLine& line : csvLines(c.bytes))
            lines.emplace_back(std::string(line.text), line.ended);
        EXPECT_EQ(lines, c.lines);
    }
}

} // namespace
} // namespace tokoroya::text
