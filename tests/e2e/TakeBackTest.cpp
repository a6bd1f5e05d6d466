// "元に戻す", the backup and the journal in the real window under Wine,
// against the log library stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "files/Csv.h"
#include "files/Generator.h"
#include "files/LogFiles.h"
#include "support/TestSupport.h"
#include "text/Codec.h"
#include "text/Csv.h"
#include "writeback/Messages.h"
#include "writeback/WriteJournal.h"

using namespace tokoroya::e2e;

namespace {

namespace fs = std::filesystem;

const std::wstring kJournalNotOpened(tokoroya::writeback::kJournalNotOpenedStatus);

fs::path backups(const HamlogFolder& folder) { return folder.path() / "Tokoroya-backup"; }

std::vector<std::string> copiesIn(const HamlogFolder& folder)
{
    std::vector<std::string> names;
    if (!fs::exists(backups(folder)))
        return names;
    for (const auto& entry : fs::directory_iterator(backups(folder))) {
        if (entry.path().extension() == ".hdb")
            names.push_back(entry.path().filename().string());
    }
    return names;
}

bool endsWith(const std::wstring& text, const std::wstring& end) { return text.ends_with(end); }

// Whether the journal is held so that the program cannot open it for
// appending.
bool journalLocked(const fs::path& journal)
{
    if (!fs::exists(journal))
        return false;
    const HANDLE tried = CreateFileW(journal.wstring().c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (tried == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(tried);
    return false;
}

const std::wstring kCloseHamlog =
    L" データベースが開けないため、ログを更新しませんでした。 （ HAMLOG を終了してから、もう一度押してください ）";

// The take-back's line while the list shows the four contacts it put back.
const std::wstring kPutBackFour = L" 【 元に戻す終了  件数 4 】  （ 一覧はそのログ更新の交信。F5 か日付で戻ります ）";

fs::path journalOf(const HamlogFolder& folder) { return backups(folder) / "Tokoroya-journal.csv"; }

// The journal as a spreadsheet saves it again in the Japanese code page:
// no byte-order mark, every field quoted, dates and times in its own form.
std::string savedBySpreadsheet(const std::string& journal)
{
    std::string saved;
    for (const auto& line : tokoroya::text::csvLines(journal)) {
        auto fields = tokoroya::text::csvFields(line.text);
        if (!fields)
            continue;
        if (fields->size() > 4 && (*fields)[3].size() == 8 && (*fields)[3][2] == '/') {
            const std::string& date = (*fields)[3];  // yy/mm/dd
            (*fields)[3] = "20" + date.substr(0, 2) + "/" + std::to_string(std::stoi(date.substr(3, 2))) + "/" +
                           std::to_string(std::stoi(date.substr(6, 2)));
            (*fields)[0] = (*fields)[0].substr(0, 16);  // seconds dropped
        }
        std::string quoted;
        for (const std::string& field : *fields) {
            quoted += quoted.empty() ? "\"" : ",\"";
            for (const char c : field)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted += '"';
        }
        saved += tokoroya::text::utf8ToSjis(quoted) + "\r\n";
    }
    return saved;
}

class TakeBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.prepare(workflowLog());
        dumpBefore = folder.dumpLog();
        bytesBefore = tokoroya::test::readFile(hamlog::logPath(folder.path()));
        // The log library refuses, and reports here, every change that the
        // program's journal does not name before it asks for it.
        tokoroya::test::setEnvironment("HAMLOG50_JOURNAL_CHECK", unjournaled().string());
    }

    void TearDown() override
    {
        tokoroya::test::setEnvironment("HAMLOG50_JOURNAL_CHECK", "");
        EXPECT_FALSE(fs::exists(unjournaled())) << tokoroya::test::readFile(unjournaled());
    }

    fs::path unjournaled() const { return folder.path() / "unjournaled.txt"; }

    static void lookUp(ProgramUnderTest& program)
    {
        ASSERT_TRUE(program.lookUp(std::chrono::seconds(60)));
        ASSERT_TRUE(program.enabled(L"Button2"));
    }

    static void writeBack(ProgramUnderTest& program, const std::wstring& expectedEnd = L"【 更新終了  件数 4 】")
    {
        ASSERT_TRUE(program.writeBack(std::chrono::seconds(120)));
        EXPECT_TRUE(endsWith(program.status(), expectedEnd)) << tokoroya::text::wideToUtf8(program.status());
    }

    static void takeBack(ProgramUnderTest& program)
    {
        ASSERT_TRUE(program.enabled(L"Button4"));
        ASSERT_TRUE(program.takeBack());
    }

    // Takes back write-back `number` (the one offered) and waits until the
    // run is over, which "元に戻す" tells by being usable again for the
    // write-backs before it (it is not from the click on); the journal
    // then marks the write-back taken back. The journal is not read while
    // the run may open it.
    void takeBackMarked(ProgramUnderTest& program, int number) const
    {
        ASSERT_TRUE(program.enabled(L"Button4"));
        postClick(program.control(L"Button4"));
        program.answerConfirmation(true);
        ASSERT_TRUE(program.waitUntil([&] { return program.enabled(L"Button4"); }));
        const std::string mark = tokoroya::text::wideToUtf8(L",元に戻す完了,") + std::to_string(number) + ",";
        ASSERT_NE(tokoroya::test::readFile(journalOf(folder)).find(mark), std::string::npos);
    }

    // Ticks exactly `rows` of the list's first `count` and waits until
    // "ログ更新" can be pressed.
    static void markOnly(ProgramUnderTest& program, int count, std::initializer_list<int> rows)
    {
        for (int row = 0; row < count; ++row) {
            const bool wanted = std::find(rows.begin(), rows.end(), row) != rows.end();
            setListItemChecked(program.process(), program.control(L"ListView1"), row, wanted);
        }
        ASSERT_TRUE(program.waitUntil([&] { return program.enabled(L"Button2"); }));
    }

    HamlogFolder folder;
    std::string dumpBefore;
    std::string bytesBefore;
};

} // namespace

