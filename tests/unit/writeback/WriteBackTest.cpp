// The log write-back over the headless window and the log library stand-in,
// on a log made from tests/fixtures/writeback/log.csv. The list is filled by
// the real listing; the addresses and codes a lookup would have found are put
// into the rows by the test.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/FormProbe.h"
#include "support/WorkflowWindow.h"
#include "files/Dbf.h"
#include "files/LogFiles.h"
#include "rows/ContactRow.h"
#include "text/Codec.h"
#include "writeback/LogBackup.h"
#include "writeback/TakeBack.h"
#include "writeback/WriteJournal.h"

namespace tokoroya::writeback::test {
namespace {

using namespace tokoroya::test;

using rows::colCode;
using rows::colFoundCode;
using rows::colLicenceAddress;
using rows::colNo;
using rows::colQsl;
using rows::colQth;
using rows::colResult;

constexpr std::chrono::year_month_day kListedDay = std::chrono::year{2024} / 6 / 1;
// The fixture lists eight rows on that day, row i showing record i + 1:
// rows 0 to 4 and 7 checked, row 5 (QTH, no Code) and row 6 (Code, no QTH)
// unchecked.
constexpr int kListedRows = 8;
constexpr int kCheckedRows = 6;

const std::wstring kNoLicence = text::sjisToWide(rows::kNoLicenceMarker);
const std::wstring kBusy = text::sjisToWide(rows::kBusyMarker);
// The six checked rows of the list, no QSL to replace.
const std::wstring kConfirmText = L"ログを更新しますか？\n\n"
                                  L"チェックのある 6 件の交信の\nQTH 欄と Code 欄を書き換えます。\n"
                                  L"一覧を出した後に変わった交信は書き換えません。\n\n"
                                  L"書き換える前に、ログのコピーを\nTokoroya-backup フォルダーに作ります。";

std::wstring progress(int checked, int written)
{
    return countsLine(checked, kListedRows, kListedRows) + L"   更新中...  件数 " + std::to_wstring(written);
}

// `notWritten`: checked rows passed over for any reason but 同じ内容.
std::wstring finished(int checked, int written, int unchanged = 0, int notWritten = 0)
{
    std::wstring status =
        countsLine(checked, kListedRows, kListedRows) + L"  【 更新終了  件数 " + std::to_wstring(written) + L" 】";
    if (unchanged > 0 && notWritten > 0)
        status += L"  ≪ 同じ内容 " + std::to_wstring(unchanged) + L" 件 ≫";
    else if (unchanged > 0)
        status += L"  ≪ 同じ内容のため変更なし " + std::to_wstring(unchanged) + L" 件 ≫";
    if (notWritten > 0)
        status += L"  ≪ 書かなかった " + std::to_wstring(notWritten) + L" 件 ≫";
    return status;
}

const std::wstring kWritten = L"書き込み済み";
const std::wstring kSame = L"同じ内容";

// The record number of a listed row.
int recordOf(int row) { return row + 1; }

const std::wstring kBackupRunning = L" ログのバックアップを作成中...";

// Runs `action` once, at the pump after the `rows`-th row was written (the
// copy of the log before the first row pumps as well, as often as it
// takes); it looks again at every pump until then.
void afterRowsWritten(WorkflowWindow& w, int rows, std::function<void()> action)
{
    const std::wstring progressText = L"更新中...  件数 " + std::to_wstring(rows);
    auto check = std::make_shared<std::function<void()>>();
    *check = [&w, progressText, action, weak = std::weak_ptr<std::function<void()>>(check)] {
        if (w.status().ends_with(progressText)) {
            action();
        } else if (auto again = weak.lock()) {
            w.application().onNextPump([again] { (*again)(); });
        }
    };
    w.application().onNextPump([check] { (*check)(); });
}

// Records the status line at every pump until the returned flag is set.
std::shared_ptr<bool> recordStatuses(WorkflowWindow& w, std::vector<std::wstring>& statuses)
{
    auto stop = std::make_shared<bool>(false);
    auto record = std::make_shared<std::function<void()>>();
    *record = [&w, &statuses, stop, weak = std::weak_ptr<std::function<void()>>(record)] {
        if (*stop)
            return;
        statuses.push_back(w.status());
        if (auto again = weak.lock())
            w.application().onNextPump([again] { (*again)(); });
    };
    w.application().onNextPump([record] { (*record)(); });
    return stop;
}

// The statuses at the pumps recorded, without those of the copy; and how
// many the copy had.
std::vector<std::wstring> withoutCopyPumps(const std::vector<std::wstring>& statuses, int& copyPumps)
{
    std::vector<std::wstring> rest;
    copyPumps = 0;
    for (const std::wstring& status : statuses) {
        if (status.starts_with(kBackupRunning))
            ++copyPumps;
        else
            rest.push_back(status);
    }
    return rest;
}

// --- the backup and the journal ---------------------------------------------

std::vector<std::filesystem::path> backupsIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    const auto backups = folder / "Tokoroya-backup";
    if (!std::filesystem::exists(backups))
        return found;
    for (const auto& entry : std::filesystem::directory_iterator(backups)) {
        if (entry.path().extension() == ".hdb")
            found.push_back(entry.path());
    }
    return found;
}

// The journal's lines after its byte-order mark and heading.
std::vector<std::string> journalLines(const std::filesystem::path& folder)
{
    std::string text = tokoroya::test::readFile(folder / "Tokoroya-backup" / "Tokoroya-journal.csv");
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return std::vector<std::string>(lines.begin() + 1, lines.end());
}

// Where the log library stand-in reports a change the journal did not name
// before it was asked to make it.
std::filesystem::path unjournaledReport(WorkflowWindow& w) { return w.folder() / "unjournaled.txt"; }

class WriteBack : public ::testing::Test {
protected:
    void SetUp() override { prepare(window); }
    void TearDown() override
    {
        EXPECT_FALSE(std::filesystem::exists(unjournaledReport(window)))
            << tokoroya::test::readFile(unjournaledReport(window));
    }

