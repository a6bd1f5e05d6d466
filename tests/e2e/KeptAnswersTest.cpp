// The licence answers kept across runs in Tokoroya-licence.csv beside the
// program, in the real window against the licence stand-in, which logs
// every search it answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "rows/Columns.h"
#include "support/TestSupport.h"

using namespace tokoroya::e2e;

namespace {

using tokoroya::rows::colLicenceAddress;
using tokoroya::rows::colFoundCode;

// Every kept file starts with the UTF-8 byte order mark and this heading row ending in CRLF;
// writeKept adds it and every expected file text starts with it, so tests only write data lines.
const std::string kHeading = "\xEF\xBB\xBF" "コールサイン,受信日,回答,住所\r\n";

using Calls = std::vector<std::string>;

// What a lookup run left in the window.
struct Outcome {
    // The three vectors run in step: entry i of each belongs to list row i.
    std::vector<std::wstring> addresses;
    std::vector<std::wstring> codes;
    std::vector<bool> marks;
    std::wstring status;
    // The defaulted comparison checks all four members, so two equal Outcomes show the same
    // addresses, codes, marks and status line.
    bool operator==(const Outcome&) const = default;
};

// Google Test finds this overload by argument-dependent lookup, so a failed comparison of Outcomes
// prints its members instead of raw bytes.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << testing::PrintToString(outcome.addresses) << ' ' << testing::PrintToString(outcome.codes) << ' '
         << testing::PrintToString(outcome.marks) << ' ' << testing::PrintToString(outcome.status);
}

class KeptAnswersTest : public ::testing::Test {
protected:
    void prepare(const Calls& calls)
    {
        folder.prepare(todaysLog(calls));
        standin = LicenceStandin::logging({"licence-lookup.csv"}, logFolder.path() / "requests.log");
    }

    // The kept file lies in the same folder the program is started from.
    std::filesystem::path keptFile() const { return folder.path() / "Tokoroya-licence.csv"; }
    std::string kept() const { return tokoroya::test::readFile(keptFile()); }
    void writeKept(const std::string& lines) const { tokoroya::test::writeFile(keptFile(), kHeading + lines); }

    // Starts the program, runs a lookup (Shift held, or not) and closes it.
    Outcome lookUp(bool shift = false)
    {
        // A new ProgramUnderTest for each call makes each lookUp a separate run, so a second run
        // can only reuse answers through the kept file.
        ProgramUnderTest program(folder);
        HWND button = program.control(L"Button1");
        if (shift)
            shiftClick(button);
        else
            postClick(button);
        // A run that never finishes is recorded as a failure but not stopped, so the rows are
        // still read and the status is shown with the failure.
        EXPECT_TRUE(program.waitUntil([&] { return program.statusHolds(std::wstring(kLookupFinished)); }))
            << testing::PrintToString(program.status());
        Outcome outcome;
        for (int row = 0; row < program.rowCount(); ++row) {
            outcome.addresses.push_back(program.cell(row, colLicenceAddress));
            outcome.codes.push_back(program.cell(row, colFoundCode));
            outcome.marks.push_back(program.checked(row));
        }
        outcome.status = program.status();
        EXPECT_EQ(program.close(), 0u);
        return outcome;
    }

    HamlogFolder folder;
    tokoroya::test::TempDir logFolder;
    std::unique_ptr<LicenceStandin> standin;
};

// Zero gives today, and a negative count gives a date ahead: daysAgo(-3) is three days from now.
std::string daysAgo(int days) { return dateText(today(), -days); }

} // namespace

TEST_F(KeptAnswersTest, ASecondRunAsksOnlyForTheBusyCallsignsAndShowsWhatTheFirstShowed)
{
    // Seven rows but six searches: the log entry with a code is searched by its callsign alone,
    // and the repeated JA1AAA is asked once.
    prepare({"JA1AAA", "JE3EEE", "7K1FFF", "JH1BBB", "JR7CCC", "JF1GGG:100105", "JA1AAA"});

    const Outcome first = lookUp();
    ASSERT_EQ(standin->requestedCallsigns(), (Calls{"JA1AAA", "JE3EEE", "7K1FFF", "JH1BBB", "JR7CCC", "JF1GGG"}));
    const Outcome second = lookUp();

    EXPECT_EQ(second, first);
    EXPECT_EQ(first.status,
              L" ログ更新対象 4／7／7    免許情報検索を終了しました 【 免許情報なし件数 1 】  ≪ 混み合っている件数 2 ≫");
    // The second run adds only 7K1FFF and JR7CCC, the two busy rows counted in the first run's
    // status. Busy answers are not kept; the others are written sorted by callsign.
    EXPECT_EQ(standin->requestedCallsigns(),
              (Calls{"JA1AAA", "JE3EEE", "7K1FFF", "JH1BBB", "JR7CCC", "JF1GGG", "7K1FFF", "JR7CCC"}));
    const std::string today = daysAgo(0);
    EXPECT_EQ(kept(), kHeading + "JA1AAA," + today + ",住所,東京都千代田区\r\n"
                          "JE3EEE," + today + ",免許情報なし,\r\n"
                          "JF1GGG," + today + ",住所,東京都文京区\r\n"
                          "JH1BBB," + today + ",住所,東京都八丈島八丈町\r\n");
}

