#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "rows/Columns.h"
#include "support/TestSupport.h"

using namespace tokoroya::e2e;

namespace {

using tokoroya::rows::colLicenceAddress;
using tokoroya::rows::colNo;
using tokoroya::rows::colCall;
using tokoroya::rows::colFlag;

// Contacts yesterday, today and tomorrow: on each day one plain call with
// neither QTH nor Code (checked), one with both (not listed) and one with a
// Code but no QTH (listed unchecked through "QTH空欄").
std::string logAroundToday()
{
    const SYSTEMTIME now = today();
    std::string csv = "CALL,DATE,TIME,CODE,QTH,QSL\n";
    const char* prefixes[] = {"JA1", "JH2", "JR3"};
    for (int day = -1; day <= 1; ++day) {
        const std::string date = dateText(now, day);
        const std::string suffix = day < 0 ? "AAA" : day == 0 ? "BBB" : "CCC";
        csv += std::string(prefixes[day + 1]) + suffix + "," + date + ",09:00J,,,\n";
        csv += std::string(prefixes[day + 1]) + "X" + suffix + "," + date + ",10:00J,100101,東京都千代田区,J\n";
        csv += std::string(prefixes[day + 1]) + "Y" + suffix + "," + date + ",11:00J,100102,,\n";
    }
    return csv;
}

bool buttonChecked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.prepare(logAroundToday());
    }

    HamlogFolder folder;
};

} // namespace

TEST_F(WindowTest, OpensWithTodaysContactsAndTheSummaryLine)
{
    ProgramUnderTest program(folder);

    ASSERT_EQ(program.rowCount(), 2);
    EXPECT_EQ(program.cell(0, 0), L"    1");
    EXPECT_EQ(program.cell(0, colCall), L"JH2BBB");
    EXPECT_TRUE(program.checked(0));
    EXPECT_EQ(program.cell(0, colFlag), L"0003");
    EXPECT_EQ(program.cell(0, colNo), L"4");
    EXPECT_EQ(program.cell(1, colCall), L"JH2YBBB");
    EXPECT_FALSE(program.checked(1));
    EXPECT_EQ(program.cell(1, colFlag), L"0002");
    EXPECT_EQ(program.cell(1, colLicenceAddress), L"");
    EXPECT_EQ(program.status(), L" ログ更新対象 1／2／3");

    const SYSTEMTIME now = today();
    for (const wchar_t* picker : {L"DateTimePicker1", L"DateTimePicker2"}) {
        const SYSTEMTIME shown = pickerDate(program.process(), program.control(picker));
        EXPECT_EQ(shown.wYear, now.wYear);
        EXPECT_EQ(shown.wMonth, now.wMonth);
        EXPECT_EQ(shown.wDay, now.wDay);
    }
    EXPECT_FALSE(program.enabled(L"DateTimePicker2"));
    EXPECT_TRUE(program.enabled(L"Button1"));
    EXPECT_FALSE(program.enabled(L"Button2"));
    EXPECT_TRUE(buttonChecked(program.control(L"CheckBox4")));
    EXPECT_TRUE(buttonChecked(program.control(L"CheckBox5")));
    EXPECT_FALSE(buttonChecked(program.control(L"CheckBox1")));
    EXPECT_EQ(windowText(program.window()).rfind(L"Tokoroya v2.01", 0), 0u);

    EXPECT_EQ(program.close(), 0u);
}

TEST_F(WindowTest, AnotherDateListsThatDay)
{
    ProgramUnderTest program(folder);
    const SYSTEMTIME yesterday = [] {
        SYSTEMTIME now = today();
        const std::string text = dateText(now, -1);
        SYSTEMTIME date{};
        date.wYear = static_cast<WORD>(std::stoi(text.substr(0, 4)));
        date.wMonth = static_cast<WORD>(std::stoi(text.substr(5, 2)));
        date.wDay = static_cast<WORD>(std::stoi(text.substr(8, 2)));
        return date;
    }();

    sendDateChange(program.control(L"DateTimePicker1"), yesterday.wYear, yesterday.wMonth,
                   yesterday.wDay);

    ASSERT_TRUE(program.waitUntil([&] { return program.rowCount() == 2 && program.cell(0, colCall) == L"JA1AAA"; }));
    EXPECT_EQ(program.cell(1, colCall), L"JA1YAAA");
    EXPECT_TRUE(program.waitForStatus(L" ログ更新対象 1／2／3"));
    // The period is off, so the end picker follows the start picker.
    const SYSTEMTIME end = pickerDate(program.process(), program.control(L"DateTimePicker2"));
    EXPECT_EQ(end.wDay, yesterday.wDay);

    // With the period switched on, yesterday to tomorrow lists all three days.
    click(program.control(L"CheckBox2"));
    EXPECT_TRUE(program.enabled(L"DateTimePicker2"));
    const SYSTEMTIME now = today();
    const std::string tomorrow = dateText(now, 1);
    sendDateChange(program.control(L"DateTimePicker2"),
                   static_cast<WORD>(std::stoi(tomorrow.substr(0, 4))),
                   static_cast<WORD>(std::stoi(tomorrow.substr(5, 2))),
                   static_cast<WORD>(std::stoi(tomorrow.substr(8, 2))));
    ASSERT_TRUE(program.waitUntil([&] { return program.rowCount() == 6; }))
        << testing::PrintToString(program.status()) << " rows " << program.rowCount();
    EXPECT_TRUE(program.waitForStatus(L" ログ更新対象 3／6／9"));
}

