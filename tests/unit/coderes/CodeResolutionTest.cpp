// The code resolution over the headless window and the log library
// stand-in, on a log and a master made from the CSV fixtures in
// tests/fixtures/coderes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WorkflowWindow.h"
#include "rows/ContactRow.h"
#include "text/Codec.h"

namespace tokoroya::coderes::test {
namespace {

using namespace tokoroya::test;

using rows::colFoundCode;
using rows::colGround;
using rows::colLicenceAddress;

constexpr std::chrono::year_month_day kListedDay = std::chrono::year{2024} / 5 / 1;
// The fixture log lists eight rows on that day: six plain contacts, checked,
// then two contacts with a Code but no QTH, unchecked.
constexpr int kListedRows = 8;
constexpr int kFirstCodeRow = 6;

const std::wstring kNoLicence = text::sjisToWide(rows::kNoLicenceMarker);
const std::wstring kBusy = text::sjisToWide(rows::kBusyMarker);

std::wstring finalStatus(int checked, int noLicence, int busy)
{
    return countsLine(checked, kListedRows, kListedRows) + L"    免許情報検索を終了しました 【 免許情報なし件数 "
           + std::to_wstring(noLicence) + L" 】  ≪ 混み合っている件数 " + std::to_wstring(busy) + L" ≫";
}

std::wstring progress(int checked, int rowNumber)
{
    return countsLine(checked, kListedRows, kListedRows) + L"      コード検索中... 件数 " + std::to_wstring(rowNumber);
}

struct AddressCase {
    std::wstring address;      // as the lookup left it
    std::wstring shown;        // colLicenceAddress after the run
    std::wstring code;         // colFoundCode after the run
};

class CodeResolution : public ::testing::Test {
protected:
    void SetUp() override { prepare(window); }

    static void prepare(WorkflowWindow& w, bool tracing = false)
    {
        w.writeLogFromFixture("coderes/log.csv");
        w.writeMasterFromFixture("coderes/master.csv");
        if (tracing)
            w.installTracingLibrary();
        else
            w.installLibrary();
        w.open();
        w.listDay(kListedDay);
        ASSERT_EQ(w.list().itemCount(), kListedRows) << "the fixture log lists " << kListedRows << " rows";
    }

    // Addresses for the six plain rows; the two code rows keep theirs empty.
    void setPlainAddresses(WorkflowWindow& w, std::vector<std::wstring> addresses)
    {
        addresses.resize(kListedRows);
        w.setAddresses(addresses);
    }

    // The end state of every run: the list usable again, Button1 waiting
    // for the next listing.
    static void expectRunEnded(WorkflowWindow& w)
    {
        EXPECT_TRUE(w.panel(1).enabled());
        EXPECT_FALSE(w.button(1).enabled());
        EXPECT_NE(w.recountedStatus(), L"") << "the list follows the marks again";
    }

    // Puts each case's address into its row, runs the code resolution and
    // checks what every row shows afterwards.
    void resolveAndExpect(const std::vector<AddressCase>& cases)
    {
        std::vector<std::wstring> addresses;
        for (const auto& c : cases)
            addresses.push_back(c.address);
        setPlainAddresses(window, addresses);
        window.resolve();
        for (std::size_t row = 0; row < cases.size(); ++row) {
            const int r = static_cast<int>(row);
            EXPECT_EQ(window.cell(r, colLicenceAddress), cases[row].shown) << "row " << row;
            EXPECT_EQ(window.cell(r, colFoundCode), cases[row].code) << "row " << row;
        }
    }