// First of its suite: under Wine 8, after earlier take-backs in the same
// test process, a second program's open was seen to pass the lock.
TEST_F(TakeBackTest, ALockedJournalWritesNothingAndMakesNoCopy)
{
    // A spreadsheet holds the journal open.
    fs::create_directories(backups(folder));
    const fs::path journal = backups(folder) / "Tokoroya-journal.csv";
    UniqueHandle held;
    // Wine's server can take a new file for one of an earlier test that had
    // the same inode number and let a second open through; a file made anew
    // gets another one.
    for (int attempt = 0; attempt < 10 && !journalLocked(journal); ++attempt) {
        held.reset();
        fs::remove(journal);
        tokoroya::test::writeFile(journal, "");
        held = UniqueHandle(CreateFileW(journal.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    ASSERT_TRUE(journalLocked(journal));

    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);
    program.startWriteBack();
    ASSERT_TRUE(program.waitUntil([&] {
        const std::wstring status = program.status();
        return status == kJournalNotOpened || status.find(L"更新終了") != std::wstring::npos;
    }));
    EXPECT_EQ(program.status(), kJournalNotOpened) << tokoroya::text::wideToUtf8(program.status());

    EXPECT_EQ(folder.dumpLog(), dumpBefore);
    EXPECT_TRUE(copiesIn(folder).empty());
    EXPECT_TRUE(program.checked(0)) << "the marks stay for another try";
    EXPECT_EQ(program.cell(0, 5), L"");

    // The spreadsheet closes it: the same press, as the status line advised.
    held.reset();
    ASSERT_TRUE(program.waitUntil([&] { return program.enabled(L"Button2"); }, std::chrono::seconds(5)));
    writeBack(program);
    EXPECT_NE(folder.dumpLog(), dumpBefore);
    EXPECT_EQ(copiesIn(folder).size(), 1u);
}

TEST_F(TakeBackTest, ALogHamlogHoldsIsToldToCloseHamlogAndTheSamePressWritesOnceItIsClosed)
{
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);
    tokoroya::test::writeFile(hamlog::lockPath(folder.path()), "HAMLOG runs");
    program.startWriteBack();
    ASSERT_TRUE(program.waitUntil([&] { return program.status() == kCloseHamlog; }))
        << tokoroya::text::wideToUtf8(program.status());
    EXPECT_EQ(folder.dumpLog(), dumpBefore);
    EXPECT_TRUE(copiesIn(folder).empty());
    ASSERT_TRUE(program.waitUntil([&] { return program.enabled(L"Button2"); }, std::chrono::seconds(5)));

    fs::remove(hamlog::lockPath(folder.path()));
    writeBack(program);
    EXPECT_NE(folder.dumpLog(), dumpBefore);
}

TEST_F(TakeBackTest, AWriteBackTakenBackGivesTheLogBackByteForByte)
{
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    EXPECT_FALSE(program.enabled(L"Button4")) << "nothing to take back yet";
    lookUp(program);
    writeBack(program);
    ASSERT_NE(folder.dumpLog(), dumpBefore);

    // The rows stay checked; a mark toggled makes ログ更新 usable again, and
    // the same write-back, twice more, changes nothing and is no step.
    const std::string written = tokoroya::test::readFile(hamlog::logPath(folder.path()));
    for (int repeat = 0; repeat < 2; ++repeat) {
        setListItemChecked(program.process(), program.control(L"ListView1"), 0, false);
        setListItemChecked(program.process(), program.control(L"ListView1"), 0, true);
        ASSERT_TRUE(program.waitUntil([&] { return program.enabled(L"Button2"); }));
        writeBack(program, L"【 更新終了  件数 0 】  ≪ 同じ内容のため変更なし 4 件 ≫");
    }
    EXPECT_EQ(tokoroya::test::readFile(hamlog::logPath(folder.path())), written);
    EXPECT_EQ(copiesIn(folder).size(), 1u) << "no copy kept for a write-back that changed nothing";

    takeBack(program);
    EXPECT_EQ(program.status(), kPutBackFour) << tokoroya::text::wideToUtf8(program.status());
    EXPECT_EQ(folder.dumpLog(), dumpBefore);
    EXPECT_EQ(tokoroya::test::readFile(hamlog::logPath(folder.path())), bytesBefore);
    EXPECT_FALSE(program.enabled(L"Button4"));
    EXPECT_EQ(program.rowCount(), 4) << "the list shows the contacts put back";
    EXPECT_EQ(copiesIn(folder).size(), 2u);
}

TEST_F(TakeBackTest, AJournalSavedAgainByASpreadsheetInItsOwnEncodingAndDatesStillTakesBackExactly)
{
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);
    writeBack(program);
    const std::string journal = tokoroya::test::readFile(journalOf(folder));
    const std::string saved = savedBySpreadsheet(journal);
    ASSERT_NE(journal.find("," + dateText(today()).substr(2) + ","), std::string::npos);
    ASSERT_EQ(saved.find("\"" + dateText(today()).substr(2) + "\""), std::string::npos) << "dates in its own form";
    tokoroya::test::writeFile(journalOf(folder), saved);

    takeBack(program);
    EXPECT_EQ(program.status(), kPutBackFour) << tokoroya::text::wideToUtf8(program.status());
    EXPECT_EQ(tokoroya::test::readFile(hamlog::logPath(folder.path())), bytesBefore);
    EXPECT_FALSE(program.enabled(L"Button4"));
}

