// The backup of the log before a write-back: a whole copy under a name that
// tells when it was taken, at most twenty of them, and a clear failure when
// no copy can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "support/NoWindow.h"
#include "support/TestSupport.h"
#include "text/Codec.h"
#include "writeback/LogBackup.h"

namespace tokoroya::writeback {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The wall-clock time of a day and a time of that day.
constexpr LocalTime wallClock(std::chrono::year_month_day day, std::chrono::seconds time)
{
    // local_days{day} is midnight of that day on the local clock, and the seconds add the time of
    // day: 2026/12/17 plus 12h+5s is 12:00:05, which backupFileName renders as 20261217-120005.
    return std::chrono::local_days{day} + time;
}

using std::chrono::year;
using namespace std::chrono_literals;

// A fixed clock keeps the names predictable, so every test that backs up at kNoon expects the
// stamp 20261217-120005, with a sequence suffix on repeats.
constexpr LocalTime kNoon = wallClock(year{2026} / 12 / 17, 12h + 5s);

// Bytes no text conversion would leave as they are.
std::string logBytes(char seed)
{
    // The size is 4096 bytes. Each byte is seed plus i*7, and both wrap modulo 256, so every byte
    // value appears, zero included: with seed 'A' (65), i=1 gives 72 and i=2 gives 79.
    std::string bytes(4096, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i * 7));
    // Different seeds give different contents, so a test can tell which version of the log a copy
    // holds.
    return bytes;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting makes the result independent of directory iteration order, so it can be compared
    // with a literal vector.
    std::sort(names.begin(), names.end());
    return names;
}

// The window as the copy sees it: it records what the copy showed and how
// often it let the window handle its messages.
class RecordingHost final : public test::NoWindow {
public:
    void showStatus(const std::wstring& text) override { statuses.push_back(text); }
    void processMessages() override { ++pumps; }
    // The tests set closing and escaping to act as the user closing the window or pressing ESC
    // during the copy.
    bool closeRequested() const override { return closing; }
    bool abortRequested() const override { return escaping; }
    // The pair starts at {-1, -1} so that a progress call can be told apart from none at all.
    void showProgress(int done, int total) override { lastProgress = {done, total}; }

    std::vector<std::wstring> statuses;
    int pumps = 0;
    bool closing = false;
    bool escaping = false;
    std::pair<int, int> lastProgress{-1, -1};
};

class LogBackup : public ::testing::Test {
protected:
    // Every fixture test starts with the log in place; tests that need no log, or a different one,
    // remove or overwrite it.
    void SetUp() override { writeFile(folder.path() / "HAMLOG.hdb", log); }

    fs::path backups() const { return folder.path() / "Tokoroya-backup"; }

    Backup backUp(const LocalTime& time, EscapeStops escape = EscapeStops::Yes)
    {
        // folderWithSeparator passes the folder as a string that ends in its separator, the form
        // backUpLog takes; escape defaults to letting ESC stop the copy.
        return backUpLog(folder.folderWithSeparator(), time, host, escape);
    }

    TempDir folder;
    RecordingHost host;
    const std::string log = logBytes('A');
};

TEST_F(LogBackup, CopiesTheLogWholeUnderItsTimeIntoTheFolderBesideItWhileServingTheWindow)
{
    const Backup copy = backUp(kNoon);
    ASSERT_EQ(copy.end, BackupEnd::Made);
    EXPECT_EQ(copy.copy, "HAMLOG-20261217-120005.hdb");
    EXPECT_EQ(readFile(backups() / copy.copy), log);
    EXPECT_EQ(readFile(folder.path() / "HAMLOG.hdb"), log);
    EXPECT_EQ(namesIn(backups()), std::vector<std::string>{"HAMLOG-20261217-120005.hdb"});
    // At least one pump shows that the window's messages were handled while the copy ran.
    EXPECT_GE(host.pumps, 1);
    ASSERT_FALSE(host.statuses.empty());
    // rfind(text, 0) == 0 is a prefix test: the first status must begin with this text, space
    // included.
    EXPECT_EQ(host.statuses.front().rfind(L" ログのバックアップを作成中...", 0), 0u);
}