    static void prepare(WorkflowWindow& w, int qthWidth = hamlog::kDefaultQthWidth, bool tracing = false)
    {
        w.writeLogFromFixture("writeback/log.csv", qthWidth);
        w.writeMasterFromFixture("coderes/master.csv");
        w.setLibrarySetting("HAMLOG50_JOURNAL_CHECK", unjournaledReport(w).string());
        if (tracing)
            w.installTracingLibrary();
        else
            w.installLibrary();
        w.open();
        w.listDay(kListedDay);
        ASSERT_EQ(w.list().itemCount(), kListedRows);
        ASSERT_EQ(w.checkedRows(), kCheckedRows);
    }

    // What the lookup and the code resolution leave: an address and a code
    // per row, Button2 usable.
    static void setFound(WorkflowWindow& w, int row, const std::wstring& address, const std::wstring& code)
    {
        w.setLicenceAddress(row, address);
        w.setFoundCode(row, code);
        w.button(2).setEnabled(true);
    }

    // The user answers the confirmation with `ok`.
    static void clickButton2(WorkflowWindow& w, bool ok = true)
    {
        w.application().setConfirmAnswer(ok);
        ASSERT_TRUE(w.button(2).click());
    }

    // The log file as it must be after the contacts in `changed` (by record
    // number) were written into the file `before`: every other byte equal.
    static std::string logWithChanges(WorkflowWindow& w, const std::string& before,
                                      const std::map<int, hamlog::LogContact>& changed)
    {
        const auto table = hamlog::DbfTable::open(hamlog::logPath(w.folder()));
        const hamlog::LogSchema schema(table);
        std::string expected = before;
        for (const auto& [number, contact] : changed) {
            const auto offset = static_cast<std::size_t>(table.recordOffset(static_cast<std::uint32_t>(number)));
            const std::string base = before.substr(offset, table.recordLength());
            expected.replace(offset, base.size(), schema.record(contact, base));
        }
        return expected;
    }