TEST_F(TakeBackTest, ARecordChangedInBetweenIsLeftAloneAndCounted)
{
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);
    writeBack(program);

    // In HAMLOG the user corrects JA1AAA's QTH meanwhile.
    auto changed = folder.contacts();
    changed[0].qth = tokoroya::text::utf8ToSjis("東京都千代田区丸の内");
    hamlog::writeLog(hamlog::logPath(folder.path()), changed);

    takeBack(program);
    EXPECT_EQ(program.status(), L" 【 元に戻す終了  件数 3 】  ≪ 戻さず 1 件 ≫  （ 一覧はそのログ更新の交信。F5 か日付で戻ります ）")
        << tokoroya::text::wideToUtf8(program.status());
    EXPECT_EQ(program.cell(0, 20), L"変更されていたため戻さず");
    auto expected = hamlog::readLog(hamlog::logPath(folder.path()));
    EXPECT_EQ(expected[0], changed[0]);
    expected[0] = hamlog::contactsFromCsv(workflowLog())[0];
    EXPECT_EQ(hamlog::logToCsv(expected), dumpBefore) << "every other record is as it was";
    // The journal tells that it was left alone, with what it holds now.
    EXPECT_NE(tokoroya::test::readFile(journalOf(folder))
                  .find(",JA1AAA," + dateText(today()).substr(2)
                        + tokoroya::text::wideToUtf8(L",09:01J,東京都千代田区丸の内,")),
              std::string::npos);
    EXPECT_NE(tokoroya::test::readFile(journalOf(folder)).find(tokoroya::text::wideToUtf8(L",戻さず,1,")),
              std::string::npos);
}

