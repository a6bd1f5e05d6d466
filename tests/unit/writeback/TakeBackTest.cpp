// "元に戻す" over the headless window and the log library stand-in: a
// write-back of the fixture's day is taken back record by record.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "loglib/LogLibrary.h"
#include "loglib/LogSession.h"
#include "rows/Counters.h"
#include "support/NoWindow.h"
#include "files/LogFiles.h"
#include "support/WorkflowWindow.h"
#include "support/TestSupport.h"
#include "text/Codec.h"
#include "writeback/Messages.h"
#include "writeback/TakeBack.h"
#include "writeback/WriteJournal.h"

namespace tokoroya::writeback::test {
namespace {

using namespace tokoroya::test;
using rows::colCode;
using rows::colQth;

constexpr std::chrono::year_month_day kListedDay = std::chrono::year{2024} / 6 / 1;
constexpr int kListedRows = 8;
constexpr int kCheckedRows = 6;  // rows 0 to 4 and 7
constexpr wchar_t kEscape = 27;

std::vector<std::string> journalLines(const std::filesystem::path& folder)
{
    const std::string text = tokoroya::test::readFile(folder / "Tokoroya-backup" / "Tokoroya-journal.csv");
    std::vector<std::string> lines;
    for (std::size_t start = text.find("\r\n") + 2; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;  // a last line cut short
        start = end + 2;
    }
    return lines;
}

int linesWith(const std::vector<std::string>& lines, const char* utf8)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(utf8) != std::string::npos;
    return count;
}

int copiesIn(const std::filesystem::path& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Tokoroya-backup"))
        count += entry.path().extension() == ".hdb";
    return count;
}

// Runs `action` once, at the first pump at which the status line holds
// `text` (it looks again at every pump until then).
void whenStatusHolds(WorkflowWindow& w, const std::wstring& text, std::function<void()> action)
{
    auto check = std::make_shared<std::function<void()>>();
    *check = [&w, text, action, weak = std::weak_ptr<std::function<void()>>(check)] {
        if (w.status().find(text) != std::wstring::npos) {
            action();
        } else if (auto again = weak.lock()) {
            w.application().onNextPump([again] { (*again)(); });
        }
    };
    w.application().onNextPump([check] { (*check)(); });
}

class TakeBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.writeLogFromFixture("writeback/log.csv");
        window.writeMasterFromFixture("coderes/master.csv");
        // The stand-in refuses and reports a change the journal does not
        // name before it is asked to make it.
        window.setLibrarySetting("HAMLOG50_JOURNAL_CHECK", unjournaledReport().string());
        window.installLibrary();
        window.open();
        EXPECT_FALSE(window.button(4).enabled()) << "no journal yet";
        window.listDay(kListedDay);
        ASSERT_EQ(window.list().itemCount(), kListedRows);
        logBefore = window.logBytes();
        contactsBefore = window.readLog();
        const wchar_t* places[] = {L"東京都千代田区", L"茨城県竜ヶ崎市", L"東京都文京区", L"北海道虻田郡(胆振)洞爺湖町",
                                   L"", L"", L"", L"千葉県鎌ヶ谷市"};
        for (int row = 0; row < kListedRows; ++row) {
            window.setLicenceAddress(row, places[row]);
            window.setFoundCode(row, row % 2 ? L"" : L"100101");
        }
        window.button(2).setEnabled(true);
        window.application().setConfirmAnswer(true);
        ASSERT_TRUE(window.button(2).click());
        ASSERT_NE(window.status().find(L"更新終了  件数 6"), std::wstring::npos);
        ASSERT_NE(window.logBytes(), logBefore);
        logWritten = window.logBytes();
    }

    // A second write-back, of records 1 and 2.
    void writeRecordsOneAndTwoAgain()
    {
        window.setLicenceAddress(0, L"東京都中央区");
        window.setLicenceAddress(1, L"東京都港区");
        window.button(2).setEnabled(true);
        window.application().setConfirmAnswer(true);
        ASSERT_TRUE(window.button(2).click());
        ASSERT_NE(window.status().find(L"更新終了  件数 2"), std::wstring::npos);
    }

    void TearDown() override
    {
        EXPECT_FALSE(std::filesystem::exists(unjournaledReport())) << tokoroya::test::readFile(unjournaledReport());
    }

    std::filesystem::path unjournaledReport() { return window.folder() / "unjournaled.txt"; }

    // The line while the list shows the take-back's contacts.
    static std::wstring listedStatus(const std::wstring& done)
    {
        return L" " + done + L"  （ 一覧はそのログ更新の交信。F5 か日付で戻ります ）";
    }

    bool clickButton4(bool ok = true)
    {
        window.application().setConfirmAnswer(ok);
        return window.button(4).click();
    }

    std::string folderText() const { return window.folder().string() + "/"; }

    // The take-back as the window runs it after its question, with no
    // window behind it, so that its whole result can be seen.
    writeback::TakeBackResult takeBackDirectly()
    {
        loglib::LogLibrary library;
        const auto offer = writeback::takeBackOffer(folderText());
        if (!library.bind((window.folder() / std::string(loglib::kLibraryFile)).string()) || !offer)
            return {};
        const rows::ContactRows none;
        const rows::Counters counters(none);
        NoWindow host;
        return writeback::takeBack(library, folderText(), offer->writeBack, counters, host);
    }

    WorkflowWindow window;
    std::string logBefore;
    std::string logWritten;
    std::vector<hamlog::LogContact> contactsBefore;
};