TEST_F(LogBackup, CopiesWithinOneSecondGetNumbersAndKeepTheirOwnContent)
{
    const Backup first = backUp(kNoon);
    const std::string changed = logBytes('B');
    writeFile(folder.path() / "HAMLOG.hdb", changed);
    // A second backup in the same second gets -2 and holds the rewritten log, not a copy of the
    // first backup.
    const Backup second = backUp(kNoon);
    // A partial copy left by a run that was cut off takes its name too.
    writeFile(backups() / "HAMLOG-20261217-120005-3.hdb.part", "cut off");
    // Because the leftover .part takes -3, this third backup must skip to -4.
    const Backup fourth = backUp(kNoon);
    EXPECT_EQ(second.copy, "HAMLOG-20261217-120005-2.hdb");
    EXPECT_EQ(fourth.copy, "HAMLOG-20261217-120005-4.hdb");
    EXPECT_EQ(readFile(backups() / first.copy), log);
    EXPECT_EQ(readFile(backups() / second.copy), changed);
}

TEST_F(LogBackup, KeepsTheNewCopyAndTheNewestOfThoseTheJournalNamesWhateverTheirNamesSay)
{
    fs::create_directories(backups());
    // Twenty copies named later than today's clock, made by earlier runs
    // (the clock was set back since), in the order the journal names them.
    std::vector<std::string> made;
    // The twenty names carry 2031 stamps, seconds 0 to 19, later than kNoon. Removal must
    // therefore follow the journal's order and not the order of the names.
    for (int i = 0; i < kBackupsKept; ++i) {
        made.push_back(backupFileName(wallClock(year{2031} / 1 / 1, std::chrono::seconds{i})));
        writeFile(backups() / made.back(), "older copy");
    }
    // The first two names match the backup pattern and the last two do not, but the journal names
    // none of them, so none may be removed.
    const std::vector<std::string> notMadeHere{"HAMLOG-20000101-000000.hdb", "HAMLOG-20991231-235959.hdb",
                                               "HAMLOG-20240101-000000.hdb.bak", "notes.txt"};
    for (const std::string& name : notMadeHere)
        writeFile(backups() / name, "not ours");

    const Backup copy = backUp(kNoon);
    ASSERT_EQ(copy.end, BackupEnd::Made);
    // 20 journal copies, 4 foreign files and 1 new copy make 25 files: backUpLog alone deletes
    // nothing.
    EXPECT_EQ(made.size() + notMadeHere.size() + 1, namesIn(backups()).size()) << "the copy alone removes nothing";
    made.push_back(copy.copy);  // the run's lines name it
    // The list now holds 21 names. With kBackupsKept kept, only the first one the journal named
    // goes, and the 24 files left are kBackupsKept plus the 4 foreign ones.
    removeOldCopies(folder.folderWithSeparator(), made, copy.copy);
    EXPECT_EQ(readFile(backups() / copy.copy), log);
    EXPECT_FALSE(fs::exists(backups() / made.front())) << "the oldest the journal names goes";
    for (std::size_t i = 1; i < made.size(); ++i)
        EXPECT_TRUE(fs::exists(backups() / made[i])) << made[i];
    EXPECT_EQ(namesIn(backups()).size(), kBackupsKept + notMadeHere.size());
    for (const std::string& name : notMadeHere)
        EXPECT_EQ(readFile(backups() / name), "not ours") << name;
}

