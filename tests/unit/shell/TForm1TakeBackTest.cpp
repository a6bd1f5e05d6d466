// After "元に戻す" the list shows the contacts of the write-back it took
// back, each as the log holds it now and with what became of it, until F5
// or a date brings the day's list back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/WorkflowWindow.h"
#include "text/Codec.h"

namespace tokoroya::shell::test {
namespace {

using namespace tokoroya::test;
using rows::colFlag;
using rows::colNo;
using rows::colQth;
using rows::colResult;
using Texts = std::vector<std::wstring>;

constexpr std::chrono::year_month_day kListedDay = std::chrono::year{2024} / 6 / 1;

class TakenBackList : public ::testing::Test {
protected:
    // The fixture's day written back: records 1, 2, 4 and 8 get an address.
    void SetUp() override
    {
        window.writeLogFromFixture("writeback/log.csv");
        window.writeMasterFromFixture("coderes/master.csv");
        window.installLibrary();
        window.open();
        window.listDay(kListedDay);
        before = window.readLog();
        for (const auto& [row, place] : {std::pair{0, L"東京都千代田区"}, std::pair{1, L"東京都文京区"},
                                         std::pair{3, L"東京都港区"}, std::pair{7, L"千葉県鎌ヶ谷市"}})
            window.setLicenceAddress(row, place);
        window.button(2).setEnabled(true);
        window.application().setConfirmAnswer(true);
        ASSERT_TRUE(window.button(2).click());
        ASSERT_NE(window.status().find(L"更新終了  件数 4"), std::wstring::npos);

        // Meanwhile in HAMLOG: record 1's QTH corrected, record 4 put back by hand.
        auto contacts = window.readLog();
        contacts[0].qth = sjis("東京都千代田区丸の内");
        contacts[3] = before[3];
        window.writeLog(contacts);
        ASSERT_TRUE(window.button(4).click());
    }

    WorkflowWindow window;
    std::vector<hamlog::LogContact> before;
};

TEST_F(TakenBackList, ShowsEachContactOfTheWriteBackAsTheLogHoldsItWithWhatBecameOfIt)
{
    EXPECT_EQ(window.column(colNo), (Texts{L"1", L"2", L"4", L"8"})) << "in the order they were written";
    EXPECT_EQ(window.column(colResult), (Texts{L"変更されていたため戻さず", L"元に戻した", L"元のまま", L"元に戻した"}));
    EXPECT_EQ(window.column(colQth), (Texts{L"東京都千代田区丸の内", L"", L"", L""}));
    // Record 1 has a QTH but, no code found, no Code.
    EXPECT_EQ(window.column(colFlag), (Texts{L"0001", L"0003", L"0003", L"0003"}));
    EXPECT_EQ(window.checkMarks(), std::vector<bool>(4, false));
    EXPECT_EQ(window.status(),
              L" 【 元に戻す終了  件数 2 】  ≪ 戻さず 1 件 ≫  （ 一覧はそのログ更新の交信。F5 か日付で戻ります ）");
    // Nothing in it is to be looked up or written; a mark changes neither.
    EXPECT_FALSE(window.button(1).enabled());
    EXPECT_FALSE(window.button(2).enabled());
    window.list().toggleCheck(1);
    EXPECT_FALSE(window.button(2).enabled());
    EXPECT_NE(window.status().find(L"F5 か日付で戻ります"), std::wstring::npos);
}

// The day's list again, as the log is now, with no result left.
void expectTheDaysList(WorkflowWindow& window)
{
    EXPECT_EQ(window.list().itemCount(), 8);
    EXPECT_EQ(window.cell(0, colQth), L"東京都千代田区丸の内");
    EXPECT_EQ(window.column(colResult), Texts(8, L""));
    EXPECT_TRUE(window.status().starts_with(L" ログ更新対象 "));
    EXPECT_TRUE(window.button(1).enabled());
}

TEST_F(TakenBackList, F5BringsTheDaysListBack)
{
    window.window().pressRefreshKey();
    expectTheDaysList(window);
}

TEST_F(TakenBackList, ADateBringsTheDaysListBack)
{
    window.listDay(kListedDay);
    expectTheDaysList(window);
}

} // namespace
} // namespace tokoroya::shell::test