// A LogContact's fourteen texts as the log library gives them.
loglib::LogFields fieldsOf(const hamlog::LogContact& c)
{
    loglib::LogFields f;
    f.call = c.call, f.date = c.date, f.time = c.time, f.code = c.code, f.gl = c.gl, f.qsl = c.qsl, f.his = c.his;
    f.my = c.my, f.freq = c.freq, f.mode = c.mode, f.name = c.name, f.qth = c.qth, f.remarks1 = c.remarks1;
    f.remarks2 = c.remarks2;
    return f;
}

TEST_F(TakeBack, AfterAWriteBackItGivesTheLogBackByteForByteAndSaysSo)
{
    EXPECT_TRUE(window.button(4).enabled());
    const auto confirmationsBefore = window.application().confirmations().size();
    ASSERT_TRUE(clickButton4());

    ASSERT_EQ(window.application().confirmations().size(), confirmationsBefore + 1);
    const auto& box = window.application().confirmations().back();
    EXPECT_EQ(box.caption, L"確認");
    const std::wstring asked = L" のログ更新を元に戻しますか？\n\n"
                               L"そのとき書き換えた 6 件の交信の\nQTH・Code・QSL を、書き換える前の値に戻します。\n"
                               L"その後に変更された交信は、そのままにします。\n\n"
                               L"戻す前に、ログのコピーを\nTokoroya-backup フォルダーに作ります。";
    EXPECT_TRUE(box.text.ends_with(asked)) << text::wideToUtf8(box.text);
    EXPECT_EQ(box.text.size(), std::wstring(L"2026/12/17 10:00:00").size() + asked.size());

    EXPECT_EQ(window.logBytes(), logBefore);
    // The list shows the contacts put back as the log holds them now.
    EXPECT_EQ(window.cell(0, colQth), L"");
    EXPECT_EQ(window.cell(0, colCode), L"");
    EXPECT_EQ(window.status(), listedStatus(L"【 元に戻す終了  件数 6 】"));
    EXPECT_FALSE(window.button(4).enabled()) << "a take-back is never taken back";
    EXPECT_TRUE(window.panel(1).enabled());

    const auto lines = journalLines(window.folder());
    ASSERT_EQ(lines.size(), 6u + 6u + 1u);
    EXPECT_EQ(linesWith(lines, ",元に戻す,1,"), 6);
    EXPECT_EQ(linesWith(lines, ",元に戻す完了,1,"), 1);
    // Newest first: the last record written is the first put back.
    EXPECT_NE(lines[6].find(",8,JA1WAH,"), std::string::npos) << lines[6];
    EXPECT_EQ(copiesIn(window.folder()), 2) << "a copy before the write-back and one before the take-back";
}