// The power went while the journal's last line was written, in any of its
// fields: the change it named was never made. 元に戻す takes back the rest
// of that write-back and then the one before it; the cut line leaves no
// trace in the journal.
TEST_F(TakeBackTest, ALastLineCutShortInAnyFieldIsVoidAndTheWriteBackBeforeComesNext)
{
    folder.writeLog(todaysLog({"JA1AAA", "JH1BBB", "JR7KKK", "JA8DDD"}));
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    ASSERT_EQ(program.rowCount(), 4);
    lookUp(program);
    // Three write-backs: the first row; the second; the third and fourth.
    markOnly(program, 4, {0});
    writeBack(program, L"【 更新終了  件数 1 】");
    const auto afterFirst = folder.contacts();
    markOnly(program, 4, {1});
    writeBack(program, L"【 更新終了  件数 1 】");
    const auto afterSecond = folder.contacts();
    markOnly(program, 4, {2, 3});
    writeBack(program, L"【 更新終了  件数 2 】");
    const std::string journal = tokoroya::test::readFile(journalOf(folder));
    const std::size_t lastLine = journal.rfind('\n', journal.size() - 2) + 1;
    const std::string line = journal.substr(lastLine);
    const int cutRecord = tokoroya::writeback::readJournal(journal).back().recordNumber;
    ASSERT_EQ(cutRecord, 4) << line;
    // The change the cut line named was never made.
    auto afterThird = folder.contacts();
    afterThird[3] = afterSecond[3];

    const auto cuts = tokoroya::test::cutsInEachField(line);
    ASSERT_EQ(cuts.size(), 15u) << line;
    for (std::size_t field = 0; field < cuts.size(); ++field) {
        hamlog::writeLog(hamlog::logPath(folder.path()), afterThird);
        tokoroya::test::writeFile(journalOf(folder), journal.substr(0, lastLine + cuts[field]));

        takeBackMarked(program, 3);
        EXPECT_NE(program.status().find(L"【 元に戻す終了  件数 1 】"), std::wstring::npos)
            << field << ": " << tokoroya::text::wideToUtf8(program.status());
        EXPECT_EQ(folder.contacts(), afterSecond) << field;
        const std::string now = tokoroya::test::readFile(journalOf(folder));
        EXPECT_EQ(now.substr(0, lastLine), journal.substr(0, lastLine)) << field;
        const std::string next = now.substr(lastLine, now.find('\n', lastLine) - lastLine);
        EXPECT_NE(next.find(tokoroya::text::wideToUtf8(L",元に戻す,3,")), std::string::npos)
            << field << ": the take-back's first line starts where the cut line started: " << next;

        takeBackMarked(program, 2);
        EXPECT_NE(program.status().find(L"【 元に戻す終了  件数 1 】"), std::wstring::npos)
            << field << ": " << tokoroya::text::wideToUtf8(program.status());
        EXPECT_EQ(folder.contacts(), afterFirst) << field;
    }
}

