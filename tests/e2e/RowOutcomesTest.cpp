// Every row says why and what happened, in the real window under Wine
// against the two stand-ins: after a lookup whose rows hold an answer kept
// from an earlier run, a contact more than a year old, a contact changed in
// the log after the lookup and a busy row, ログ更新 tells each row's result
// beside コード and its question names the old contact; 元に戻す then lists
// what it put back, and the log is as before but for the user's own change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "files/LogFiles.h"
#include "rows/Columns.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

using namespace tokoroya::e2e;

namespace {

using tokoroya::rows::colCall;
using tokoroya::rows::colGround;
using tokoroya::rows::colResult;

using Texts = std::vector<std::wstring>;

// The dialog's text control, as Windows numbers it in every message box.
constexpr int kMessageBoxText = 0xFFFF;

// "yyyy/mm/dd" as SYSTEMTIME, for a picker.
SYSTEMTIME dateOf(const std::string& text)
{
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(std::stoi(text.substr(0, 4)));
    date.wMonth = static_cast<WORD>(std::stoi(text.substr(5, 2)));
    date.wDay = static_cast<WORD>(std::stoi(text.substr(8, 2)));
    return date;
}

class RowOutcomesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string today = dateText(::today());
        folder.prepare("CALL,DATE,TIME,CODE,QTH,QSL,HIS,MY,FREQ,MODE,NAME\n"
                       "JA8DDD," + oldDay + ",09:00J,,,,59,59,21.300,SSB,Yuki\n"
                       "JA1AAA," + today + ",09:01J,,,J,599,599,7.012,CW,Taro\n"
                       "7K1FFF," + today + ",09:02J,,,,59,55,50.150,SSB,\n"
                       "JH1BBB," + today + ",09:03J,,,J,59,59,14.210,SSB,Hana\n"
                       "JR7KKK," + today + ",09:04J,,,,599,579,10.120,CW,Jiro\n");
        // JA1AAA's address was received five days ago.
        tokoroya::test::writeFile(folder.path() / "Tokoroya-licence.csv",
                                  "\xEF\xBB\xBF" "コールサイン,受信日,回答,住所\r\n"
                                  "JA1AAA," + dateText(::today(), -5) + ",住所,東京都千代田区\r\n");
    }

    // More than three years and less than four before today.
    const std::string oldDay = dateText(::today(), -(3 * 366 + 10));
    HamlogFolder folder;
};

} // namespace

TEST_F(RowOutcomesTest, EachRowSaysWhyAndWhatTheWriteBackAndTheTakeBackDid)
{
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    const HWND list = program.control(L"ListView1");

    // The period from the old contact's day to today.
    click(program.control(L"CheckBox2"));
    const SYSTEMTIME start = dateOf(oldDay);
    sendDateChange(program.control(L"DateTimePicker1"), start.wYear, start.wMonth, start.wDay);
    ASSERT_TRUE(program.waitUntil([&] { return program.rowCount() == 5; }));

    ASSERT_TRUE(program.lookUp())
        << tokoroya::text::wideToUtf8(program.status());
    EXPECT_EQ(standin.requestCount(), 4) << "the kept answer is not asked for";
    Texts grounds;
    for (int row = 0; row < 5; ++row)
        grounds.push_back(program.cell(row, colGround));
    EXPECT_EQ(grounds, (Texts{L"免許情報・3 年前の交信", L"免許情報（5 日前に取得）", L"", L"免許情報", L"免許情報"}));

    // The user ticks the busy row again, and HAMLOG changes JH1BBB meanwhile.
    ASSERT_FALSE(program.checked(2));
    setListItemChecked(program.process(), list, 2, true);
    ASSERT_TRUE(program.waitUntil([&] { return program.checked(2); }));
    auto contacts = folder.contacts();
    contacts[3].name = "Hanako";
    hamlog::writeLog(hamlog::logPath(folder.path()), contacts);
    const std::string logWithUsersChange = tokoroya::test::readFile(hamlog::logPath(folder.path()));

    postClick(program.control(L"Button2"));
    ASSERT_TRUE(program.waitUntil([&] { return program.confirmationBox() != nullptr; }));
    const std::wstring question = windowText(GetDlgItem(program.confirmationBox(), kMessageBoxText));
    EXPECT_NE(question.find(L"うち 1 件は 1 年以上前の交信です\n（住所はいまの免許のものです）"), std::wstring::npos)
        << tokoroya::text::wideToUtf8(question);
    program.answerConfirmation(true);
    ASSERT_TRUE(program.waitUntil([&] { return program.statusHolds(L"更新終了"); }));
    EXPECT_EQ(program.status(), L" ログ更新対象 4／5／5  【 更新終了  件数 3 】  ≪ 書かなかった 2 件 ≫");
    Texts results;
    for (int row = 0; row < 5; ++row)
        results.push_back(program.cell(row, colResult));
    EXPECT_EQ(results, (Texts{L"書き込み済み", L"書き込み済み", L"混み合い", L"変更済みのため書かず", L"書き込み済み"}));
    EXPECT_FALSE(program.checked(2)) << "the busy row lost its mark";
    EXPECT_TRUE(program.checked(3)) << "the changed row keeps its mark";

    // Both added columns stand right after コード, in view with Call.
    const std::vector<ShownColumn> columns = listColumnsShown(program.process(), list);
    ASSERT_GE(columns.size(), 5u);
    EXPECT_EQ(columns[2].caption, L"コード");
    EXPECT_EQ(columns[3].column, colGround);
    EXPECT_EQ(columns[4].column, colResult);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_LE(shownRightEdge(columns, colCall), client.right);

    // 元に戻す: the contacts written, in the order written, each put back.
    ASSERT_TRUE(program.takeBack());
    EXPECT_EQ(program.status(), L" 【 元に戻す終了  件数 3 】  （ 一覧はそのログ更新の交信。F5 か日付で戻ります ）");
    ASSERT_EQ(program.rowCount(), 3);
    Texts calls;
    Texts putBack;
    for (int row = 0; row < 3; ++row) {
        calls.push_back(program.cell(row, colCall));
        putBack.push_back(program.cell(row, colResult));
    }
    EXPECT_EQ(calls, (Texts{L"JA8DDD", L"JA1AAA", L"JR7KKK"}));
    EXPECT_EQ(putBack, Texts(3, L"元に戻した"));
    EXPECT_EQ(tokoroya::test::readFile(hamlog::logPath(folder.path())), logWithUsersChange);

    // F5 brings the period's list back, with no result left.
    PostMessageW(list, WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(program.waitUntil([&] { return program.rowCount() == 5; }));
    EXPECT_TRUE(program.waitForStatus(L" ログ更新対象 "));
    EXPECT_EQ(program.cell(0, colResult), L"");
}
