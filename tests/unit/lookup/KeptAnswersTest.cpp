// The kept licence answers: the age rule, the lines of the file
// and the whole file, read and made.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/TestSupport.h"
#include "lookup/KeptAnswers.h"
#include "text/Codec.h"

namespace tokoroya::lookup::test {
namespace {

// Fixed day that most cases count age from, so no result depends on the clock; parseKeptLine and
// fromText also take it, to refuse lines dated after it.
constexpr std::chrono::year_month_day kToday = std::chrono::year{2026} / 12 / 17;
// text() puts these bytes first, but fromText reads files with or without them, as the last test
// shows.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// text() writes this once, after the mark, and ends it in CR LF like every line it writes.
const std::string kHeading = "コールサイン,受信日,回答,住所\r\n";

using tokoroya::test::sjis;

// Kept answers hold their address in Shift-JIS, so the UTF-8 literal goes through sjis. The parse
// tests compare against this, so parseKeptLine must turn the file's UTF-8 into Shift-JIS.
KeptAnswer address(const std::string& utf8, std::chrono::year_month_day received)
{
    return {KeptKind::Address, sjis(utf8), received};
}

// A no-record answer carries an empty address, and its file line has an empty fourth field.
KeptAnswer noRecord(std::chrono::year_month_day received) { return {KeptKind::NoRecord, {}, received}; }

// The age is counted in calendar days, across months, years and leap days.
TEST(KeptAnswers, TheAgeCountsCalendarDaysAcrossMonthsYearsAndLeapDays)
{
    using std::chrono::year;
    // Each case brings its own today, because these edges fall on month, year and leap-day changes
    // that kToday cannot reach.
    const struct {
        const char* what;
        KeptAnswer answer;
        std::chrono::year_month_day today;
        bool fresh;
    } cases[] = {
        {"address 29 days over a leap February", address("東京都", year{2024} / 1 / 31), year{2024} / 2 / 29, true},
        {"address 30 days over a leap February", address("東京都", year{2024} / 1 / 31), year{2024} / 3 / 1, false},
        {"address 29 days over a plain February", address("東京都", year{2023} / 1 / 31), year{2023} / 3 / 1, true},
        {"address 30 days over a plain February", address("東京都", year{2023} / 1 / 30), year{2023} / 3 / 1, false},
        {"no record 6 days over the new year", noRecord(year{2026} / 12 / 26), year{2027} / 1 / 1, true},
        {"no record 7 days over the new year", noRecord(year{2026} / 12 / 25), year{2027} / 1 / 1, false},
        {"address of the last day of last year", address("東京都", year{2026} / 12 / 31), year{2027} / 1 / 1, true},
    };
    // Worked limits, counted from 31 January. In a leap year, 29 February is 29 days on and still
    // fresh, while 1 March is 30 days on and not. So an address stays fresh while under 30 days
    // old, and no record while under 7.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isFresh(c.answer, c.today), c.fresh);
    }
}

// These cases test the edges against kToday: 29 against 30 days for an address and 6 against 7 for
// no record. An empty address of today counts as fresh here, even though keep() refuses it.
TEST(KeptAnswers, AnAddressIsFreshForThirtyDaysNoRecordForSeven)
{
    const struct {
        const char* what;
        KeptAnswer answer;
        bool fresh;
    } cases[] = {
        {"address of today", address("東京都千代田区", kToday), true},
        {"address 29 days old", address("東京都千代田区", std::chrono::year{2026} / 11 / 18), true},
        {"address 30 days old", address("東京都千代田区", std::chrono::year{2026} / 11 / 17), false},
        {"address a year old", address("東京都千代田区", std::chrono::year{2025} / 12 / 17), false},
        {"empty address of today", address("", kToday), true},
        {"no record of today", noRecord(kToday), true},
        {"no record 6 days old", noRecord(std::chrono::year{2026} / 12 / 11), true},
        {"no record 7 days old", noRecord(std::chrono::year{2026} / 12 / 10), false},
        {"no record 29 days old", noRecord(std::chrono::year{2026} / 11 / 18), false},
        // A clock set back since: the answer's age is unknown.
        {"address of tomorrow", address("東京都千代田区", std::chrono::year{2026} / 12 / 18), false},
        {"no record of tomorrow", noRecord(std::chrono::year{2026} / 12 / 18), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isFresh(c.answer, kToday), c.fresh);
    }
}

// A line is four CSV fields: callsign, date as YYYY/MM/DD, answer word and address. Any field may
// be quoted, and a quoted comma stays inside its field.
TEST(KeptAnswers, GoodLinesGiveTheirCallsignAndAnswer)
{
    const struct {
        std::string line;
        std::string callsign;
        KeptAnswer answer;
    } cases[] = {
        {"JA1AAA,2026/12/17,住所,東京都千代田区", "JA1AAA", address("東京都千代田区", kToday)},
        {"JE3EEE,2026/12/01,免許情報なし,", "JE3EEE", noRecord(std::chrono::year{2026} / 12 / 1)},
        {"JA1AAA,2026/12/17,住所,\"東京都千代田区1-2, 3\"", "JA1AAA", address("東京都千代田区1-2, 3", kToday)},
        {"\"JA1AAA\",\"2026/12/17\",\"住所\",\"東京都 港区\"", "JA1AAA", address("東京都 港区", kToday)},
        {"\"J,1\",2026/12/17,免許情報なし,", "J,1", noRecord(kToday)},
        // A character of code page 932's own that is not in JIS X 0208.
        {"JA1AAA,2026/12/17,住所,①丁目", "JA1AAA", address("①丁目", kToday)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // parseKeptLine takes the line without its end. The callsign comes back in Shift-JIS, like
        // the address.
        const auto parsed = parseKeptLine(c.line, kToday);
        // ASSERT stops the case, so the dereferences below never run on an empty result.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->callsign, sjis(c.callsign));
        EXPECT_EQ(parsed->answer, c.answer);
    }
}

// Any flaw gives no result at all, never a partly read line. Flaws include a date after today, an
// answer word not matched exactly, and no record with an address. So do an empty or blank address,
// a callsign in lower case or with a slash, invalid UTF-8, a character Shift-JIS lacks and any
// control character.
TEST(KeptAnswers, DamagedLinesGiveNothing)
{
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"empty line", ""},
        {"three fields", "JA1AAA,2026/12/17,住所"},
        {"five fields", "JA1AAA,2026/12/17,住所,東京都,港区"},
        {"not well-formed CSV (a line cut inside a quote)", "JA1AAA,2026/12/17,住所,\"東京都千代"},
        {"no date", "JA1AAA,,住所,東京都千代田区"},
        {"date that is no date", "JA1AAA,2026/02/30,住所,東京都千代田区"},
        {"date in another form", "JA1AAA,2026-12-17,住所,東京都千代田区"},
        {"date of tomorrow", "JA1AAA,2026/12/18,住所,東京都千代田区"},
        {"date years ahead", "JA1AAA,2099/01/01,免許情報なし,"},
        {"unknown answer", "JA1AAA,2026/12/17,混み合っている,"},
        {"answer in another case", "JA1AAA,2026/12/17,住所 ,東京都"},
        {"no record with an address", "JE3EEE,2026/12/17,免許情報なし,東京都"},
        {"empty callsign", ",2026/12/17,住所,東京都千代田区"},
        {"empty address", "7K1FFF,2026/12/17,住所,"},
        {"address of spaces only", "7K1FFF,2026/12/17,住所,\"  \""},
        {"callsign in lower case", "ja1aaa,2026/12/17,住所,東京都千代田区"},
        {"callsign with a slash", "JA1AAA/1,2026/12/17,住所,東京都千代田区"},
        {"Shift-JIS text instead of UTF-8", "JA1AAA,2026/12/17,住所," + sjis("東京都千代田区")},
        {"stray continuation byte", "JA1AAA,2026/12/17,住所,\x80"},
        {"overlong form", "JA1AAA,2026/12/17,住所,\xC0\xAF"},
        {"surrogate", "JA1AAA,2026/12/17,住所,\xED\xA0\x80"},
        {"character cut short", "JA1AAA,2026/12/17,住所,\xE6\x9D"},
        {"character Shift-JIS lacks", "JA1AAA,2026/12/17,住所,東京都\xF0\x9F\x98\x80"},
        {"control character in the address", "JA1AAA,2026/12/17,住所,東京都\t千代田区"},
        {"control character in the callsign", "JA1\x01" "AAA,2026/12/17,住所,東京都"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(parseKeptLine(c.line, kToday).has_value());
    }
}

// keptLineText writes a UTF-8 line ending in CR LF and pads month and day to two digits. It quotes
// a field only when the field holds a comma or a quote, and doubles any quote inside.
TEST(KeptAnswers, LinesAreReadBackAsTheyWereMade)
{
    const struct {
        std::string callsign;
        KeptAnswer answer;
        std::string line;
    } cases[] = {
        {"JA1AAA", address("東京都千代田区", std::chrono::year{2026} / 12 / 1), "JA1AAA,2026/12/01,住所,東京都千代田区\r\n"},
        {"JE3EEE", noRecord(std::chrono::year{2026} / 12 / 17), "JE3EEE,2026/12/17,免許情報なし,\r\n"},
        {"JA1AAA", address("千代田区1-2, 3", kToday), "JA1AAA,2026/12/17,住所,\"千代田区1-2, 3\"\r\n"},
        {"J,1", noRecord(kToday), "\"J,1\",2026/12/17,免許情報なし,\r\n"},
        {"J\"1", noRecord(kToday), "\"J\"\"1\",2026/12/17,免許情報なし,\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = keptLineText(sjis(c.callsign), c.answer);
        EXPECT_EQ(line, c.line);
        // The last two bytes are the CR LF that parseKeptLine does not take. What is read back
        // must equal what was written.
        const auto parsed = parseKeptLine(std::string_view(line).substr(0, line.size() - 2), kToday);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->callsign, sjis(c.callsign));
        EXPECT_EQ(parsed->answer, c.answer);
    }
}

// keep holds one answer per callsign, and a later call replaces an earlier one. An empty address
// is not kept, and it also removes whatever that callsign had.
TEST(KeptAnswers, TheFileHasAMarkAHeadingAndOneLinePerCallsignInOrder)
{
    KeptAnswers kept;
    kept.keep(sjis("JE3EEE"), noRecord(std::chrono::year{2026} / 12 / 10));
    kept.keep(sjis("JA1AAA"), address("東京都港区", std::chrono::year{2026} / 11 / 1));
    kept.keep(sjis("JA1AAA"), address("東京都千代田区", kToday));  // replaces the older one
    kept.keep(sjis("JH1BBB"), address("八丈町", kToday));
    kept.keep(sjis("JH1BBB"), noRecord(kToday));  // the newest answer, whatever it is
    kept.keep("", noRecord(kToday));             // a callsign of nothing is never kept
    kept.keep(sjis("7K1FFF"), address("", kToday));  // an empty address is no answer
    kept.keep(sjis("JR7KKK"), address("宮城県仙台市", std::chrono::year{2026} / 12 / 1));
    kept.keep(sjis("JR7KKK"), address("", kToday));  // and drops the older one

    // JE3EEE, JA1AAA and JH1BBB remain. 7K1FFF never entered, and JR7KKK was removed by its empty
    // address.
    EXPECT_EQ(kept.size(), 3);
    // The lines come sorted by callsign, not in the order they were kept.
    EXPECT_EQ(kept.text(), std::string(kBom) + kHeading
                               + "JA1AAA,2026/12/17,住所,東京都千代田区\r\n"
                                 "JE3EEE,2026/12/10,免許情報なし,\r\n"
                                 "JH1BBB,2026/12/17,免許情報なし,\r\n");
    // Reading the made text back loses nothing and gives the same text again.
    const KeptAnswers read = KeptAnswers::fromText(kept.text(), kToday);
    EXPECT_EQ(read.damagedLines(), 0);
    EXPECT_EQ(read.text(), kept.text());
}

// fromText counts and skips each line it cannot read and keeps the rest. Shift-JIS bytes, a date
// after today, a missing field and an empty line each cost just one line.
TEST(KeptAnswers, ADamagedFileCostsOnlyItsDamagedLines)
{
    const std::string file = std::string(kBom) + kHeading
                             + "JA1AAA,2026/12/17,住所,東京都千代田区\r\n"
                               "JA1AAB,2026/12/17,住所,東京都\r\n"  // good, then
                               "JA1AAC,2026/12/1\r\n"               // cut short by a crash
                               "JA1AAD,2026/12/17,住所,"
                             + sjis("東京都港区") + "\r\n"
                             + "JA1AAE,2027/01/01,住所,東京都港区\r\n"
                               "JA1AAF,2026/12/17,免許情報なし\r\n"
                               "JA1AAB,2026/12/16,住所,古い住所\r\n"  // an older second line
                               "JA1AAG,2026/12/15,住所,東京都中央区\n" // LF only
                               "\r\n"
                               "JA1AAH,2026/12/17,免許情報なし,";  // no last line end
    const KeptAnswers read = KeptAnswers::fromText(file, kToday);

    EXPECT_EQ(read.damagedLines(), 5);  // AAC, AAD, AAE, AAF and the empty line
    EXPECT_EQ(read.size(), 4);
    for (const char* lost : {"JA1AAC", "JA1AAD", "JA1AAE", "JA1AAF"})
        EXPECT_EQ(read.find(lost), nullptr) << lost;
    ASSERT_NE(read.find("JA1AAB"), nullptr);
    // Of two lines for one callsign, the one with the newer date stays, even though the older line
    // comes later in the file.
    EXPECT_EQ(*read.find("JA1AAB"), address("東京都", kToday)) << "the newer of two lines stays";
    // The LF-only line and the unended last line are read, and text() writes both back with CR LF.
    EXPECT_EQ(read.text(), std::string(kBom) + kHeading
                               + "JA1AAA,2026/12/17,住所,東京都千代田区\r\n"
                                 "JA1AAB,2026/12/17,住所,東京都\r\n"
                                 "JA1AAG,2026/12/15,住所,東京都中央区\r\n"
                                 "JA1AAH,2026/12/17,免許情報なし,\r\n");
}

// A heading is skipped only as the first line, after an optional mark. A heading anywhere else, or
// a different heading, counts as a damaged line.
TEST(KeptAnswers, AFileWithoutMarkOrHeadingIsReadLineByLine)
{
    const struct {
        const char* what;
        std::string file;
        int size;
        int damaged;
    } cases[] = {
        {"nothing", "", 0, 0},
        {"only the mark and the heading", std::string(kBom) + kHeading, 0, 0},
        {"no mark", kHeading + "JA1AAA,2026/12/17,住所,東京都\r\n", 1, 0},
        {"no heading", std::string(kBom) + "JA1AAA,2026/12/17,住所,東京都\r\n", 1, 0},
        {"another heading", std::string(kBom) + "Call,Date\r\nJA1AAA,2026/12/17,住所,東京都\r\n", 1, 1},
        {"heading further down", std::string(kBom) + "JA1AAA,2026/12/17,住所,東京都\r\n" + kHeading, 1, 1},
        {"not text at all", std::string("\x00\xFF\xFE\x01\n\x89PNG", 10), 0, 2},
    };
    // The last file is built with a count of 10: nine written bytes plus the literal's closing
    // NUL. Without a count, the string would stop at its first byte. Its one newline makes two
    // lines, and both are damaged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KeptAnswers read = KeptAnswers::fromText(c.file, kToday);
        EXPECT_EQ(read.size(), c.size);
        EXPECT_EQ(read.damagedLines(), c.damaged);
    }
}

} // namespace
} // namespace tokoroya::lookup::test