TEST_F(TakeBack, ARecordChangedSinceIsLeftAloneCountedAndJournaled)
{
    auto contacts = window.readLog();
    contacts[0].qth = sjis("東京都千代田区丸の内");  // the user corrected it in HAMLOG
    window.writeLog(contacts);
    const auto changed = window.readLog();
    ASSERT_TRUE(clickButton4());

    const auto after = window.readLog();
    EXPECT_EQ(after[0], changed[0]);
    EXPECT_EQ(window.status(), listedStatus(L"【 元に戻す終了  件数 5 】  ≪ 戻さず 1 件 ≫"));
    EXPECT_FALSE(window.button(4).enabled());
    // The journal tells what became of every record: five put back, one
    // left alone with what it holds now.
    const auto lines = journalLines(window.folder());
    EXPECT_EQ(linesWith(lines, ",元に戻す,1,"), 5);
    ASSERT_EQ(linesWith(lines, ",戻さず,1,"), 1);
    for (const std::string& line : lines) {
        if (line.find(",戻さず,1,") != std::string::npos) {
            EXPECT_TRUE(line.find(",1,JA1WAA,24/06/01,1000J,東京都千代田区丸の内,100101,JE,東京都千代田区丸の内,100101,JE,")
                        != std::string::npos)
                << line;
        }
    }
}

// Any of the fourteen fields changed since the write-back, not only the
// three it wrote, makes the record another contact's or one the user
// corrected: it is left alone, and the rest are put back.
TEST_F(TakeBack, ARecordWithAnyOfItsFourteenFieldsChangedSinceIsLeftAlone)
{
    const auto journal = window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    const std::string journalWritten = tokoroya::test::readFile(journal);
    for (const hamlog::LogFieldSpec& field : hamlog::logFieldSpecs()) {
        tokoroya::test::writeFile(window.folder() / "HAMLOG.hdb", logWritten);
        tokoroya::test::writeFile(journal, journalWritten);
        auto contacts = window.readLog();
        std::string& text = contacts[0].*field.member;
        text = text.empty() ? "X" : text.substr(1);
        window.writeLog(contacts);
        const auto changed = window.readLog();

        const writeback::TakeBackResult result = takeBackDirectly();
        EXPECT_EQ(result.putBack, 5) << field.name;
        EXPECT_EQ(result.leftAlone, 1) << field.name;
        const auto after = window.readLog();
        EXPECT_EQ(after[0], changed[0]) << field.name;
        for (const std::size_t other : {1, 2, 3, 4, 7})
            EXPECT_EQ(after[other], contactsBefore[other]) << field.name << " " << other;
        ASSERT_FALSE(result.contacts.empty()) << field.name;
        EXPECT_EQ(result.contacts.back().recordNumber, 1) << field.name;
        EXPECT_EQ(result.contacts.back().outcome, writeback::TakeBackOutcome::ChangedSince) << field.name;
        EXPECT_EQ(linesWith(journalLines(window.folder()), ",戻さず,1,"), 1) << field.name;
    }
}

// Every record of the write-back is told with what became of it and its
// fields as the log holds them afterwards: put back, left alone because it
// changed since, or already as before.
TEST_F(TakeBack, TellsOfEveryContactItWentThroughWhatBecameOfItAndHowTheLogHoldsIt)
{
    auto contacts = window.readLog();
    contacts[0].qth = sjis("東京都千代田区丸の内");  // the user corrected it in HAMLOG
    contacts[3] = contactsBefore[3];                // put back by hand
    window.writeLog(contacts);

    const writeback::TakeBackResult result = takeBackDirectly();
    EXPECT_EQ(result.end, writeback::TakeBackEnd::Finished);
    const auto after = window.readLog();
    using Outcome = writeback::TakeBackOutcome;
    // Newest change first: the checked rows' records 1 to 5 and 8.
    const std::vector<std::pair<int, Outcome>> expected{
        {8, Outcome::PutBack}, {5, Outcome::PutBack}, {4, Outcome::AsBefore},
        {3, Outcome::PutBack}, {2, Outcome::PutBack}, {1, Outcome::ChangedSince},
    };
    ASSERT_EQ(result.contacts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const writeback::TakenBackContact& told = result.contacts[i];
        const auto [record, outcome] = expected[i];
        EXPECT_EQ(told.recordNumber, record) << i;
        EXPECT_EQ(told.outcome, outcome) << record;
        EXPECT_TRUE(told.readable) << record;
        const loglib::LogFields held = fieldsOf(after[static_cast<std::size_t>(record - 1)]);
        EXPECT_EQ(told.log.call, held.call) << record;
        EXPECT_EQ(told.log.qth, held.qth) << record;
        EXPECT_EQ(told.log.code, held.code) << record;
        EXPECT_EQ(told.log.qsl, held.qsl) << record;
        EXPECT_EQ(told.log.freq, held.freq) << record;
        EXPECT_EQ(told.log.remarks2, held.remarks2) << record;
    }
    EXPECT_EQ(after[0].qth, sjis("東京都千代田区丸の内"));
    EXPECT_EQ(after[4], contactsBefore[4]);
}