TEST_F(KeptAnswersTest, AnAnswerOlderThanItsLimitIsAskedAgainAndReplaced)
{
    prepare({"JA1AAA", "JH1BBB", "JE3EEE", "JA2HHH"});
    // The dates mark the limits per kind of answer: an address 29 days old is used and one 30 days
    // old is asked again; a no-record answer 6 days old is used and one 7 days old is asked again.
    writeKept("JA1AAA," + daysAgo(30) + ",住所,東京都港区\r\n"  // too old: asked
              "JA2HHH," + daysAgo(6) + ",免許情報なし,\r\n"     // young: used
              "JE3EEE," + daysAgo(7) + ",免許情報なし,\r\n"     // too old: asked
              "JH1BBB," + daysAgo(29) + ",住所,東京都文京区\r\n"); // young: used

    const Outcome outcome = lookUp();

    EXPECT_EQ(standin->requestedCallsigns(), (Calls{"JA1AAA", "JE3EEE"}));
    EXPECT_EQ(outcome.addresses,
              (std::vector<std::wstring>{L"東京都千代田区", L"東京都文京区", L"【免許情報なし】", L"【免許情報なし】"}));
    // The row answered from the kept file gets its code and its mark just as a fresh answer does,
    // while no-record rows stay unmarked.
    EXPECT_EQ(outcome.codes, (std::vector<std::wstring>{L"100101", L"100105", L"", L""}));
    EXPECT_EQ(outcome.marks, (std::vector<bool>{true, true, false, false}));
    // Replaced entries carry today's date; the entries that were used keep their old dates.
    EXPECT_EQ(kept(), kHeading + "JA1AAA," + daysAgo(0) + ",住所,東京都千代田区\r\n"
                          "JA2HHH," + daysAgo(6) + ",免許情報なし,\r\n"
                          "JE3EEE," + daysAgo(0) + ",免許情報なし,\r\n"
                          "JH1BBB," + daysAgo(29) + ",住所,東京都文京区\r\n");
}

TEST_F(KeptAnswersTest, ShiftHeldWhileClickingAsksEveryCallsignAgain)
{
    prepare({"JA1AAA", "JA2HHH", "JE3EEE"});
    writeKept("JA1AAA," + daysAgo(1) + ",住所,東京都港区\r\n"
              "JA2HHH," + daysAgo(1) + ",免許情報なし,\r\n"
              "JE3EEE," + daysAgo(1) + ",住所,東京都文京区\r\n");

    const Outcome outcome = lookUp(true);

    EXPECT_EQ(standin->requestedCallsigns(), (Calls{"JA1AAA", "JA2HHH", "JE3EEE"}));
    EXPECT_EQ(outcome.addresses,
              (std::vector<std::wstring>{L"東京都千代田区", L"愛知県名古屋市中区", L"【免許情報なし】"}));
    const std::string today = daysAgo(0);
    EXPECT_EQ(kept(), kHeading + "JA1AAA," + today + ",住所,東京都千代田区\r\n"
                          "JA2HHH," + today + ",住所,愛知県名古屋市中区\r\n"
                          "JE3EEE," + today + ",免許情報なし,\r\n");
}

TEST_F(KeptAnswersTest, ADamagedFileIsRepairedAndItsCallsignsAsked)
{
    prepare({"JA1AAA", "JH1BBB", "JA2HHH", "JR7KKK", "JA8DDD"});
    const std::string shiftJisAddress = "\x93\x8C\x8B\x9E\x93\x73\x8D\x60\x8B\xE6";  // 東京都港区
    writeKept("JH1BBB," + daysAgo(0) + ",住所,東京都文京区\r\n"
              "JA1AAA," + daysAgo(0) + ",住所," + shiftJisAddress + "\r\n"  // not UTF-8
              "JA2HHH," + daysAgo(0) + ",住所\r\n"                          // a field missing
              "JR7KKK," + daysAgo(-3) + ",住所,茨城県\r\n"                  // a date to come
              "JA8DDD," + daysAgo(0) + ",住所,\"北海道");                   // cut short

    const Outcome outcome = lookUp();

    // Only JH1BBB, the one sound line, is used; the callsigns of the four damaged lines are asked,
    // in the order of the log.
    EXPECT_EQ(standin->requestedCallsigns(), (Calls{"JA1AAA", "JA2HHH", "JR7KKK", "JA8DDD"}));
    EXPECT_EQ(outcome.addresses[1], L"東京都文京区");
    EXPECT_EQ(outcome.status,
              L" ログ更新対象 5／5／5    免許情報検索を終了しました 【 免許情報なし件数 0 】  ≪ 混み合っている件数 0 ≫");
    const std::string today = daysAgo(0);
    // The file is rewritten whole: all five callsigns with today's date, sorted, the damaged lines
    // gone.
    EXPECT_EQ(kept(), kHeading + "JA1AAA," + today + ",住所,東京都千代田区\r\n"
                          "JA2HHH," + today + ",住所,愛知県名古屋市中区\r\n"
                          "JA8DDD," + today + ",住所,北海道虻田郡洞爺湖町\r\n"
                          "JH1BBB," + today + ",住所,東京都文京区\r\n"
                          "JR7KKK," + today + ",住所,茨城県龍ケ崎市\r\n");
    // No temporary file is left beside the kept file after the run.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Tokoroya-licence.csv.tmp"));
}