TEST(CopiesToRemove, TheOldestNamedBeyondTheKeptNeverTheNewOneNorAnUnnamedOne)
{
    const std::vector<std::string> made{"HAMLOG-20300101-000000.hdb", "HAMLOG-20200101-000000.hdb",
                                        "HAMLOG-20250101-000000.hdb", "HAMLOG-20260101-000000.hdb"};
    struct Case {
        const char* what;
        std::vector<std::string> present;
        std::string justMade;
        int kept;
        std::vector<std::string> removed;
    };
    // The new copy takes one of the kept places, and the rest go to the last entries in journal
    // order. With kept 3 and four present, the new copy plus 2025 and 2026 stay, and 2030 and 2020
    // go. With kept 1, all four go. When the journal names the new copy (2025) and kept is 2, only
    // 2026 stays beside it. The 1999 file is never named, so it survives.
    const Case cases[] = {
        {"fewer than kept", made, "HAMLOG-20100101-000000.hdb", 20, {}},
        {"journal order, not name order", made, "HAMLOG-20100101-000000.hdb", 3,
         {"HAMLOG-20300101-000000.hdb", "HAMLOG-20200101-000000.hdb"}},
        {"the new copy stays even with one kept", made, "HAMLOG-20100101-000000.hdb", 1, made},
        {"a copy already gone is not counted", {made[1], made[2], made[3]}, "HAMLOG-20100101-000000.hdb", 3,
         {"HAMLOG-20200101-000000.hdb"}},
        {"the journal naming the new copy", made, "HAMLOG-20250101-000000.hdb", 2,
         {"HAMLOG-20300101-000000.hdb", "HAMLOG-20200101-000000.hdb"}},
        {"files the journal does not name", {"HAMLOG-19990101-000000.hdb", made[3]}, "HAMLOG-20100101-000000.hdb", 1,
         {"HAMLOG-20260101-000000.hdb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copiesToRemove(made, c.present, c.justMade, c.kept), c.removed) << c.what;
}

TEST_F(LogBackup, FindsTheLogInAFolderWithAJapaneseName)
{
    // The folder is passed as Shift-JIS bytes of a name with an ideographic space, followed by the
    // platform's separator character.
    const std::string programFolder = folder.folderWithSeparator() + text::wideToSjis(L"ハムログ　データ") +
                                      folder.folderWithSeparator().back();
    // The directory is created through a UTF-8 path, so backUpLog must reach the same directory
    // from the Shift-JIS string.
    const fs::path japanese = folder.path() / fs::path(u8"ハムログ　データ");
    fs::create_directories(japanese);
    writeFile(japanese / "HAMLOG.hdb", log);

    const Backup copy = backUpLog(programFolder, kNoon, host, EscapeStops::Yes);
    ASSERT_EQ(copy.end, BackupEnd::Made);
    EXPECT_EQ(readFile(japanese / "Tokoroya-backup" / copy.copy), log);
}

TEST_F(LogBackup, WithoutTheLogNothingIsMade)
{
    fs::remove(folder.path() / "HAMLOG.hdb");
    EXPECT_EQ(backUp(kNoon).end, BackupEnd::Failed);
    // Without a log no backup folder is created, so the log is looked for before the folder is
    // made.
    EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(LogBackup, AFolderThatCannotBeMadeFailsTheBackupAndLeavesTheLog)
{
    // A regular file where the backup folder belongs makes creating the folder fail. Neither that
    // file nor the log may be changed.
    writeFile(backups(), "a file where the folder would be");
    EXPECT_EQ(backUp(kNoon).end, BackupEnd::Failed);
    EXPECT_EQ(readFile(folder.path() / "HAMLOG.hdb"), log);
    EXPECT_EQ(readFile(backups()), "a file where the folder would be");
}

TEST_F(LogBackup, ALogThatIsAFolderIsNoLog)
{
    fs::remove(folder.path() / "HAMLOG.hdb");
    // A directory with the log's name gives Failed, like a missing log.
    fs::create_directories(folder.path() / "HAMLOG.hdb");
    EXPECT_EQ(backUp(kNoon).end, BackupEnd::Failed);
}

TEST_F(LogBackup, AStoppedCopyLeavesNothingBehind)
{
    // A log of several chunks, so that the stop comes while it is copied.
    writeFile(folder.path() / "HAMLOG.hdb", std::string(8u << 20, 'x'));
    // With EscapeStops::Yes an abort request gives Stopped, and no file is left, not even a .part.
    host.escaping = true;
    EXPECT_EQ(backUp(kNoon).end, BackupEnd::Stopped);
    EXPECT_TRUE(namesIn(backups()).empty());
    // EscapeStops::No ignores the abort flag. Its copy is then removed so that the close check
    // below starts from an empty folder.
    const Backup runsOn = backUp(kNoon, EscapeStops::No);
    EXPECT_EQ(runsOn.end, BackupEnd::Made) << "the write-back's copy does not stop for ESC";
    removeCopy(folder.folderWithSeparator(), runsOn.copy);
    host.escaping = false;
    // A close request stops the copy even though ESC is no longer pressed.
    host.closing = true;
    EXPECT_EQ(backUp(kNoon).end, BackupEnd::Stopped);
    EXPECT_TRUE(namesIn(backups()).empty());
}

TEST_F(LogBackup, ACopyNotNeededIsRemovedAndOnlyACopy)
{
    const Backup copy = backUp(kNoon);
    writeFile(folder.path() / "HAMLOG.hdb.keep", "x");
    removeCopy(folder.folderWithSeparator(), copy.copy);
    // The relative path points outside the backup folder, so the file it names must survive.
    removeCopy(folder.folderWithSeparator(), "../HAMLOG.hdb.keep");
    EXPECT_TRUE(namesIn(backups()).empty());
    EXPECT_TRUE(fs::exists(folder.path() / "HAMLOG.hdb.keep"));
}

// A crash during a copy left its partial file: removed, and nothing else.
TEST_F(LogBackup, APartialCopyLeftByACrashIsRemovedAndNothingElse)
{
    const Backup whole = backUp(kNoon);
    ASSERT_EQ(whole.end, BackupEnd::Made);
    // The partial name is a backup name for 12:00:01 plus .part. Only files of that form are
    // leftovers, so notes.part stays.
    const std::string partial = backupFileName(wallClock(year{2026} / 12 / 17, 12h + 1s)) + ".part";
    writeFile(backups() / partial, "half a log");
    writeFile(backups() / "notes.part", "the user's");
    removeLeftovers(folder.folderWithSeparator());
    EXPECT_FALSE(fs::exists(backups() / partial));
    EXPECT_TRUE(fs::exists(backups() / whole.copy));
    EXPECT_TRUE(fs::exists(backups() / "notes.part"));
    // The folder given here does not exist. The test only requires that the call returns without
    // throwing.
    removeLeftovers(folder.folderWithSeparator() + "missing" + folder.folderWithSeparator().back());
}

TEST(BackupFileName, NamesTheSecondAndTheSequenceAndKnowsOnlyItsOwnNames)
{
    const LocalTime time = wallClock(year{2025} / 1 / 2, 3h + 4min + 5s);
    EXPECT_EQ(backupFileName(time), "HAMLOG-20250102-030405.hdb");
    EXPECT_EQ(backupFileName(time, 12), "HAMLOG-20250102-030405-12.hdb");
    EXPECT_EQ(backupFileName(wallClock(year{1999} / 12 / 31, 23h + 59min + 59s)), "HAMLOG-19991231-235959.hdb");
    EXPECT_EQ(readableStamp(time), "2025/01/02 03:04:05") << "the journal's stamp";
    struct Case {
        const char* name;
        bool ours;
    };
    // Accepted names are HAMLOG-YYYYMMDD-HHMMSS.hdb, with an optional sequence of 2 or more that
    // has no leading zero. Case matters, every digit must be a digit, and a .part suffix is
    // rejected.
    for (const Case& c : {Case{"HAMLOG-20250102-030405.hdb", true}, Case{"HAMLOG-20250102-030405-2.hdb", true},
                          Case{"HAMLOG-20250102-030405-1.hdb", false}, Case{"HAMLOG-20250102-030405-02.hdb", false},
                          Case{"HAMLOG-20250102-030405-.hdb", false}, Case{"HAMLOG-2025010-030405.hdb", false},
                          Case{"HAMLOG-20250102_030405.hdb", false}, Case{"HAMLOG-20250102-030405.hdb.part", false},
                          Case{"hamlog-20250102-030405.hdb", false}, Case{"HAMLOG.hdb", false},
                          Case{"HAMLOG-2025O102-030405.hdb", false}}) {
        EXPECT_EQ(isBackupFileName(c.name), c.ours) << c.name;
    }
}

TEST(BackupFailedStatus, IsOneJapaneseLineStartingWithASpace)
{
    // Both failure statuses must start with a space, contain the word バックアップ and fit on one line.
    for (const std::wstring_view status : {kBackupFailedStatus, kBackupFailedForTakeBackStatus}) {
        EXPECT_EQ(status.front(), L' ');
        EXPECT_NE(status.find(L"バックアップ"), std::wstring_view::npos);
        EXPECT_EQ(status.find(L'\n'), std::wstring_view::npos);
    }
}

} // namespace
} // namespace tokoroya::writeback