TEST_F(TakeBack, EscStopsBetweenRecordsAndTheNextTakeBackGoesOnWithTheRest)
{
    whenStatusHolds(window, L"元に戻し中...  件数 2  ( ESCキー：中止 )", [&] { window.window().pressKey(kEscape); });
    ASSERT_TRUE(clickButton4());
    EXPECT_EQ(window.status(), listedStatus(L"【 元に戻す中止  件数 2 】  （ もう一度押すと残りを戻します ）"));
    EXPECT_EQ(linesWith(journalLines(window.folder()), ",元に戻す,1,"), 2) << "the journal names exactly what was put back";
    EXPECT_TRUE(window.button(4).enabled());

    ASSERT_TRUE(clickButton4());
    EXPECT_NE(window.application().confirmations().back().text.find(L"書き換えた 6 件のうち、\nまだ戻していない 4 件の交信"), std::wstring::npos);
    EXPECT_EQ(window.status(), listedStatus(L"【 元に戻す終了  件数 4 】"));
    EXPECT_EQ(window.logBytes(), logBefore);
    EXPECT_FALSE(window.button(4).enabled());
}

TEST_F(TakeBack, CancelChangesNothing)
{
    const std::wstring status = window.status();
    ASSERT_TRUE(clickButton4(false));
    EXPECT_EQ(window.logBytes(), logWritten);
    EXPECT_EQ(window.status(), status);
    EXPECT_EQ(copiesIn(window.folder()), 1);
    EXPECT_TRUE(window.button(4).enabled());
}

TEST_F(TakeBack, ALibraryThatRefusesStopsItWithAMessageAndTheJournalSaysWhatWasPutBack)
{
    // Records are put back newest first: 8, 5, 4, ...; record 4 is refused.
    window.setLibrarySetting("HAMLOG50_FAIL", "THW_update:4");
    ASSERT_TRUE(clickButton4());
    EXPECT_EQ(window.status(), L" ログに書き込めないため、元に戻すを中止しました。  戻した件数 2  "
                               L"（ HAMLOG を終了してから、もう一度押してください ）");
    // Record 4's line came before the library was asked; the refusal follows it.
    EXPECT_EQ(linesWith(journalLines(window.folder()), ",元に戻す,1,"), 3);
    EXPECT_EQ(linesWith(journalLines(window.folder()), ",書込失敗,1,"), 1);
    EXPECT_EQ(window.application().progress().state, ui::headless::Application::Progress::State::Error);
    EXPECT_TRUE(window.button(4).enabled());

    window.setLibrarySetting("HAMLOG50_FAIL", "");
    ASSERT_TRUE(clickButton4());
    EXPECT_NE(window.application().confirmations().back().text.find(L"書き換えた 6 件のうち、\nまだ戻していない 4 件の交信"), std::wstring::npos);
    EXPECT_EQ(window.status(), listedStatus(L"【 元に戻す終了  件数 4 】"));
    EXPECT_EQ(window.logBytes(), logBefore);
}

// A line of the newest write-back that a spreadsheet or a hand made
// unreadable: that write-back is offered, what can be read of it is put
// back, and then it hides the write-back before it no more.
TEST_F(TakeBack, ALineThatCanNoLongerBeReadKeepsItsWriteBackOnOfferUntilTheRestIsTakenBack)
{
    ASSERT_NO_FATAL_FAILURE(writeRecordsOneAndTwoAgain());
    const auto second = window.readLog();
    // Its line of record 1 damaged.
    const auto journal = window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    std::string text = tokoroya::test::readFile(journal);
    text.replace(text.find(",HEX:", text.find(tokoroya::text::wideToUtf8(L",ログ更新,2,"))) + 5, 1, "Z");
    tokoroya::test::writeFile(journal, text);

    ASSERT_TRUE(clickButton4());
    EXPECT_NE(window.application().confirmations().back().text.find(L"そのとき書き換えた 1 件の交信の"), std::wstring::npos);
    EXPECT_EQ(window.status(), listedStatus(L"【 元に戻す終了  件数 1 】  ≪ 読めない行 1 件：未完了 ≫"));
    auto after = window.readLog();
    EXPECT_EQ(after[0], second[0]) << "its line cannot be read";
    EXPECT_EQ(linesWith(journalLines(window.folder()), ",元に戻す完了,2,"), 1);
    ASSERT_TRUE(window.button(4).enabled());

    // The write-back before comes next; record 1 holds what the damaged
    // line's change left, so it is not the first write-back's any more.
    ASSERT_TRUE(clickButton4());
    EXPECT_NE(window.application().confirmations().back().text.find(L"そのとき書き換えた 6 件の交信の"), std::wstring::npos);
    EXPECT_EQ(window.status(), listedStatus(L"【 元に戻す終了  件数 5 】  ≪ 戻さず 1 件 ≫"));
    after = window.readLog();
    EXPECT_EQ(after[0], second[0]);
    for (std::size_t record = 1; record < after.size(); ++record)
        EXPECT_EQ(after[record], contactsBefore[record]) << record + 1;
    EXPECT_FALSE(window.button(4).enabled());
}

