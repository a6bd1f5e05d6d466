// "元に戻す" over the headless window and the log library stand-in: a
// write-back of the fixture's day is taken back record by record.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "loglib/LogLibrary.h"
#include "loglib/LogSession.h"
#include "rows/Counters.h"
#include "support/NoWindow.h"
#include "support/WorkflowWindow.h"
#include "support/TestSupport.h"
#include "text/Codec.h"
#include "writeback/TakeBack.h"

namespace tokoroya::coderes::test {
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

    void TearDown() override
    {
        EXPECT_FALSE(std::filesystem::exists(unjournaledReport())) << tokoroya::test::readFile(unjournaledReport());
    }

    std::filesystem::path unjournaledReport() { return window.folder() / "unjournaled.txt"; }

    // The status line is the counts the user sees on the next mark, then
    // `afterCounts`.
    void expectStatus(const std::wstring& afterCounts)
    {
        const std::wstring shown = window.status();
        EXPECT_EQ(shown, window.recountedStatus() + afterCounts);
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
    // The list was listed again: the rows show the log as it is now.
    EXPECT_EQ(window.cell(0, colQth), L"");
    EXPECT_EQ(window.cell(0, colCode), L"");
    expectStatus(L"  【 元に戻す終了  件数 6 】");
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

TEST_F(TakeBack, ARecordChangedSinceIsLeftAloneAndCounted)
{
    auto contacts = window.readLog();
    contacts[0].qth = sjis("東京都千代田区丸の内");  // the user corrected it in HAMLOG
    contacts[3].his = "57";                         // another field of the contact
    window.writeLog(contacts);
    const auto changed = window.readLog();
    ASSERT_TRUE(clickButton4());

    const auto after = window.readLog();
    EXPECT_EQ(after[0], changed[0]);
    // Only Call, Date, Time and the three fields written are compared; what
    // else the user changed stays.
    EXPECT_EQ(after[3].qth, "");
    EXPECT_EQ(after[3].his, "57");
    expectStatus(L"  【 元に戻す終了  件数 5 】  ≪ 変更済みのため戻さなかった件数 1 ≫");
    EXPECT_FALSE(window.button(4).enabled());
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
    expectStatus(L"  【 元に戻す中止  件数 2 】  （ もう一度押すと残りを戻します ）");
    EXPECT_EQ(linesWith(journalLines(window.folder()), ",元に戻す,1,"), 2) << "the journal names exactly what was put back";
    EXPECT_TRUE(window.button(4).enabled());

    ASSERT_TRUE(clickButton4());
    EXPECT_NE(window.application().confirmations().back().text.find(L"書き換えた 6 件のうち、\nまだ戻していない 4 件の交信"), std::wstring::npos);
    expectStatus(L"  【 元に戻す終了  件数 4 】");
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
    expectStatus(L"  【 元に戻す終了  件数 4 】");
    EXPECT_EQ(window.logBytes(), logBefore);
}

// A line a spreadsheet or a hand made unreadable: what can be read is put
// back, and the write-back stays on offer rather than being marked done.
TEST_F(TakeBack, ALineThatCanNoLongerBeReadKeepsTheWriteBackOnOffer)
{
    const auto journal = window.folder() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    std::string text = tokoroya::test::readFile(journal);
    text.replace(text.find(",HEX:") + 5, 1, "Z");
    tokoroya::test::writeFile(journal, text);

    ASSERT_TRUE(clickButton4());
    expectStatus(L"  【 元に戻す終了  件数 5 】  ≪ 読めない行 1 件：未完了 ≫");
    EXPECT_EQ(linesWith(journalLines(window.folder()), "元に戻す完了"), 0);
    EXPECT_TRUE(window.button(4).enabled());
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

} // namespace
} // namespace tokoroya::coderes::test
