#include <gtest/gtest.h>

#include <optional>
#include <ostream>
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
using tokoroya::rows::colCall;

const std::wstring kStoppedAtTheStart = L"    検索を中止： 0 行目まで 【";

class LookupTest : public ::testing::Test {
protected:
    void prepare(const std::vector<std::string>& calls)
    {
        folder.prepare(todaysLog(calls));
    }

    HamlogFolder folder;
};

} // namespace

TEST_F(LookupTest, FillsTheAddressesAndCodesOfTheListedDay)
{
    prepare({"JA1AAA", "JE3EEE", "7K1FFF", "JH1BBB", "JR7CCC", "JF1GGG:100105"});
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    ASSERT_EQ(program.rowCount(), 6);
    ASSERT_EQ(program.status(), L" ログ更新対象 5／6／6");

    ASSERT_TRUE(program.lookUp())
        << "status: " << testing::PrintToString(program.status());

    EXPECT_EQ(program.status(),
              L" ログ更新対象 3／6／6    免許情報検索を終了しました 【 免許情報なし件数 1 】  ≪ 混み合っている件数 2 ≫");
    struct Expected {
        const wchar_t* call;
        const wchar_t* address;
        const wchar_t* code;
        bool checked;
    };
    const Expected rows[] = {
        {L"JA1AAA", L"東京都千代田区", L"100101", true},
        {L"JE3EEE", L"【免許情報なし】", L"", false},
        {L"7K1FFF", L"≪混み合っている≫", L"", false},
        {L"JH1BBB", L"東京都八丈支庁八丈町", L"100147", true},
        // A server error page is taken as a busy service, not as "no record".
        {L"JR7CCC", L"≪混み合っている≫", L"", false},
        // The log has the Code: the master's place name of that code, marked.
        {L"JF1GGG", L"東京都文京区", L"100105", true},
    };
    for (int row = 0; row < 6; ++row) {
        const auto& expected = rows[row];
        EXPECT_EQ(program.cell(row, colCall), expected.call);
        EXPECT_EQ(program.cell(row, colLicenceAddress), expected.address) << row;
        EXPECT_EQ(program.cell(row, colFoundCode), expected.code) << row;
        EXPECT_EQ(program.checked(row), expected.checked) << row;
    }
    EXPECT_FALSE(program.enabled(L"Button1"));
    EXPECT_TRUE(program.enabled(L"Button2"));
    EXPECT_TRUE(program.enabled(L"Panel1"));
    EXPECT_EQ(standin.requestCount(), 6);
    EXPECT_EQ(standin.maxConcurrentRequests(), 1);
}

// A run that cannot go on stops at the row it could not finish: the rows
// before it keep their answers, that row and the rest stay unread and
// checked, and the run may be started again.
struct ErrorStop {
    const char* what;
    std::vector<std::string> calls;
    bool serviceRuns;       // false: nothing listens on the service's port
    const wchar_t* status;
    int stoppedRow;         // the first row left without an answer
    int requests;           // searches the service saw
};

constexpr const wchar_t* kConnectionError = L" 免許情報ホストへの接続エラーです。";

const ErrorStop kErrorStops[] = {
    {"maintenance page", {"JA1AAA", "JA9MNT", "JA2HHH"}, true, L" 免許情報ホストが利用できません。 （ メンテナンス中？ ）", 1, 2},
    {"dropped connection", {"JA1AAA", "JA7DRP", "JA2HHH"}, true, kConnectionError, 1, 2},
    {"refused connection", {"JA1AAA", "JA2HHH"}, false, kConnectionError, 0, 0},
};

void PrintTo(const ErrorStop& stop, std::ostream* out) { *out << stop.what; }

class LookupErrorStopTest : public LookupTest, public ::testing::WithParamInterface<ErrorStop> {};

TEST_P(LookupErrorStopTest, StopsAtTheRowWithoutAnswerAndMayBeStartedAgain)
{
    const ErrorStop& stop = GetParam();
    prepare(stop.calls);
    std::optional<LicenceStandin> standin;
    if (stop.serviceRuns)
        standin.emplace(std::vector<std::string>{"licence-lookup.csv", "licence-stops.csv"});
    ProgramUnderTest program(folder);

    postClick(program.control(L"Button1"));
    ASSERT_TRUE(program.waitForStatus(stop.status));

    for (int row = 0; row < static_cast<int>(stop.calls.size()); ++row) {
        const bool answered = row < stop.stoppedRow;
        EXPECT_EQ(program.cell(row, colLicenceAddress), answered ? L"東京都千代田区" : L"") << row;
        EXPECT_TRUE(program.checked(row)) << row;
    }
    EXPECT_TRUE(program.enabled(L"Button1"));
    EXPECT_FALSE(program.enabled(L"Button2"));
    EXPECT_TRUE(program.enabled(L"Panel1"));
    if (standin) {
        EXPECT_EQ(standin->requestCount(), stop.requests);
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, LookupErrorStopTest, ::testing::ValuesIn(kErrorStops),
                         [](const auto& testCase) {
                             std::string name = testCase.param.what;
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

TEST_F(LookupTest, EscapeInTheListStopsTheFetchInHandAndTheRun)
{
    prepare({"JA1SLW", "JA2SLW", "JA1AAA", "JA2HHH", "JH1BBB", "JA8DDD", "JR7KKK"});
    LicenceStandin standin({"licence-lookup.csv", "licence-stops.csv"});
    ProgramUnderTest program(folder);
    HWND list = program.control(L"ListView1");

    postClick(program.control(L"Button1"));
    // The first fetch takes 6 s; ESC arrives while it runs (once the
    // stand-in has it, however slow the start), with the list holding the
    // keyboard focus, and stops it: the one more second ESC gives the fetch
    // in flight ends long before the answer would come, so its row is not
    // read.
    ASSERT_TRUE(program.waitUntil([&] { return standin.requestCount() >= 1; }));
    program.pressEscape(list);
    // Stopped before any row was read.
    ASSERT_TRUE(program.waitUntil([&] { return program.status().find(kStoppedAtTheStart) != std::wstring::npos; }))
        << testing::PrintToString(program.status());

    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(program.cell(row, colLicenceAddress), L"") << row;
        EXPECT_FALSE(program.checked(row)) << row;
    }
    EXPECT_EQ(standin.requestCount(), 1);
}

TEST_F(LookupTest, ClosingDuringARunEndsItFirst)
{
    prepare({"JA1SLW", "JA2SLW", "JA1AAA"});
    LicenceStandin standin({"licence-lookup.csv", "licence-stops.csv"});
    ProgramUnderTest program(folder);

    postClick(program.control(L"Button1"));
    Sleep(300);
    EXPECT_EQ(program.close(), 0u);
    EXPECT_LE(standin.requestCount(), 2);
}