// The journal went since the button was set: the click says so.
TEST_F(TakeBack, WithNothingLeftToTakeBackTheClickSaysSo)
{
    std::filesystem::remove(window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv");
    ASSERT_TRUE(window.button(4).enabled());
    const std::size_t asked = window.application().confirmations().size();
    ASSERT_TRUE(clickButton4());
    EXPECT_EQ(window.status(), L" 元に戻せるログ更新が更新記録（Tokoroya-journal.csv）にありません");
    EXPECT_EQ(window.application().confirmations().size(), asked);
    EXPECT_FALSE(window.button(4).enabled());
    EXPECT_EQ(window.logBytes(), logWritten);
}

TEST_F(TakeBack, ALogThatCannotBeOpenedPutsNothingBackAndLeavesNoCopy)
{
    window.setLibrarySetting("HAMLOG50_FAIL", "HamlogOpen");
    ASSERT_TRUE(clickButton4());
    EXPECT_EQ(window.status(),
              L" データベースが開けないため、元に戻しませんでした。 （ HAMLOG を終了してから、もう一度押してください ）");
    EXPECT_EQ(window.logBytes(), logWritten);
    EXPECT_EQ(copiesIn(window.folder()), 1);
    EXPECT_TRUE(window.button(4).enabled());
}

TEST_F(TakeBack, Button4IsDisabledWhileAnyOperationRunsAndThePanelWhileItRuns)
{
    bool enabledDuringWriteBack = true;
    window.application().onNextPump([&] { enabledDuringWriteBack = window.button(4).enabled(); });
    window.setLicenceAddress(0, L"東京都中央区");
    window.button(2).setEnabled(true);
    window.application().setConfirmAnswer(true);
    ASSERT_TRUE(window.button(2).click());
    EXPECT_FALSE(enabledDuringWriteBack);
    EXPECT_TRUE(window.button(4).enabled());

    bool panelDuringTakeBack = true;
    bool buttonDuringTakeBack = true;
    window.application().onNextPump([&] {
        panelDuringTakeBack = window.panel(1).enabled();
        buttonDuringTakeBack = window.button(4).enabled();
    });
    ASSERT_TRUE(clickButton4());
    EXPECT_FALSE(panelDuringTakeBack);
    EXPECT_FALSE(buttonDuringTakeBack);
    EXPECT_TRUE(window.panel(1).enabled());
    EXPECT_TRUE(window.button(4).enabled()) << "the first write-back is still there to take back";
}

bool anyUnreadable(const std::vector<writeback::JournalEntry>& entries)
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const writeback::JournalEntry& e) { return e.kind == writeback::JournalKind::Unreadable; });
}