// HAMLOG reorganised the log after the write-back, and two contacts of the
// same call, date and time on two bands took each other's record numbers:
// each record holds what the write-back left in the other, and only the
// fields it did not write tell them apart. Neither gets the other's values.
TEST_F(TakeBackTest, ARenumberedLogWithTwoContactsOfTheSameTimeTakesBackNeitherWrongly)
{
    const std::string date = dateText(today());
    folder.writeLog("CALL,DATE,TIME,QTH,FREQ,MODE\n"
                    "JA1AAA," + date + ",09:01J,,7.012,CW\n"
                    "JA1AAA," + date + ",09:01J,横浜市,14.012,CW\n");
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    ASSERT_EQ(program.rowCount(), 2);
    setListItemChecked(program.process(), program.control(L"ListView1"), 1, true);
    ASSERT_TRUE(program.waitUntil([&] { return program.checked(1); }));
    lookUp(program);
    writeBack(program, L"【 更新終了  件数 2 】");
    auto renumbered = folder.contacts();
    ASSERT_EQ(renumbered[0].qth, renumbered[1].qth);
    std::swap(renumbered[0], renumbered[1]);
    hamlog::writeLog(hamlog::logPath(folder.path()), renumbered);
    const std::string reorganised = folder.dumpLog();

    takeBack(program);
    EXPECT_NE(program.status().find(L"【 元に戻す終了  件数 0 】  ≪ 戻さず 2 件 ≫"),
              std::wstring::npos)
        << tokoroya::text::wideToUtf8(program.status());
    EXPECT_EQ(folder.dumpLog(), reorganised);
    const std::string journal = tokoroya::test::readFile(journalOf(folder));
    const std::string leftAlone = tokoroya::text::wideToUtf8(L",戻さず,1,");
    const std::size_t first = journal.find(leftAlone);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(journal.find(leftAlone, first + 1), std::string::npos) << "both contacts have their line";
}

TEST_F(TakeBackTest, TheRotationKeepsTheNewCopyWithTwentyLaterNamedCopiesPresent)
{
    // Twenty earlier runs, named later than today (the clock was set back
    // since), each named in the journal; and one such copy it does not name.
    fs::create_directories(backups(folder));
    std::string journal = "\xEF\xBB\xBF" "heading\r\n";
    std::vector<std::string> older;
    for (int run = 1; run <= 20; ++run) {
        char name[64];
        std::snprintf(name, sizeof name, "HAMLOG-20991231-0000%02d.hdb", run);
        older.push_back(name);
        tokoroya::test::writeFile(backups(folder) / name, "an older copy");
        journal += "2099/12/31 00:00:" + std::to_string(10 + run) + ",1,JA9ZZZ,99/12/31,0000J,,,,,,," +
                   tokoroya::text::wideToUtf8(L"ログ更新") + "," + std::to_string(run) + "," + name + ",/////\r\n";
    }
    tokoroya::test::writeFile(backups(folder) / "Tokoroya-journal.csv", journal);
    const std::string foreign = "HAMLOG-20991231-235959.hdb";
    tokoroya::test::writeFile(backups(folder) / foreign, "brought from another PC");

    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);
    writeBack(program);

    const auto copies = copiesIn(folder);
    const std::string today = dateText(::today());
    const std::string stamp = today.substr(0, 4) + today.substr(5, 2) + today.substr(8, 2);
    int newCopies = 0;
    for (const std::string& name : copies) {
        if (name.starts_with("HAMLOG-" + stamp)) {
            ++newCopies;
            EXPECT_EQ(tokoroya::test::readFile(backups(folder) / name), bytesBefore);
        }
    }
    EXPECT_EQ(newCopies, 1) << "the copy just made stays";
    EXPECT_FALSE(fs::exists(backups(folder) / older.front())) << "the oldest run's copy goes";
    for (std::size_t i = 1; i < older.size(); ++i)
        EXPECT_TRUE(fs::exists(backups(folder) / older[i])) << older[i];
    EXPECT_EQ(tokoroya::test::readFile(backups(folder) / foreign), "brought from another PC");
}