    WorkflowWindow window;
};

TEST_F(CodeResolution, CodeRowsTakeTheLogsCodeAndTheMastersPlace)
{
    std::vector<std::wstring> addresses(kListedRows);
    addresses[kFirstCodeRow] = L"東京都港区芝公園";
    addresses[kFirstCodeRow + 1] = L"東京都港区芝公園";
    window.setAddresses(addresses);
    window.resolve();

    // Code in the master: its place, and the row becomes checked.
    EXPECT_EQ(window.cell(kFirstCodeRow, colFoundCode), L"100101");
    EXPECT_EQ(window.cell(kFirstCodeRow, colLicenceAddress), L"東京都千代田区");
    EXPECT_TRUE(window.list().checked(kFirstCodeRow));
    // Code not in the master: the code all the same, nothing else.
    EXPECT_EQ(window.cell(kFirstCodeRow + 1, colFoundCode), L"999998");
    EXPECT_EQ(window.cell(kFirstCodeRow + 1, colLicenceAddress), L"東京都港区芝公園");
    EXPECT_FALSE(window.list().checked(kFirstCodeRow + 1));
    // The place of the first came from the log's Code, the QTH of the second
    // from the licence; the plain rows, without an answer, propose nothing.
    EXPECT_EQ(window.cell(kFirstCodeRow, colGround), L"ログの Code");
    EXPECT_EQ(window.cell(kFirstCodeRow + 1, colGround), L"免許情報");
    EXPECT_EQ(window.cell(0, colGround), L"");

    // Only the code row reached the count: the plain rows have no address.
    EXPECT_TRUE(window.button(2).enabled());
    EXPECT_EQ(window.status(), finalStatus(1, 0, 0));
    expectRunEnded(window);
}

TEST_F(CodeResolution, WithCheckBox7OffACodeRowKeepsItsMarkAndFindsNothingForButton2)
{
    window.checkBox(7).setChecked(false);
    window.setAddresses(std::vector<std::wstring>(kListedRows));
    window.resolve();

    EXPECT_EQ(window.cell(kFirstCodeRow, colFoundCode), L"100101");
    EXPECT_EQ(window.cell(kFirstCodeRow, colLicenceAddress), L"東京都千代田区");
    EXPECT_FALSE(window.list().checked(kFirstCodeRow));
    EXPECT_FALSE(window.button(2).enabled());
    EXPECT_EQ(window.status(), finalStatus(0, 0, 0));
    expectRunEnded(window);
}

TEST_F(CodeResolution, TheFlagWordsTwoLowBitsChooseTheBranch)
{
    // The log's Code (100101) leads to 東京都千代田区; the address to 1410.
    const struct {
        std::uint16_t flag;
        std::wstring code;
    } cases[] = {
        {0x0002, L"100101"}, {0x0012, L"100101"}, {0x000A, L"100101"}, {0x0003, L"1410"},
        {0x0001, L"1410"},   {0x0000, L"1410"},   {0x0010, L"1410"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        WorkflowWindow w;
        prepare(w);
        std::vector<std::wstring> addresses(kListedRows);
        addresses[kFirstCodeRow] = L"茨城県竜ケ崎市";
        w.setAddresses(addresses);
        w.editRow(kFirstCodeRow, [&](rows::ContactRow& row) { row.flagWord = c.flag; });
        w.resolve();
        EXPECT_EQ(w.cell(kFirstCodeRow, colFoundCode), c.code);
    }
}

TEST_F(CodeResolution, NormalisesAndSearchesWithAndWithoutThePrefecture)
{
    const std::vector<AddressCase> cases = {
        {L"東京都八丈島八丈町", L"東京都八丈支庁八丈町", L"100118"},
        // normalised also when the master has no such place
        {L"東京都小笠原村", L"東京都小笠原支庁小笠原村", L""},
        {L"茨城県竜ケ崎市", L"茨城県竜ヶ崎市", L"1410"},
        {L"千葉県ケケ町ケ", L"千葉県ヶヶ町ヶ", L""},
        // the first 6 bytes go although "東京都" does not stand first
        {L"日本東京都千代田区", L"京都千代田区", L"990001"},
        {L"埼玉県さいたま市浦和区", L"さいたま市浦和区", L"130102"},
    };
    resolveAndExpect(cases);
    // Checked rows with an address are counted whether found or not, and the
    // code row found through CheckBox7.
    EXPECT_EQ(window.checkedRows(), 7);
    EXPECT_TRUE(window.button(2).enabled());
}

TEST_F(CodeResolution, HokkaidoPlacesAreFoundThroughTheirDistrict)
{
    const std::vector<AddressCase> cases = {
        {L"北海道虻田郡洞爺湖町", L"北海道虻田郡(胆振)洞爺湖町", L"01058A"},
        {L"北海道虻田郡豊浦町", L"北海道虻田郡(胆振)豊浦町", L"01058B"},
        {L"北海道虻田郡ニセコ町", L"北海道虻田郡(後志)ニセコ町", L"01002A"},
        // the master's place lacks the closing parenthesis
        {L"北海道勇払郡むかわ町", L"北海道勇払郡むかわ町", L""},
        // the master's parenthesis does not follow the district
        {L"北海道勇払郡安平町", L"北海道勇払郡安平町", L""},
        {L"北海道札幌市中央区", L"北海道札幌市中央区", L"0101"},
    };
    resolveAndExpect(cases);
}

TEST_F(CodeResolution, RowsWithoutAnAddressAreNeitherCountedNorShown)
{
    const std::wstring chiyoda = L"東京都千代田区";
    setPlainAddresses(window, {kNoLicence, chiyoda, kBusy, L"", chiyoda, chiyoda});
    window.recordStatusAtPumps(10);
    const int pumpsBefore = window.application().pumpCount();
    window.resolve(1, 1);

    // One pump and one progress line for each row that has an address and
    // for each code row, and none for the others.
    EXPECT_EQ(window.application().pumpCount() - pumpsBefore, 5);
    const std::vector<std::wstring> expected = {
        progress(1, 2), progress(2, 5), progress(3, 6), progress(4, 7), progress(4, 8),
    };
    EXPECT_EQ(window.statusAtPumps(), expected);
    EXPECT_EQ(window.status(), finalStatus(4, 1, 1));
    // Rows without an address keep their marks and texts.
    EXPECT_EQ(window.checkMarks(), (std::vector<bool>{true, true, true, true, true, true, true, false}));
    EXPECT_EQ(window.cell(0, colLicenceAddress), kNoLicence);
    EXPECT_EQ(window.cell(2, colLicenceAddress), kBusy);
    EXPECT_EQ(window.cell(0, colFoundCode), L"");
}

TEST_F(CodeResolution, MarksToggledDuringTheRunAreCountedAsTheRowEndsAndNotByTheChangeHandler)
{
    setPlainAddresses(window, std::vector<std::wstring>(6, L"東京都千代田区"));
    // During the first row's pump the user unchecks the third row.
    window.application().afterPumps(1, [&] { window.list().toggleCheck(2); });
    window.resolve();

    EXPECT_FALSE(window.list().checked(2));
    EXPECT_EQ(window.checkedRows(), 6);  // rows 0, 1, 3, 4, 5 and the code row
    EXPECT_EQ(window.status(), finalStatus(6, 0, 0));
}

TEST_F(CodeResolution, Button2StaysDisabledWithoutACodeOrWithoutACheckedRow)
{
    // No code found: the addresses are not in the master and CheckBox7 is off.
    window.checkBox(7).setChecked(false);
    setPlainAddresses(window, std::vector<std::wstring>(6, L"東京都港区芝公園"));
    window.resolve();
    EXPECT_EQ(window.checkedRows(), 6);
    EXPECT_FALSE(window.button(2).enabled());
    expectRunEnded(window);

    // Codes found, but no row checked.
    WorkflowWindow unchecked;
    prepare(unchecked);
    unchecked.checkBox(7).setChecked(false);
    for (int row = 0; row < kFirstCodeRow; ++row)
        unchecked.list().toggleCheck(row);
    setPlainAddresses(unchecked, std::vector<std::wstring>(6, L"東京都千代田区"));
    unchecked.resolve();
    EXPECT_EQ(unchecked.cell(0, colFoundCode), L"100101");
    EXPECT_EQ(unchecked.checkedRows(), 0);
    EXPECT_FALSE(unchecked.button(2).enabled());
    expectRunEnded(unchecked);
}

TEST(CodeResolutionFailure, EachFailureShowsItsMessageAndTouchesNoRow)
{
    const struct {
        const char* failing;  // HAMLOG50_FAIL; empty: the folder is locked
        std::wstring message;
    } cases[] = {
        {"MakeIndex", L" マスターのインデックスファイルが作成できません"},
        {"", L" マスターのインデックスファイルが作成できません"},
        {"HamlogOpen", L" データベースが開けません"},
        {"idx_open", L" マスターのインデックスファイルが開けません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        WorkflowWindow w;
        w.writeLogFromFixture("coderes/log.csv");
        w.writeMasterFromFixture("coderes/master.csv");
        w.installLibrary();
        w.open();
        w.listDay(kListedDay);
        ASSERT_EQ(w.list().itemCount(), kListedRows);
        std::vector<std::wstring> addresses(kListedRows, L"東京都千代田区");
        addresses[0] = L"東京都八丈島八丈町";
        w.setAddresses(addresses);
        if (*c.failing != '\0')
            w.setLibrarySetting("HAMLOG50_FAIL", c.failing);
        else
            w.lockFolder();
        w.button(2).setEnabled(true);
        const std::vector<bool> before = w.checkMarks();
        w.resolve();

        EXPECT_EQ(w.status(), c.message);
        EXPECT_EQ(w.column(colLicenceAddress), addresses);
        EXPECT_EQ(w.column(colFoundCode), std::vector<std::wstring>(kListedRows));
        EXPECT_EQ(w.checkMarks(), before) << "a mark changed";
        EXPECT_FALSE(w.button(2).enabled());
        EXPECT_TRUE(w.panel(1).enabled());
        EXPECT_FALSE(w.button(1).enabled());
        EXPECT_NE(w.recountedStatus(), L"") << "the list follows the marks again";
    }
}

class TracedCodeResolution : public CodeResolution {
protected:
    void SetUp() override
    {
        if (!WorkflowWindow::tracingAvailable())
            GTEST_SKIP() << "this build has no tracing library";
        prepare(traced, true);
        traced.clearTrace();
    }

    WorkflowWindow traced;
};

TEST_F(TracedCodeResolution, OpensRebuildsAndClosesInOrder)
{
    setPlainAddresses(traced, {L"東京都千代田区"});
    traced.resolve();
    const auto calls = traced.trace();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "MakeIndex(QTH)=0");
    EXPECT_EQ(calls[1], "HamlogOpen=0");
    EXPECT_EQ(calls[2], "idx_open=0");
    EXPECT_EQ(calls[calls.size() - 2], "idx_close=0");
    EXPECT_EQ(calls.back(), "HamlogClose=0");
}

TEST_F(TracedCodeResolution, IdxOpenFailureClosesTheDatabaseAgain)
{
    traced.setLibrarySetting("HAMLOG50_FAIL", "idx_open");
    setPlainAddresses(traced, {L"東京都千代田区"});
    traced.resolve();
    const std::vector<std::string> expected = {"MakeIndex(QTH)=0", "HamlogOpen=0", "idx_open=1", "HamlogClose=0"};
    auto calls = traced.trace();
    // The stand-in's own failure code is no concern here, only that it failed.
    ASSERT_EQ(calls.size(), expected.size());
    EXPECT_TRUE(calls[2].starts_with("idx_open=") && calls[2] != "idx_open=0");
    calls[2] = "idx_open=1";
    EXPECT_EQ(calls, expected);
}

TEST_F(TracedCodeResolution, TheDistrictWalkEndsAtTheFirstPlacePastTheDistrict)
{
    // No place of 虻田郡 matches: the walk reads the district's four places
    // and the first one after them, and goes no further.
    setPlainAddresses(traced, {L"北海道虻田郡留寿都村"});
    traced.checkBox(7).setChecked(false);
    traced.resolve();
    const auto calls = traced.trace();
    EXPECT_EQ(countCalls(calls, "idx_next"), 4);
    // the walk's five reads, and the one of the code row whose code the master has
    EXPECT_EQ(countCalls(calls, "dbf_read"), 6);
    EXPECT_EQ(traced.cell(0, colFoundCode), L"");
    EXPECT_EQ(traced.cell(0, colLicenceAddress), L"北海道虻田郡留寿都村");
}

TEST_F(TracedCodeResolution, AnAddressBeyond255BytesIsNotSearched)
{
    const struct {
        std::size_t bytes;
        int searches;  // of that row: the whole address, without the prefecture, the district
    } cases[] = {{255, 3}, {256, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        WorkflowWindow w;
        prepare(w, true);
        // "北海道虻田郡" is 12 bytes in Shift-JIS.
        const std::wstring address = L"北海道虻田郡" + std::wstring(c.bytes - 12, L'A');
        ASSERT_EQ(text::wideToSjis(address).size(), c.bytes);
        setPlainAddresses(w, {address});
        w.clearTrace();
        w.resolve();
        // The two code rows search the master's code index once each.
        EXPECT_EQ(countCalls(w.trace(), "idx_search"), 2 + c.searches);
        EXPECT_EQ(w.cell(0, colLicenceAddress), address);
        EXPECT_EQ(w.cell(0, colFoundCode), L"");
        // The row is handled all the same: counted and shown.
        EXPECT_TRUE(w.status().starts_with(L" ログ更新対象 2／")) << testing::PrintToString(w.status());
    }
}

TEST_F(TracedCodeResolution, ClosingTheWindowEndsTheRunFirst)
{
    setPlainAddresses(traced, std::vector<std::wstring>(6, L"東京都千代田区"));
    traced.application().afterPumps(2, [&] { traced.window().close(); });
    traced.resolve();

    EXPECT_TRUE(traced.window().closed());
    // Two rows were done; the run stopped before the third.
    EXPECT_EQ(traced.cell(1, colFoundCode), L"100101");
    EXPECT_EQ(traced.cell(2, colFoundCode), L"");
    EXPECT_EQ(traced.status(), progress(2, 2));
    const auto calls = traced.trace();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "idx_close=0");
    EXPECT_EQ(calls.back(), "HamlogClose=0");
}

} // namespace
} // namespace tokoroya::coderes::test