// The power went while the newest write-back's last line was written, in
// any of its fields: its change was never made. 元に戻す takes back the rest
// of that write-back and then the one before it, and the journal keeps no
// trace of the cut line.
TEST_F(TakeBack, AfterALastLineCutShortInAnyFieldItTakesBackThatWriteBackAndThenTheOneBefore)
{
    ASSERT_NO_FATAL_FAILURE(writeRecordsOneAndTwoAgain());
    const auto journal = window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    const std::string whole = tokoroya::test::readFile(journal);
    const std::size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
    const std::string line = whole.substr(lastLine);
    ASSERT_NE(line.find(text::wideToUtf8(L",2,JA1WAB,")), std::string::npos) << line;
    // Record 2 as it was before its change, which never happened.
    auto second = window.readLog();
    const auto first = [&] {
        tokoroya::test::writeFile(window.folder() / "HAMLOG.hdb", logWritten);
        return window.readLog();
    }();
    second[1] = first[1];

    const auto cuts = cutsInEachField(line);
    ASSERT_EQ(cuts.size(), 15u);
    for (std::size_t field = 0; field < cuts.size(); ++field) {
        window.writeLog(second);
        tokoroya::test::writeFile(journal, whole.substr(0, lastLine + cuts[field]));
        const auto offer = writeback::takeBackOffer(folderText());
        ASSERT_TRUE(offer) << field;
        EXPECT_EQ(offer->writeBack, 2) << field;
        EXPECT_EQ(offer->writtenCount, 1) << field;

        const writeback::TakeBackResult newest = takeBackDirectly();
        EXPECT_EQ(newest.end, writeback::TakeBackEnd::Finished) << field;
        EXPECT_EQ(newest.putBack, 1) << field;
        EXPECT_EQ(newest.unreadable, 0) << field;
        EXPECT_EQ(window.readLog(), first) << field;
        const std::string now = tokoroya::test::readFile(journal);
        EXPECT_EQ(now.substr(0, lastLine), whole.substr(0, lastLine)) << field;
        const std::string next = now.substr(lastLine, now.find('\n', lastLine) - lastLine);
        EXPECT_NE(next.find(text::wideToUtf8(L",1,JA1WAA,")), std::string::npos)
            << field << ": the cut line is gone and the take-back's first line starts where it started: " << next;
        EXPECT_NE(next.find(text::wideToUtf8(L",元に戻す,2,")), std::string::npos) << field << ": " << next;

        const writeback::TakeBackResult before = takeBackDirectly();
        EXPECT_EQ(before.end, writeback::TakeBackEnd::Finished) << field;
        EXPECT_EQ(before.putBack, kCheckedRows) << field;
        EXPECT_EQ(window.readLog(), contactsBefore) << field;
        EXPECT_FALSE(writeback::takeBackOffer(folderText())) << field;
        EXPECT_FALSE(anyUnreadable(writeback::readJournalOf(folderText()))) << field;
    }
}

// HAMLOG reorganised the log after the write-back, and two contacts of the
// same call, date and time on two bands took each other's record numbers:
// each record holds what the write-back left in the other, and only the
// fields it did not write tell them apart. Neither gets the other's values.
TEST(TakeBackOfARenumberedLog, LeavesTwoContactsOfTheSameTimeThatSwappedNumbersAlone)
{
    WorkflowWindow window;
    auto onForty = plainContact("JA1WAA", "24/06/01", "1000J");
    onForty.freq = std::string("7.050");
    auto onTwenty = onForty;
    onTwenty.freq = std::string("14.050");
    onTwenty.qth = sjis("横浜市");
    window.writeLog({onForty, onTwenty});
    window.writeMasterFromFixture("coderes/master.csv");
    window.setLibrarySetting("HAMLOG50_JOURNAL_CHECK", (window.folder() / "unjournaled.txt").string());
    window.installLibrary();
    window.open();
    window.listDay(kListedDay);
    ASSERT_EQ(window.list().itemCount(), 2);
    window.editRow(1, [](rows::ContactRow& row) { row.checked = true; });
    for (int row = 0; row < 2; ++row) {
        window.setLicenceAddress(row, L"東京都千代田区");
        window.setFoundCode(row, L"100101");
    }
    window.button(2).setEnabled(true);
    window.application().setConfirmAnswer(true);
    ASSERT_TRUE(window.button(2).click());
    ASSERT_NE(window.status().find(L"更新終了  件数 2"), std::wstring::npos);

    auto renumbered = window.readLog();
    ASSERT_EQ(renumbered[0].qth, renumbered[1].qth);
    std::swap(renumbered[0], renumbered[1]);
    window.writeLog(renumbered);
    const std::string reorganised = window.logBytes();

    window.application().setConfirmAnswer(true);
    ASSERT_TRUE(window.button(4).click());
    EXPECT_NE(window.status().find(L"【 元に戻す終了  件数 0 】  ≪ 戻さず 2 件 ≫"),
              std::wstring::npos)
        << text::wideToUtf8(window.status());
    EXPECT_EQ(window.logBytes(), reorganised);
    EXPECT_EQ(linesWith(journalLines(window.folder()), ",戻さず,1,"), 2);
    EXPECT_FALSE(std::filesystem::exists(window.folder() / "unjournaled.txt"));
}