TEST_F(TakeBackTest, TheCopyOfALogOf200000ContactsKeepsTheWindowAnswering)
{
    hamlog::GeneratorSettings settings;
    settings.count = 200000;
    settings.start = {2020, 1, 1};
    settings.perDay = 200;
    settings.seed = 7;
    hamlog::generateLog(folder.path(), settings);
    auto contacts = folder.contacts();
    for (const auto& contact : hamlog::contactsFromCsv(workflowLog()))
        contacts.push_back(contact);
    hamlog::writeLog(hamlog::logPath(folder.path()), contacts, hamlog::kMaxQthWidth);
    const std::string bytes = tokoroya::test::readFile(hamlog::logPath(folder.path()));

    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    lookUp(program);
    program.startWriteBack();
    // The status line is read through a message the window must answer:
    // reading the copy's progress text means it answered while copying.
    bool answeredWhileCopying = false;
    ASSERT_TRUE(program.waitUntil(
        [&] {
            const std::wstring status = program.status();
            answeredWhileCopying |= status.starts_with(L" ログのバックアップを作成中...");
            return status.find(L"更新終了") != std::wstring::npos;
        },
        std::chrono::minutes(3)));
    EXPECT_TRUE(answeredWhileCopying);
    const auto copies = copiesIn(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(tokoroya::test::readFile(backups(folder) / copies.front()), bytes);
}

TEST_F(TakeBackTest, ACodeNeverStaysBesideAQthOfAnotherPlace)
{
    // A contact ticked by hand: QTH 横浜市 and Code 1101, whose station's
    // licence address has no code in the master.
    const std::string date = dateText(today());
    folder.writeLog("CALL,DATE,TIME,CODE,QTH\n"
                    "JA1AAA," + date + ",09:01J,,\n"
                    "JA1MNT," + date + ",09:02J,1101,横浜市\n");
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    click(program.control(L"CheckBox1"));  // 全表示
    ASSERT_TRUE(program.waitUntil([&] { return program.rowCount() == 2; }));
    setListItemChecked(program.process(), program.control(L"ListView1"), 1, true);
    ASSERT_TRUE(program.waitUntil([&] { return program.checked(1); }));
    lookUp(program);
    ASSERT_EQ(program.cell(1, 1), L"東京都港区");
    ASSERT_EQ(program.cell(1, 2), L"");
    writeBack(program, L"【 更新終了  件数 2 】");

    const auto after = folder.contacts();
    EXPECT_EQ(after[1].qth, tokoroya::text::utf8ToSjis("東京都港区"));
    EXPECT_EQ(after[1].code, "") << "1101 described 横浜市";
    EXPECT_EQ(program.cell(1, 6), L"");
    const std::string journal = tokoroya::test::readFile(backups(folder) / "Tokoroya-journal.csv");
    EXPECT_NE(journal.find(",JA1MNT,"), std::string::npos);
    EXPECT_NE(journal.find(tokoroya::text::wideToUtf8(L"横浜市,1101,,東京都港区,,")), std::string::npos)
        << "the journal keeps the old Code";

    // And 元に戻す gives both back.
    takeBack(program);
    EXPECT_EQ(folder.contacts()[1].code, "1101");
    EXPECT_EQ(folder.contacts()[1].qth, tokoroya::text::utf8ToSjis("横浜市"));
}