TEST_F(WindowTest, TickingRowsUpdatesTheCounts)
{
    ProgramUnderTest program(folder);
    HWND list = program.control(L"ListView1");

    setListItemChecked(program.process(), list, 1, true);
    EXPECT_TRUE(program.waitForStatus(L" ログ更新対象 2／2／3"));
    EXPECT_TRUE(program.checked(1));

    setListItemChecked(program.process(), list, 0, false);
    setListItemChecked(program.process(), list, 1, false);
    EXPECT_TRUE(program.waitForStatus(L" ログ更新対象 0／2／3"));
    // No lookup has run: no row has an address, so "ログ更新" stays disabled.
    EXPECT_FALSE(program.enabled(L"Button2"));

    // Selecting a row changes no count.
    selectListItem(program.process(), list, 1);
    EXPECT_EQ(program.status(), L" ログ更新対象 0／2／3");
}

TEST_F(WindowTest, FilterBoxesReList)
{
    ProgramUnderTest program(folder);

    click(program.control(L"CheckBox1"));  // 全表示
    ASSERT_TRUE(program.waitUntil([&] { return program.rowCount() == 3; }));
    EXPECT_TRUE(program.waitForStatus(L" ログ更新対象 1／3／3"));
    for (const wchar_t* box : {L"CheckBox3", L"CheckBox4", L"CheckBox5"})
        EXPECT_FALSE(program.enabled(box));

    click(program.control(L"CheckBox1"));
    click(program.control(L"CheckBox4"));  // QTH空欄 off: the Code-only contact goes
    ASSERT_TRUE(program.waitUntil([&] { return program.rowCount() == 1; }));
    EXPECT_TRUE(program.enabled(L"CheckBox4"));
}

// Where each row's proposal came from and what became of it stand right
// after コード, and at the window's first size both are in view with Call.
TEST_F(WindowTest, GroundAndResultStandAfterTheCodeInViewWithCallAtTheFirstSize)
{
    ProgramUnderTest program(folder);
    const HWND list = program.control(L"ListView1");
    const std::vector<ShownColumn> columns = listColumnsShown(program.process(), list);
    ASSERT_EQ(columns.size(), 21u);
    const std::vector<std::pair<int, std::wstring>> firstShown{
        {0, L"更新/No"}, {1, L"無線局免許等情報の住所"}, {2, L"コード"}, {19, L"根拠"},
        {20, L"結果"},   {3, L"No"},                     {4, L"Call"},
    };
    for (std::size_t shown = 0; shown < firstShown.size(); ++shown) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(columns[shown].column, firstShown[shown].first);
        EXPECT_EQ(columns[shown].caption, firstShown[shown].second);
        EXPECT_GT(columns[shown].width, 0);
    }
    RECT client{};
    GetClientRect(list, &client);
    const int callEnds = shownRightEdge(columns, colCall);
    EXPECT_LE(callEnds, client.right) << "Call ends at " << callEnds << " of " << client.right << " pixels";
    // Each as wide as its usual texts, in the list's own font, with the
    // room a cell leaves on both sides of its text.
    constexpr int kCellPadding = 12;
    EXPECT_GE(columns[3].width, listStringWidth(program.process(), list, L"免許情報（12 日前に取得）") + kCellPadding);
    EXPECT_GE(columns[4].width, listStringWidth(program.process(), list, L"変更済みのため書かず") + kCellPadding);
    // The log's columns keep their order after those.
    for (std::size_t shown = firstShown.size(); shown < columns.size(); ++shown)
        EXPECT_EQ(columns[shown].column, static_cast<int>(shown) - 2);
    // The texts stay in their columns: the cell of Call is still the call.
    EXPECT_EQ(program.cell(0, colCall), L"JH2BBB");
}

TEST(WindowWithoutLibrary, ShowsTheMessageAndDisablesBothButtons)
{
    HamlogFolder folder;
    folder.installProgram();
    ProgramUnderTest program(folder);

    EXPECT_EQ(program.status(), L" ＤＬＬが使用できません");
    EXPECT_EQ(program.rowCount(), 0);
    EXPECT_FALSE(program.enabled(L"Button1"));
    EXPECT_FALSE(program.enabled(L"Button2"));
    EXPECT_EQ(program.close(), 0u);
}