#ifndef _WIN32
// The disk fills up while the journal takes a line (here the process may
// write no file beyond a size) and has room again right after: only half
// the line is there, and a line after it would be glued onto it.
// Shared by the test and the actions it queues for the window's pumps,
// which may outlive a run.
class JournalRoom {
public:
    static std::shared_ptr<JournalRoom> make() { return std::shared_ptr<JournalRoom>(new JournalRoom); }
    ~JournalRoom()
    {
        lift();
        std::signal(SIGXFSZ, oldSignal_);
    }
    JournalRoom(const JournalRoom&) = delete;
    JournalRoom& operator=(const JournalRoom&) = delete;

    // From now on `bytes` more go into the journal at `path`.
    void leave(const std::filesystem::path& path, std::size_t bytes)
    {
        const rlimit full{static_cast<rlim_t>(std::filesystem::file_size(path) + bytes), before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &before_); }

private:
    JournalRoom() : oldSignal_(std::signal(SIGXFSZ, SIG_IGN)) { getrlimit(RLIMIT_FSIZE, &before_); }

    rlimit before_{};
    void (*oldSignal_)(int);
};

// The line that the run whose latest line is the journal's last writes
// about `record`, turned from that record's line of `writeBack` into
// `kind` with `before` and `after`: a line's length does not depend on its
// time.
std::size_t nextLineLength(const std::string& folder, int writeBack, int record, writeback::JournalKind kind,
                           const writeback::ChangedFields& before, const writeback::ChangedFields& after)
{
    const auto entries = writeback::readJournalOf(folder);
    const auto line = std::find_if(entries.begin(), entries.end(), [&](const writeback::JournalEntry& e) {
        return e.writeBack == writeBack && e.recordNumber == record && e.kind == writeback::JournalKind::Written;
    });
    if (line == entries.end() || entries.empty())
        return 0;
    writeback::JournalEntry next = *line;
    next.kind = kind;
    next.before = before;
    next.after = after;
    next.writeBack = entries.back().writeBack;
    next.copy = entries.back().copy;
    return writeback::journalLine(next).size();
}

// The library refuses a change and the journal cannot take the "書込失敗"
// line that says so: the write-back stops there, before the next change,
// though the journal has room again by then; the half line goes at the
// next opening, and the change it followed, which never happened, is told
// by the record itself.
TEST_F(TakeBack, AWriteBackStopsBeforeTheNextChangeWhenItsRefusalCannotBeJournaled)
{
    const auto journal = window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    const auto first = window.readLog();
    window.setLicenceAddress(0, L"東京都中央区");
    window.setLicenceAddress(1, L"東京都港区");
    window.setLicenceAddress(3, L"東京都新宿区");
    window.setLibrarySetting("HAMLOG50_FAIL", "THW_update:2");
    const auto room = JournalRoom::make();
    whenStatusHolds(window, L"更新中...  件数 1", [&, room] {
        // Room for record 2's line and half its refusal's.
        const std::size_t length = nextLineLength(folderText(), 1, 2, writeback::JournalKind::Written,
                                                  {first[1].qth, first[1].code, first[1].qsl},
                                                  {sjis("東京都港区"), "", first[1].qsl});
        room->leave(journal, length + length / 2);
        window.application().onNextPump([room] { room->lift(); });
    });
    window.button(2).setEnabled(true);
    window.application().setConfirmAnswer(true);
    ASSERT_TRUE(window.button(2).click());
    room->lift();
    window.setLibrarySetting("HAMLOG50_FAIL", "");

    EXPECT_EQ(window.status(), writeback::journalFailedStatus(1));
    const auto after = window.readLog();
    EXPECT_EQ(after[0].qth, sjis("東京都中央区"));
    EXPECT_EQ(after[1], first[1]) << "refused";
    EXPECT_EQ(after[3], first[3]) << "the next change is not made";
    const auto lines = journalLines(window.folder());
    ASSERT_GE(lines.size(), 2u);
    const std::string& refused = lines[lines.size() - 2];
    EXPECT_NE(refused.find(text::wideToUtf8(L",2,JA1WAB,")), std::string::npos) << refused;
    EXPECT_NE(refused.find(text::wideToUtf8(L",ログ更新,2,")), std::string::npos) << refused;
    EXPECT_NE(tokoroya::test::readFile(journal).back(), '\n') << "half the refusal's line";
    EXPECT_LT(lines.back().size(), refused.size());

    const writeback::TakeBackResult result = takeBackDirectly();
    EXPECT_EQ(result.end, writeback::TakeBackEnd::Finished);
    ASSERT_EQ(result.contacts.size(), 2u);
    EXPECT_EQ(result.contacts[0].recordNumber, 2);
    EXPECT_EQ(result.contacts[0].outcome, writeback::TakeBackOutcome::AsBefore);
    EXPECT_EQ(result.contacts[1].recordNumber, 1);
    EXPECT_EQ(result.contacts[1].outcome, writeback::TakeBackOutcome::PutBack);
    EXPECT_EQ(window.readLog(), first);
    EXPECT_FALSE(anyUnreadable(writeback::readJournalOf(folderText())));
}