    WorkflowWindow window;
};

TEST_F(WriteBack, WritesQthAndCodeOfEveryCheckedRowAndNothingElse)
{
    const std::string before = window.logBytes();
    const auto contacts = window.readLog();
    setFound(window, 0, L"東京都千代田区", L"100101");
    setFound(window, 1, L"茨城県竜ヶ崎市", L"1410");
    setFound(window, 3, L"北海道虻田郡(胆振)洞爺湖町", L"01058A");
    setFound(window, 5, L"東京都八丈支庁八丈町", L"100118");  // unchecked: not written
    setFound(window, 7, L"千葉県鎌ヶ谷市", L"1224");
    window.window().setScreenOrigin({300, 200});
    clickButton2(window);

    // The confirmation, left of and below the button.
    ASSERT_EQ(window.application().confirmations().size(), 1u);
    const auto& box = window.application().confirmations().front();
    EXPECT_EQ(box.text, kConfirmText);
    EXPECT_EQ(box.caption, L"確認");
    const ui::Bounds button = window.button(2).bounds();
    EXPECT_EQ(box.where.x, 300 + button.left - 150);
    EXPECT_EQ(box.where.y, 200 + button.top + 100);

    // Rows 2 and 4 are checked with nothing found: their empty QTH and Code
    // stay empty, which is no change.
    std::map<int, hamlog::LogContact> changed;
    const std::map<int, std::pair<const char*, const char*>> written = {
        {0, {"東京都千代田区", "100101"}}, {1, {"茨城県竜ヶ崎市", "1410"}},       {2, {"", ""}},
        {3, {"北海道虻田郡(胆振)洞爺湖町", "01058A"}}, {4, {"", ""}}, {7, {"千葉県鎌ヶ谷市", "1224"}},
    };
    for (const auto& [row, texts] : written) {
        hamlog::LogContact contact = contacts[static_cast<std::size_t>(row)];
        contact.qth = sjis(texts.first);
        contact.code = texts.second;
        changed[recordOf(row)] = contact;
        EXPECT_EQ(window.cell(row, colQth), text::utf8ToWide(texts.first)) << "row " << row;
        EXPECT_EQ(window.cell(row, colCode), text::utf8ToWide(texts.second)) << "row " << row;
    }
    auto expectedContacts = contacts;
    for (const auto& [number, contact] : changed)
        expectedContacts[static_cast<std::size_t>(number - 1)] = contact;
    EXPECT_EQ(window.readLog(), expectedContacts);
    EXPECT_EQ(window.logBytes(), logWithChanges(window, before, changed));

    // The unchecked row is left alone in the list as in the log.
    EXPECT_EQ(window.cell(5, colQth), L"旧住所");
    EXPECT_EQ(window.checkMarks(), (std::vector<bool>{true, true, true, true, true, false, false, true}));
    EXPECT_EQ(window.column(colResult),
              (std::vector<std::wstring>{kWritten, kWritten, kSame, kWritten, kSame, L"", L"", kWritten}));
    EXPECT_EQ(window.status(), finished(kCheckedRows, 4, 2));
    EXPECT_FALSE(window.button(2).enabled());
}

// The licence service answers with today's licensee: the question counts
// the checked contacts more than a year old that would get its answer, and
// leaves the choice to the user.
TEST_F(WriteBack, TheQuestionCountsOldContactsGettingTodaysLicenceAnswerAndUnchecksNone)
{
    const auto yearsOld = [&](int row, int years) {
        window.editRow(row, [years](rows::ContactRow& r) { r.answerAge.contactYears = years; });
    };
    setFound(window, 0, L"東京都千代田区", L"100101");
    yearsOld(0, 30);
    setFound(window, 1, kNoLicence, L"");
    yearsOld(1, 2);
    setFound(window, 2, L"東京都千代田区", L"100101");  // within a year
    setFound(window, 3, kBusy, L"");                    // not written
    yearsOld(3, 4);
    setFound(window, 5, L"東京都千代田区", L"100101");  // unchecked
    yearsOld(5, 4);
    // A place of the log's own Code is no licence answer.
    window.list().toggleCheck(6);
    window.editRow(6, [](rows::ContactRow& r) {
        r.foundPlace = sjis("東京都千代田区");
        r.answerAge.contactYears = 9;
    });
    setFound(window, 7, L"東京都港区", L"");
    yearsOld(7, 1);
    const std::vector<bool> marks = window.checkMarks();
    clickButton2(window, false);

    ASSERT_EQ(window.application().confirmations().size(), 1u);
    const std::wstring question = window.application().confirmations().front().text;
    EXPECT_NE(question.find(L"\nうち 3 件は 1 年以上前の交信です\n（住所はいまの免許のものです）\n"), std::wstring::npos)
        << text::wideToUtf8(question);
    EXPECT_EQ(window.checkMarks(), marks);

    // Without such a contact the line is not there.
    for (int row : {0, 1, 7})
        yearsOld(row, 0);
    clickButton2(window, false);
    EXPECT_EQ(window.application().confirmations().back().text.find(L"1 年以上前"), std::wstring::npos);
}

TEST_F(WriteBack, ShowsItsProgressAfterEveryRowWritten)
{
    for (int row = 0; row < kListedRows; ++row)
        setFound(window, row, L"東京都千代田区", L"100101");
    std::vector<std::wstring> statuses;
    const auto stop = recordStatuses(window, statuses);
    const int pumpsBefore = window.application().pumpCount();
    clickButton2(window);
    *stop = true;

    int copyPumps = 0;
    const auto rowPumps = withoutCopyPumps(statuses, copyPumps);
    EXPECT_GE(copyPumps, 1) << "the window is served while the log is copied";
    EXPECT_EQ(window.application().pumpCount() - pumpsBefore, copyPumps + kCheckedRows);
    std::vector<std::wstring> expected;
    for (int written = 1; written <= kCheckedRows; ++written)
        expected.push_back(progress(kCheckedRows, written));
    EXPECT_EQ(rowPumps, expected);
}

TEST_F(WriteBack, CancelChangesNothing)
{
    const std::string before = window.logBytes();
    setFound(window, 0, L"東京都千代田区", L"100101");
    const std::wstring statusBefore = window.status();
    clickButton2(window, false);

    EXPECT_EQ(window.application().confirmations().size(), 1u);
    EXPECT_EQ(window.logBytes(), before);
    EXPECT_EQ(window.status(), statusBefore);
    EXPECT_EQ(window.cell(0, colQth), L"");
    EXPECT_EQ(window.checkedRows(), kCheckedRows);
    EXPECT_TRUE(window.button(2).enabled());
}

TEST_F(WriteBack, WithNoRowCheckedTheRunWritesNothing)
{
    const std::string before = window.logBytes();
    for (int row = 0; row < kListedRows; ++row) {
        setFound(window, row, L"東京都千代田区", L"100101");
        if (window.list().checked(row))
            window.list().toggleCheck(row);
    }
    ASSERT_EQ(window.checkedRows(), 0);
    window.button(2).setEnabled(true);
    clickButton2(window);

    EXPECT_EQ(window.logBytes(), before);
    EXPECT_EQ(window.status(), finished(0, 0));
    EXPECT_FALSE(window.button(2).enabled());
}

TEST_F(WriteBack, ABusyRowLosesItsMarkAndIsNotWritten)
{
    const auto contacts = window.readLog();
    setFound(window, 0, L"東京都千代田区", L"100101");
    setFound(window, 1, kBusy, L"");
    clickButton2(window);

    EXPECT_FALSE(window.list().checked(1));
    EXPECT_EQ(window.readLog()[1], contacts[1]);
    EXPECT_EQ(window.cell(1, colQth), L"");
    // The list's change handling counted the marks again.
    EXPECT_EQ(window.checkedRows(), kCheckedRows - 1);
    EXPECT_EQ(window.status(), finished(kCheckedRows - 1, 1, kCheckedRows - 2, 1));
    EXPECT_EQ(window.readLog()[0].qth, sjis("東京都千代田区"));
    EXPECT_EQ(window.cell(1, colResult), L"混み合い");
}

TEST_F(WriteBack, AContactChangedInTheLogSinceTheListingIsNotWritten)
{
    for (int row = 0; row < kListedRows; ++row)
        setFound(window, row, L"東京都千代田区", L"100101");
    // Behind the program's back the log changes: record 1's His, record 2's
    // Remarks2, record 3's Name.
    auto changedLog = window.readLog();
    changedLog[0].his = "57";
    changedLog[1].remarks2 = "";
    changedLog[2].name = sjis("田中");
    window.writeLog(changedLog);
    clickButton2(window);

    const auto after = window.readLog();
    for (int row : {0, 1, 2}) {
        EXPECT_EQ(after[static_cast<std::size_t>(row)], changedLog[static_cast<std::size_t>(row)]) << "row " << row;
        EXPECT_TRUE(window.list().checked(row)) << "row " << row;
        EXPECT_EQ(window.cell(row, colQth), L"") << "row " << row;
    }
    for (int row : {3, 4, 7})
        EXPECT_EQ(after[static_cast<std::size_t>(row)].qth, sjis("東京都千代田区")) << "row " << row;
    EXPECT_EQ(window.status(), finished(kCheckedRows, 3, 0, 3));
    const std::wstring changed = L"変更済みのため書かず";
    EXPECT_EQ(window.column(colResult),
              (std::vector<std::wstring>{changed, changed, changed, kWritten, kWritten, L"", L"", kWritten}));
}

TEST_F(WriteBack, ARowWhoseRecordNumberNamesNoRecordIsPassedOver)
{
    const std::string before = window.logBytes();
    const std::vector<std::int32_t> numbers = {0, 0, 9999, -1, 0};
    for (int row = 0; row < kListedRows; ++row) {
        setFound(window, row, L"東京都千代田区", L"100101");
        if (row < static_cast<int>(numbers.size()))
            window.editRow(row, [&](rows::ContactRow& r) { r.recordNumber = numbers[static_cast<std::size_t>(row)]; });
    }
    window.editRow(7, [](rows::ContactRow& r) { r.recordNumber = 8; });
    clickButton2(window);

    const auto after = window.readLog();
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(window.cell(row, colQth), L"") << "row " << row;
    EXPECT_EQ(after[7].qth, sjis("東京都千代田区"));
    EXPECT_EQ(window.status(), finished(kCheckedRows, 1, 0, 5));
    const std::wstring unread = L"読めず";
    EXPECT_EQ(window.column(colResult),
              (std::vector<std::wstring>{unread, unread, unread, unread, unread, L"", L"", kWritten}));
    EXPECT_EQ(window.checkMarks(), (std::vector<bool>{true, true, true, true, true, false, false, true}));
    std::map<int, hamlog::LogContact> changed{{8, after[7]}};
    EXPECT_EQ(window.logBytes(), logWithChanges(window, before, changed));
}

TEST(WriteBackCuts, QthAndCodeAreCutToTheirRoomWithoutHalfCharacters)
{
    // A log whose QTH holds at most 11 bytes.
    WorkflowWindow w;
    w.writeLogFromFixture("writeback/log.csv", 11);
    w.writeMasterFromFixture("coderes/master.csv");
    w.installLibrary();
    w.open();
    w.listDay(kListedDay);
    ASSERT_EQ(w.list().itemCount(), kListedRows);

    const struct {
        int row;
        std::wstring address, code;
        std::wstring qth, writtenCode;  // as written and shown
    } cases[] = {
        // 14 bytes: the 11th byte would be half of "田"
        {0, L"東京都千代田区", L"1234567", L"東京都千代", L"123456"},
        {1, L"ABCDEFGHIJKLMN", L"12345あ", L"ABCDEFGHIJK", L"12345"},
        {2, L"ABCDEFGHIJK", L"あいう", L"ABCDEFGHIJK", L"あいう"},
        {3, L"A東京都千代田区", L"1あいう", L"A東京都千代", L"1あい"},
    };
    for (const auto& c : cases) {
        w.setLicenceAddress(c.row, c.address);
        w.setFoundCode(c.row, c.code);
    }
    w.application().setConfirmAnswer(true);
    w.form().Button2Click();

    const auto after = w.readLog();
    for (const auto& c : cases) {
        const auto& contact = after[static_cast<std::size_t>(c.row)];
        EXPECT_EQ(contact.qth, text::wideToSjis(c.qth)) << "row " << c.row;
        EXPECT_EQ(contact.code, text::wideToSjis(c.writtenCode)) << "row " << c.row;
        EXPECT_EQ(w.cell(c.row, colQth), c.qth) << "row " << c.row;
        EXPECT_EQ(w.cell(c.row, colCode), c.writtenCode) << "row " << c.row;
    }
}

struct QslCase {
    int row;               // old QSL: JE, J, E, "", JJE, -, -, ""
    std::wstring address;  // the new QTH
    const char* qsl;       // the log's QSL afterwards
    std::wstring shown;    // colQsl afterwards
};

class QslReplacement : public WriteBack {
protected:
    void runWith(const std::vector<QslCase>& cases)
    {
        for (const auto& c : cases)
            setFound(window, c.row, c.address, L"");
        clickButton2(window);
        const auto after = window.readLog();
        for (const auto& c : cases) {
            EXPECT_EQ(after[static_cast<std::size_t>(c.row)].qsl, c.qsl) << "row " << c.row;
            EXPECT_EQ(window.cell(c.row, colQsl), c.shown) << "row " << c.row;
            EXPECT_EQ(after[static_cast<std::size_t>(c.row)].qth, text::wideToSjis(c.address)) << "row " << c.row;
        }
    }
};

TEST_F(QslReplacement, ReplacesEveryLetterForStationsWithoutALicenceRecord)
{
    window.checkBox(8).click();
    ASSERT_TRUE(window.checkBox(8).checked());
    runWith({
        {0, kNoLicence, "NE", L"NE"},
        {1, kNoLicence, "N", L"N"},
        {2, kNoLicence, "E", L"E"},
        {3, kNoLicence, "", L""},
        {4, kNoLicence, "NNE", L"NNE"},
        // a found address never touches the QSL
        {7, L"東京都千代田区", "", L""},
    });
}

TEST_F(QslReplacement, LeavesTheQslAloneForAFoundAddress)
{
    window.checkBox(8).click();
    runWith({{0, L"東京都千代田区", "JE", L"JE"}, {4, L"【免許情報なし】東京", "JJE", L"JJE"}});
}

TEST_F(QslReplacement, NeedsCheckBox8AndBothLetters)
{
    // CheckBox8 starts unchecked.
    ASSERT_FALSE(window.checkBox(8).checked());
    runWith({{0, kNoLicence, "JE", L"JE"}});

    WorkflowWindow noLetter;
    prepare(noLetter);
    noLetter.checkBox(8).click();
    ASSERT_TRUE(noLetter.edit(1).type(L""));
    setFound(noLetter, 0, kNoLicence, L"");
    clickButton2(noLetter);
    EXPECT_EQ(noLetter.readLog()[0].qsl, "JE");

    WorkflowWindow noReplacement;
    prepare(noReplacement);
    noReplacement.checkBox(8).click();
    ASSERT_TRUE(noReplacement.edit(2).type(L""));
    setFound(noReplacement, 0, kNoLicence, L"");
    clickButton2(noReplacement);
    EXPECT_EQ(noReplacement.readLog()[0].qsl, "JE");
}

// The question named the letters: the run writes those, whatever is typed
// while it runs.
TEST_F(QslReplacement, TheRunWritesTheLettersTheQuestionNamed)
{
    window.checkBox(8).click();
    // After the first row was written, the user types another letter.
    afterRowsWritten(window, 1, [&] { window.edit(2).type(L"X"); });
    runWith({
        {0, kNoLicence, "NE", L"NE"},
        {1, kNoLicence, "N", L"N"},
        {4, kNoLicence, "NNE", L"NNE"},
    });
    ASSERT_EQ(window.edit(2).text(), L"X") << "the letter was typed during the run";
    EXPECT_NE(window.application().confirmations().front().text.find(L"QSL 欄の J を N に置き換えます。"),
              std::wstring::npos);
}

TEST_F(QslReplacement, AResultLongerThanTheFieldLeavesTheOldText)
{
    window.checkBox(8).click();
    ASSERT_TRUE(window.edit(2).type(L"Ｎ"));
    runWith({
        {0, kNoLicence, "\x82\x6d" "E", L"ＮE"},
        {4, kNoLicence, "\x82\x6d\x82\x6d" "E", L"ＮＮE"},  // exactly 5 bytes
    });
    // "JJJ" would become 6 bytes: the QTH is written, the QSL stays.
    WorkflowWindow longer;
    prepare(longer);
    longer.checkBox(8).click();
    ASSERT_TRUE(longer.edit(2).type(L"Ｎ"));
    longer.list().toggleCheck(5);
    setFound(longer, 5, kNoLicence, L"");
    clickButton2(longer);
    EXPECT_EQ(longer.readLog()[5].qsl, "JJJ");
    EXPECT_EQ(longer.readLog()[5].qth, text::wideToSjis(kNoLicence));
    EXPECT_EQ(longer.cell(5, colQsl), L"JJJ");
}

TEST_F(QslReplacement, ACutMarkerIsNoMarker)
{
    WorkflowWindow small;
    prepare(small, 15);
    small.checkBox(8).click();
    setFound(small, 0, kNoLicence, L"");
    clickButton2(small);
    EXPECT_EQ(small.readLog()[0].qsl, "JE");
    EXPECT_EQ(small.readLog()[0].qth, sjis("【免許情報なし"));
}

TEST_F(WriteBack, AnUpdateTheLibraryRefusesLeavesTheRowAsItWas)
{
    const std::string before = window.logBytes();
    for (int row = 0; row < kListedRows; ++row)
        setFound(window, row, L"東京都千代田区", L"100101");
    window.setLibrarySetting("HAMLOG50_FAIL", "THW_update:" + std::to_string(recordOf(1)));
    std::vector<std::wstring> statuses;
    const auto stop = recordStatuses(window, statuses);
    const int pumpsBefore = window.application().pumpCount();
    clickButton2(window);
    *stop = true;
    int copyPumps = 0;
    withoutCopyPumps(statuses, copyPumps);

    EXPECT_EQ(window.cell(1, colQth), L"");
    EXPECT_EQ(window.cell(1, colCode), L"");
    EXPECT_TRUE(window.list().checked(1));
    EXPECT_EQ(window.readLog()[1].qth, "");
    EXPECT_EQ(window.readLog()[2].qth, sjis("東京都千代田区"));
    // The refused row pumps the messages as well.
    EXPECT_EQ(window.application().pumpCount() - pumpsBefore, copyPumps + kCheckedRows);
    EXPECT_EQ(window.status(), finished(kCheckedRows, kCheckedRows - 1, 0, 1));
    EXPECT_EQ(window.cell(1, colResult), L"書き込み失敗");
    EXPECT_EQ(window.cell(2, colResult), kWritten);
    EXPECT_NE(window.logBytes(), before);
}

TEST_F(WriteBack, AnEmptyAddressNeverWipesAStoredQthAndACodeFollowsItsQth)
{
    window.list().toggleCheck(5);  // QTH "旧住所", no Code
    window.list().toggleCheck(6);  // Code "100101", no QTH
    setFound(window, 5, L"", L"1410");
    setFound(window, 6, L"東京都千代田区", L"");
    clickButton2(window);

    const auto after = window.readLog();
    EXPECT_EQ(after[5].qth, sjis("旧住所"));
    EXPECT_EQ(after[5].code, "1410");
    // The old Code described a place before this QTH; without a Code found
    // for the new one it goes (the journal keeps it).
    EXPECT_EQ(after[6].qth, sjis("東京都千代田区"));
    EXPECT_EQ(after[6].code, "");
    // The list shows what the log holds.
    EXPECT_EQ(window.cell(5, colQth), L"旧住所");
    EXPECT_EQ(window.cell(5, colCode), L"1410");
    EXPECT_EQ(window.cell(6, colQth), L"東京都千代田区");
    EXPECT_EQ(window.cell(6, colCode), L"");
    bool journaled = false;
    for (const std::string& line : journalLines(window.folder())) {
        if (line.find(",7,JA1WAG,") != std::string::npos)
            journaled = line.find("1006J,,100101,,東京都千代田区,,") != std::string::npos;
    }
    EXPECT_TRUE(journaled) << "the old Code is in the journal";
}

// A log that HAMLOG holds (the library cannot open it) or that is missing
// (the copy fails too): the advice is HAMLOG's, and the press can be made
// again.
TEST_F(WriteBack, ALogHeldOrMissingWritesNothingAndTellsToCloseHamlog)
{
    const std::wstring closeHamlog =
        L" データベースが開けないため、ログを更新しませんでした。 （ HAMLOG を終了してから、もう一度押してください ）";
    const std::string before = window.logBytes();
    setFound(window, 0, L"東京都千代田区", L"100101");
    window.setLibrarySetting("HAMLOG50_FAIL", "HamlogOpen");
    clickButton2(window);
    EXPECT_EQ(window.status(), closeHamlog);
    EXPECT_EQ(window.logBytes(), before);
    EXPECT_TRUE(backupsIn(window.folder()).empty());
    EXPECT_TRUE(window.button(2).enabled());
    EXPECT_EQ(window.column(colResult), std::vector<std::wstring>(kListedRows)) << "no row was tried";

    window.setLibrarySetting("HAMLOG50_FAIL", "");
    const auto log = window.folder() / "HAMLOG.hdb";
    std::filesystem::rename(log, window.folder() / "moved.hdb");
    clickButton2(window);
    EXPECT_EQ(window.status(), closeHamlog);
    EXPECT_TRUE(window.button(2).enabled());

    std::filesystem::rename(window.folder() / "moved.hdb", log);
    clickButton2(window);
    EXPECT_EQ(window.status(), finished(kCheckedRows, 1, kCheckedRows - 1));
}

TEST_F(WriteBack, CommandsDuringTheRunAreRefused)
{
    for (int row = 0; row < kListedRows; ++row)
        setFound(window, row, L"東京都千代田区", L"100101");
    window.application().afterPumps(1, [&] {
        window.button(2).click();
        window.button(1).click();
    });
    clickButton2(window);

    EXPECT_EQ(window.application().confirmations().size(), 1u);
    EXPECT_EQ(window.status(), finished(kCheckedRows, kCheckedRows));
    for (int row = 0; row < kListedRows; ++row)
        EXPECT_EQ(window.cell(row, colLicenceAddress), L"東京都千代田区") << "row " << row;
}

TEST_F(WriteBack, AListingAskedForDuringTheRunRunsOnceAfterIt)
{
    for (int row = 0; row < kListedRows; ++row)
        setFound(window, row, L"東京都千代田区", L"100101");
    window.application().afterPumps(1, [&] {
        window.listDay(kListedDay);
        window.listDay(kListedDay);
    });
    clickButton2(window);

    // Every checked row was written: the list stayed under the run; then
    // the listing asked for (twice) ran once, so the list shows the log as
    // it is now.
    const auto after = window.readLog();
    for (int row : {0, 1, 2, 3, 4, 7})
        EXPECT_EQ(after[static_cast<std::size_t>(row)].qth, sjis("東京都千代田区")) << "row " << row;
    const std::wstring shown = window.status();
    EXPECT_EQ(shown, window.recountedStatus()) << "the listing's counts";
    EXPECT_EQ(tokoroya::test::FormProbe::runningOperation(window.form()), shell::Operation::None);
    for (int row = 0; row < window.list().itemCount(); ++row)
        EXPECT_EQ(window.cell(row, colLicenceAddress), L"") << "row " << row;
    EXPECT_NE(window.list().itemCount(), kListedRows) << "written contacts have a QTH now";
}

TEST_F(WriteBack, TheFirstWriteIsPrecededByABackupOfTheLogEveryChangeIsJournaledAndARepeatIsNoStep)
{
    const std::string before = window.logBytes();
    setFound(window, 0, L"東京都千代田区", L"100101");
    setFound(window, 7, L"千葉県鎌ヶ谷市", L"1224");
    window.editRow(2, [](rows::ContactRow& row) { row.checked = false; });
    window.editRow(3, [](rows::ContactRow& row) { row.checked = false; });
    window.editRow(4, [](rows::ContactRow& row) { row.checked = false; });
    window.editRow(1, [](rows::ContactRow& row) { row.log.name = "changed"; });  // no longer matches
    clickButton2(window);

    EXPECT_EQ(window.application().progress().state, ui::headless::Application::Progress::State::None);
    const auto backups = backupsIn(window.folder());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(tokoroya::test::readFile(backups.front()), before) << "the log as it was before the first write";
    const std::vector<std::string> lines = journalLines(window.folder());
    ASSERT_EQ(lines.size(), 2u) << "one line per record written, none for the row passed over";
    EXPECT_NE(lines[0].find(",1,"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("東京都千代田区"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(",8,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("千葉県鎌ヶ谷市"), std::string::npos) << lines[1];

    const auto offered = writeback::takeBackOffer(window.folder().string() + "/");
    ASSERT_TRUE(offered);

    // The same rows again, twice: nothing changes, so nothing is journaled,
    // no copy is kept and the write-back to take back stays the first.
    const std::string afterFirst = window.logBytes();
    for (int repeat = 0; repeat < 2; ++repeat) {
        window.button(2).setEnabled(true);
        clickButton2(window);
        EXPECT_EQ(window.status(), finished(3, 0, 2, 1));
    }
    EXPECT_EQ(window.logBytes(), afterFirst);
    EXPECT_EQ(backupsIn(window.folder()), backups);
    EXPECT_EQ(journalLines(window.folder()), lines);
    const auto stillOffered = writeback::takeBackOffer(window.folder().string() + "/");
    ASSERT_TRUE(stillOffered);
    EXPECT_EQ(stillOffered->writeBack, offered->writeBack);

    // A new value for one row is a change again, with a copy of its own.
    setFound(window, 7, L"千葉県松戸市", L"1207");
    clickButton2(window);
    EXPECT_EQ(window.status(), finished(3, 1, 1, 1));
    ASSERT_EQ(backupsIn(window.folder()).size(), 2u);
    EXPECT_EQ(journalLines(window.folder()).size(), 3u);
}

TEST_F(WriteBack, AWriteBackThatWritesNothingMakesNoBackup)
{
    for (int row = 0; row < kListedRows; ++row)
        window.editRow(row, [](rows::ContactRow& r) { r.checked = false; });
    window.button(2).setEnabled(true);
    clickButton2(window);
    EXPECT_EQ(window.status(), finished(0, 0));
    EXPECT_TRUE(backupsIn(window.folder()).empty());
    EXPECT_FALSE(std::filesystem::exists(window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv"));

    // Checked rows, none of them still matching its record: the copy made
    // before the log was opened goes again.
    window.editRow(0, [](rows::ContactRow& r) {
        r.checked = true;
        r.log.name = "changed";
    });
    window.button(2).setEnabled(true);
    clickButton2(window);
    EXPECT_EQ(window.status(), finished(1, 0, 0, 1));
    EXPECT_TRUE(backupsIn(window.folder()).empty());
    EXPECT_TRUE(journalLines(window.folder()).empty());
}

TEST_F(WriteBack, OnlyARunThatWritesMakesTheOldestCopyGo)
{
    // Twenty copies of earlier runs, named in the journal.
    const auto backups = window.folder() / "Tokoroya-backup";
    std::filesystem::create_directories(backups);
    std::string journal = "\xEF\xBB\xBF" + writeback::journalHeading();
    for (int run = 1; run <= writeback::kBackupsKept; ++run) {
        writeback::JournalEntry entry;
        entry.writtenAt = "2031/01/01 00:00:00";
        entry.recordNumber = 1;
        entry.writeBack = run;
        entry.copy = writeback::backupFileName(std::chrono::local_days{std::chrono::year{2031} / 1 / 1} + std::chrono::seconds{run});
        entry.kind = writeback::JournalKind::Written;
        journal += writeback::journalLine(entry);
        tokoroya::test::writeFile(backups / entry.copy, "older");
    }
    tokoroya::test::writeFile(backups / "Tokoroya-journal.csv", journal);
    const auto oldest = backups / writeback::backupFileName(std::chrono::local_days{std::chrono::year{2031} / 1 / 1} + std::chrono::seconds{1});

    // Nothing written: the new copy goes, the oldest stays.
    window.editRow(0, [](rows::ContactRow& r) { r.log.name = "changed"; });
    for (int row = 1; row < kListedRows; ++row)
        window.editRow(row, [](rows::ContactRow& r) { r.checked = false; });
    setFound(window, 0, L"東京都千代田区", L"100101");
    clickButton2(window);
    EXPECT_EQ(backupsIn(window.folder()).size(), static_cast<std::size_t>(writeback::kBackupsKept));
    EXPECT_TRUE(std::filesystem::exists(oldest));

    // Written: the new copy stays and the oldest makes room.
    window.editRow(0, [](rows::ContactRow& r) { r.log.name = sjis("山田"); });
    window.button(2).setEnabled(true);
    clickButton2(window);
    ASSERT_NE(window.status().find(L"件数 1 】"), std::wstring::npos);
    EXPECT_EQ(backupsIn(window.folder()).size(), static_cast<std::size_t>(writeback::kBackupsKept));
    EXPECT_FALSE(std::filesystem::exists(oldest));
}

#ifndef _WIN32
// The journal can take no more lines after the second change (as on a full
// disk; here the process may write no file beyond the journal's size): the
// third change, which it could not name, is not made, and the run stops
// saying how many were.
TEST_F(WriteBack, AChangeTheJournalCannotNameIsNotMadeAndTheRunStops)
{
    const auto contacts = window.readLog();
    for (int row = 0; row < kListedRows; ++row)
        setFound(window, row, L"東京都千代田区", L"100101");
    const auto journal = window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    afterRowsWritten(window, 2, [&] {
        const rlimit full{static_cast<rlim_t>(std::filesystem::file_size(journal)), before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
    });
    clickButton2(window);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(window.status(), writeback::journalFailedStatus(2));
    EXPECT_EQ(journalLines(window.folder()).size(), 2u);
    const auto after = window.readLog();
    for (std::size_t record = 0; record < after.size(); ++record) {
        const bool changed = record < 2;
        EXPECT_EQ(after[record].qth == sjis("東京都千代田区"), changed) << "record " << record + 1;
        if (!changed) {
            EXPECT_EQ(after[record], contacts[record]) << "record " << record + 1;
        }
    }
    EXPECT_TRUE(window.button(2).enabled()) << "another press goes on with the rest";
    const std::wstring stopped = L"中止のため書かず";
    EXPECT_EQ(window.column(colResult),
              (std::vector<std::wstring>{kWritten, kWritten, stopped, stopped, stopped, L"", L"", stopped}));
    const auto offer = writeback::takeBackOffer(window.folder().string() + "/");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->writtenCount, 2);
}
#endif

TEST_F(WriteBack, AJournalThatCannotBeOpenedStopsTheRunBeforeTheCopyAndAnyWrite)
{
    // A folder where the journal would be: it cannot be opened, as when a
    // spreadsheet holds it.
    std::filesystem::create_directories(window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv");
    const std::string before = window.logBytes();
    for (int row = 0; row < kListedRows; ++row)
        setFound(window, row, L"東京都千代田区", L"100101");
    clickButton2(window);

    EXPECT_EQ(window.logBytes(), before);
    EXPECT_EQ(window.status(), writeback::kJournalNotOpenedStatus);
    EXPECT_TRUE(backupsIn(window.folder()).empty()) << "no copy either";
    EXPECT_EQ(window.cell(0, colQth), L"") << "no row shows a write";
    EXPECT_TRUE(window.button(2).enabled()) << "the advice to press again can be followed";
    EXPECT_TRUE(window.list().checked(0)) << "the marks stay for another try";
    EXPECT_EQ(window.application().progress().state, ui::headless::Application::Progress::State::Error);

    // Once the journal can be opened, the same press writes.
    std::filesystem::remove(window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv");
    clickButton2(window);
    EXPECT_EQ(window.status(), finished(kCheckedRows, kCheckedRows));
    EXPECT_NE(window.logBytes(), before);
}

class TracedWriteBack : public WriteBack {
protected:
    void SetUp() override
    {
        if (!WorkflowWindow::tracingAvailable())
            GTEST_SKIP() << "this build has no tracing library";
        prepare(traced, hamlog::kDefaultQthWidth, true);
        traced.clearTrace();
    }

    WorkflowWindow traced;
};

// Rows 2, 3, 4 and 7 have nothing found: they would stay as they are, so
// the library is not asked to rewrite them.
TEST_F(TracedWriteBack, ReadsEachCheckedRowAndUpdatesEachChangeBetweenOneOpenAndClose)
{
    setFound(traced, 0, L"東京都千代田区", L"100101");
    setFound(traced, 1, kBusy, L"");
    setFound(traced, 3, L"北海道虻田郡(胆振)洞爺湖町", L"01058A");
    clickButton2(traced);
    const std::vector<std::string> expected = {
        "HamlogOpen=0",   "THW_readv(1)=0", "THW_update(1)=0", "THW_readv(3)=0", "THW_readv(4)=0",
        "THW_update(4)=0", "THW_readv(5)=0", "THW_readv(8)=0",  "HamlogClose=0",
    };
    EXPECT_EQ(traced.trace(), expected);
}

TEST_F(TracedWriteBack, ClosingTheWindowEndsTheRunFirst)
{
    const auto contacts = traced.readLog();
    for (int row = 0; row < kListedRows; ++row)
        setFound(traced, row, L"東京都千代田区", L"100101");
    afterRowsWritten(traced, 2, [&] { traced.window().close(); });
    clickButton2(traced);

    EXPECT_TRUE(traced.window().closed());
    const auto after = traced.readLog();
    EXPECT_EQ(after[1].qth, sjis("東京都千代田区"));
    EXPECT_EQ(after[2], contacts[2]);
    const auto calls = traced.trace();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "HamlogClose=0");
    EXPECT_EQ(countCalls(calls, "THW_update"), 2);
}

} // namespace
} // namespace tokoroya::writeback::test
