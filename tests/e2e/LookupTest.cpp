#include <gtest/gtest.h>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "support/TestSupport.h"

using namespace tokoroya::e2e;

namespace {

constexpr int colLicenceAddress = 1;
constexpr int colFoundCode = 2;
constexpr int colCall = 4;

const std::wstring kFinished = L"免許情報検索を終了しました";

class LookupTest : public ::testing::Test {
protected:
    void prepare(const std::vector<std::string>& calls)
    {
        folder.installProgram();
        folder.installLogLibrary();
        folder.writeLog(todaysLog(calls));
        folder.writeMaster(tokoroya::test::readFile(tokoroya::test::sourceDir() / "tests" / "e2e" / "master.csv"));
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

    postClick(program.control(L"Button1"));
    ASSERT_TRUE(program.waitUntil([&] { return program.status().find(kFinished) != std::wstring::npos; }))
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

TEST_F(LookupTest, MaintenancePageStopsTheRun)
{
    prepare({"JA1AAA", "JA9MNT", "JA2HHH"});
    LicenceStandin standin({"licence-lookup.csv", "licence-stops.csv"});
    ProgramUnderTest program(folder);

    postClick(program.control(L"Button1"));
    ASSERT_TRUE(program.waitForStatus(L" 免許情報ホストが利用できません。 （ メンテナンス中？ ）"));

    EXPECT_EQ(program.cell(0, colLicenceAddress), L"東京都千代田区");
    EXPECT_EQ(program.cell(1, colLicenceAddress), L"");
    EXPECT_EQ(program.cell(2, colLicenceAddress), L"");
    EXPECT_TRUE(program.checked(1));
    EXPECT_TRUE(program.checked(2));
    EXPECT_TRUE(program.enabled(L"Button1"));
    EXPECT_FALSE(program.enabled(L"Button2"));
    EXPECT_TRUE(program.enabled(L"Panel1"));
    EXPECT_EQ(standin.requestCount(), 2);
}

TEST_F(LookupTest, DroppedConnectionIsAConnectionError)
{
    prepare({"JA1AAA", "JA7DRP", "JA2HHH"});
    LicenceStandin standin({"licence-lookup.csv", "licence-stops.csv"});
    ProgramUnderTest program(folder);

    postClick(program.control(L"Button1"));
    ASSERT_TRUE(program.waitForStatus(L" 免許情報ホストへの接続エラーです。"));
    EXPECT_EQ(program.cell(0, colLicenceAddress), L"東京都千代田区");
    EXPECT_EQ(program.cell(1, colLicenceAddress), L"");
    EXPECT_TRUE(program.checked(1));
    EXPECT_TRUE(program.enabled(L"Button1"));
    EXPECT_FALSE(program.enabled(L"Button2"));
}

TEST_F(LookupTest, RefusedConnectionIsAConnectionError)
{
    prepare({"JA1AAA", "JA2HHH"});
    ProgramUnderTest program(folder);  // nothing listens on the service's port

    postClick(program.control(L"Button1"));
    ASSERT_TRUE(program.waitForStatus(L" 免許情報ホストへの接続エラーです。"));
    EXPECT_EQ(program.cell(0, colLicenceAddress), L"");
    EXPECT_TRUE(program.checked(0));
    EXPECT_TRUE(program.enabled(L"Button1"));
    EXPECT_TRUE(program.enabled(L"Panel1"));
}

TEST_F(LookupTest, EscapeInTheListStopsTheFetchInHandAndTheRun)
{
    prepare({"JA1SLW", "JA2SLW", "JA1AAA", "JA2HHH", "JH1BBB", "JA8DDD", "JR7KKK"});
    LicenceStandin standin({"licence-lookup.csv", "licence-stops.csv"});
    ProgramUnderTest program(folder);
    HWND list = program.control(L"ListView1");

    postClick(program.control(L"Button1"));
    // The first fetch takes 1.5 s; ESC arrives while it runs (once the
    // stand-in has it, however slow the start), with the list holding the
    // keyboard focus, and stops it: its row is not read.
    ASSERT_TRUE(program.waitUntil([&] { return standin.requestCount() >= 1; }));
    program.pressEscape(list);
    ASSERT_TRUE(program.waitUntil([&] { return program.status().find(kFinished) != std::wstring::npos; }));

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
