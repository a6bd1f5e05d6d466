#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <vector>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "files/Csv.h"
#include "files/LogFiles.h"
#include "rows/Columns.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

using namespace tokoroya::e2e;

namespace {

using tokoroya::rows::colLicenceAddress;
using tokoroya::rows::colFoundCode;
using tokoroya::rows::colQth;
using tokoroya::rows::colCode;
using tokoroya::rows::colResult;


using tokoroya::test::sjis;

class WorkflowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.prepare(workflowLog());
        // Snapshot taken before the program starts, so later comparisons see every change the
        // program made.
        before = folder.contacts();
        // The log library refuses, and reports there, every change that the
        // program's journal does not name before it asks for it.
        tokoroya::test::setEnvironment("HAMLOG50_JOURNAL_CHECK", unjournaled().string());
    }

    void TearDown() override
    {
        // Environment variables outlive the test, so both are cleared here; otherwise a failure
        // set by one test would reach the next.
        tokoroya::test::setEnvironment("HAMLOG50_FAIL", "");
        tokoroya::test::setEnvironment("HAMLOG50_JOURNAL_CHECK", "");
        // The file exists only if the library refused a change; its text is printed to show which.
        EXPECT_FALSE(std::filesystem::exists(unjournaled())) << tokoroya::test::readFile(unjournaled());
    }

    std::filesystem::path unjournaled() const { return folder.path() / "unjournaled.txt"; }

    void lookUp(ProgramUnderTest& program)
    {
        // Lookup must find the six rows listed; "ログ更新" is enabled only once some row has an
        // address.
        ASSERT_EQ(program.rowCount(), 6);
        ASSERT_TRUE(program.lookUp());
        ASSERT_TRUE(program.enabled(L"Button2"));
    }

    HamlogFolder folder;
    std::vector<hamlog::LogContact> before;
};

} // namespace

TEST_F(WorkflowTest, WritesQthAndCodeOfTheCheckedRowsAndNothingElse)
{
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);

    ASSERT_TRUE(program.writeBack());
    // Four of the six listed rows are checked, out of eight contacts on the day.
    EXPECT_EQ(program.status(), L" ログ更新対象 4／6／8  【 更新終了  件数 4 】");
    EXPECT_FALSE(program.enabled(L"Button2"));

    // Exactly QTH and Code of the four resolved contacts changed.
    auto expected = before;
    expected[0].qth = sjis("東京都千代田区");
    expected[0].code = "100101";
    expected[3].qth = sjis("東京都八丈支庁八丈町");
    expected[3].code = "100147";
    expected[5].qth = sjis("茨城県龍ヶ崎市");
    expected[5].code = "1807";
    // The list's row 5 shows the log's contact 7, as the cell checks below confirm.
    expected[7].qth = sjis("北海道虻田郡(胆振)洞爺湖町");
    expected[7].code = "01014";
    EXPECT_EQ(folder.contacts(), expected);

    // The list shows what the log now holds.
    EXPECT_EQ(program.cell(0, colQth), L"東京都千代田区");
    EXPECT_EQ(program.cell(0, colCode), L"100101");
    EXPECT_EQ(program.cell(5, colQth), L"北海道虻田郡(胆振)洞爺湖町");
    EXPECT_EQ(program.cell(5, colLicenceAddress), L"北海道虻田郡(胆振)洞爺湖町");
    EXPECT_TRUE(program.checked(0));
    EXPECT_FALSE(program.checked(1));
}

TEST_F(WorkflowTest, CancelChangesNothing)
{
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);
    const std::wstring status = program.status();

    postClick(program.control(L"Button2"));
    const POINT where = program.answerConfirmation(false);
    // Gives the program time to act on the refused confirmation, so a write, if any, would show
    // before the checks run.
    Sleep(300);

    EXPECT_EQ(folder.contacts(), before);
    EXPECT_EQ(program.status(), status);
    EXPECT_TRUE(program.enabled(L"Button2"));
    // The box stands inside the screen.
    EXPECT_GE(where.x, 10);
    EXPECT_GE(where.y, 10);
    // With no width known, only the left and top bounds are checked.
    if (const auto width = screenMetric(SM_CXFULLSCREEN))
        EXPECT_LE(where.x, *width);
    else
        std::cout << "[ note     ] this process cannot learn the screen's width; the box's right bound is not checked\n";
}

TEST_F(WorkflowTest, ContactChangedSinceTheListingIsNotWritten)
{
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);

    // HAMLOG changes JH1BBB's name meanwhile.
    auto changed = folder.contacts();
    changed[3].name = "Hanako";
    // Rewriting the log between lookup and write-back makes contact 3 differ from what was listed.
    hamlog::writeLog(hamlog::logPath(folder.path()), changed);

    ASSERT_TRUE(program.writeBack());
    EXPECT_EQ(program.status(), L" ログ更新対象 4／6／8  【 更新終了  件数 3 】  ≪ 書かなかった 1 件 ≫");
    EXPECT_EQ(program.cell(3, colResult), L"変更済みのため書かず");
    EXPECT_EQ(program.cell(0, colResult), L"書き込み済み");

    const auto after = folder.contacts();
    EXPECT_EQ(after[3], changed[3]);
    // The row's mark stays and its QTH cell stays empty, because nothing was written for it.
    EXPECT_TRUE(program.checked(3));  // JH1BBB's row keeps its mark
    EXPECT_EQ(program.cell(3, colQth), L"");
    EXPECT_EQ(after[0].code, "100101");
}

TEST_F(WorkflowTest, RefusedUpdateLeavesTheRowAsItWas)
{
    tokoroya::test::setEnvironment("HAMLOG50_FAIL", "THW_update:1");
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);

    ASSERT_TRUE(program.writeBack());
    EXPECT_EQ(program.status(), L" ログ更新対象 4／6／8  【 更新終了  件数 3 】  ≪ 書かなかった 1 件 ≫");
    EXPECT_EQ(program.cell(0, colResult), L"書き込み失敗");

    const auto after = folder.contacts();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(program.cell(0, colQth), L"");
    EXPECT_EQ(program.cell(0, colCode), L"");
    // The found code is kept while QTH and Code show the unchanged log.
    EXPECT_EQ(program.cell(0, colFoundCode), L"100101");
    EXPECT_TRUE(program.checked(0));
    EXPECT_EQ(after[3].code, "100147");
}