// Whichever line of a take-back the journal cannot take, the take-back
// stops before its next change, though the journal has room again by
// then; the next one goes on where it stopped.
TEST_F(TakeBack, ATakeBackStopsBeforeTheNextChangeWhenAnyOfItsLinesCannotBeJournaled)
{
    const auto journal = window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    const std::string journalWritten = tokoroya::test::readFile(journal);
    const auto written = window.readLog();
    // Records go newest first: 8, 5, 4, 3, 2, 1.
    const auto record5 = [&](const hamlog::LogContact& c) -> writeback::ChangedFields { return {c.qth, c.code, c.qsl}; };
    struct Case {
        const char* line;
        const char* libraryFails;
        bool record5Changed;
        std::wstring whenShown;  // the progress after which the journal fills
        std::function<std::size_t()> room;
        int putBack;
    };
    const Case cases[] = {
        {"元に戻す", "", false, L"件数 1  (", [] { return std::size_t{20}; }, 1},
        {"戻さず", "", true, L"件数 1  (", [] { return std::size_t{20}; }, 1},
        {"書込失敗", "THW_update:5", false, L"件数 1  (",
         [&] {
             const std::size_t length = nextLineLength(folderText(), 1, 5, writeback::JournalKind::PutBack,
                                                       record5(written[4]), record5(contactsBefore[4]));
             return length + length / 2;
         },
         1},
        {"元に戻す完了", "", false, L"件数 6  (", [] { return std::size_t{5}; }, 6},
    };
    for (const Case& c : cases) {
        tokoroya::test::writeFile(window.folder() / "HAMLOG.hdb", logWritten);
        tokoroya::test::writeFile(journal, journalWritten);
        auto contacts = written;
        if (c.record5Changed)
            contacts[4].name = "changed";
        window.writeLog(contacts);
        window.setLibrarySetting("HAMLOG50_FAIL", c.libraryFails);
        const auto room = JournalRoom::make();
        whenStatusHolds(window, c.whenShown, [&, room] {
            room->leave(journal, c.room());
            window.application().onNextPump([room] { room->lift(); });
        });
        ASSERT_TRUE(window.button(4).enabled()) << c.line;
        ASSERT_TRUE(clickButton4()) << c.line;
        room->lift();
        // The pump the room was left for runs now, so that no room outlives
        // its case (the list that follows a take-back pumps no more).
        window.application().processMessages();
        window.setLibrarySetting("HAMLOG50_FAIL", "");

        EXPECT_EQ(window.status(), writeback::journalFailedDuringTakeBack(c.putBack)) << c.line;
        const auto after = window.readLog();
        EXPECT_EQ(after[7], contactsBefore[7]) << c.line << ": the first record was put back";
        for (const std::size_t record : {3, 2, 1, 0}) {
            EXPECT_EQ(after[record], c.putBack == 1 ? contacts[record] : contactsBefore[record])
                << c.line << ", record " << record + 1;
        }
        EXPECT_NE(tokoroya::test::readFile(journal).back(), '\n') << c.line << ": half a line";

        // The next take-back cuts the half line away and goes on.
        const writeback::TakeBackResult result = takeBackDirectly();
        EXPECT_EQ(result.end, writeback::TakeBackEnd::Finished) << c.line;
        EXPECT_EQ(result.putBack, c.putBack == 1 ? (c.record5Changed ? 4 : 5) : 0) << c.line;
        EXPECT_FALSE(anyUnreadable(writeback::readJournalOf(folderText()))) << c.line;
        EXPECT_FALSE(writeback::takeBackOffer(folderText())) << c.line;
    }
}
#endif

} // namespace
} // namespace tokoroya::writeback::test
