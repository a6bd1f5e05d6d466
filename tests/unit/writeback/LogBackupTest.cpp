// The backup of the log before a write-back: a whole copy under a name that
// tells when it was taken, at most twenty of them, and a clear failure when
// no copy can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "text/Codec.h"
#include "writeback/LogBackup.h"

namespace tokoroya::writeback {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

constexpr LocalTime kNoon{2026, 12, 17, 12, 0, 5};

// Bytes no text conversion would leave as they are.
std::string logBytes(char seed)
{
    std::string bytes(4096, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i * 7));
    return bytes;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

LocalTime secondsAfter(LocalTime time, int seconds)
{
    time.minute += seconds / 60;
    time.second += seconds % 60;
    return time;
}

class LogBackup : public ::testing::Test {
protected:
    void SetUp() override { writeFile(folder.path() / "HAMLOG.hdb", log); }

    fs::path backups() const { return folder.path() / "Tokoroya-backup"; }

    TempDir folder;
    const std::string log = logBytes('A');
};

TEST_F(LogBackup, CopiesTheLogWholeUnderItsTimeIntoTheFolderBesideIt)
{
    const auto copy = backUpLog(folder.folderWithSeparator(), kNoon);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, backups() / "HAMLOG-20261217-120005.hdb");
    EXPECT_EQ(readFile(*copy), log);
    EXPECT_EQ(readFile(folder.path() / "HAMLOG.hdb"), log);
    EXPECT_EQ(namesIn(backups()), std::vector<std::string>{"HAMLOG-20261217-120005.hdb"});
}

TEST_F(LogBackup, CopiesWithinOneSecondGetNumbersAndKeepTheirOwnContent)
{
    const auto first = backUpLog(folder.folderWithSeparator(), kNoon);
    const std::string changed = logBytes('B');
    writeFile(folder.path() / "HAMLOG.hdb", changed);
    const auto second = backUpLog(folder.folderWithSeparator(), kNoon);
    const auto third = backUpLog(folder.folderWithSeparator(), kNoon);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(second->filename(), "HAMLOG-20261217-120005-2.hdb");
    EXPECT_EQ(third->filename(), "HAMLOG-20261217-120005-3.hdb");
    EXPECT_EQ(readFile(*first), log);
    EXPECT_EQ(readFile(*second), changed);
}

TEST_F(LogBackup, KeepsTheNewestTwentyOfItsOwnAndNothingElseIsTouched)
{
    fs::create_directories(backups());
    const std::vector<std::string> others{"HAMLOG-20240101-000000.hdb.bak", "HAMLOG-2024.hdb", "HAMLOG.hdb",
                                          "HAMLOG-20240101-000000-1.hdb", "HAMLOG-20240101-000000-02.hdb",
                                          "Tokoroya-journal.csv", "notes.txt"};
    for (const std::string& name : others)
        writeFile(backups() / name, "not ours");
    fs::create_directories(backups() / "HAMLOG-20000101-000000.hdb");  // a folder, not a copy

    // 25 copies over 13 seconds, two per second but the last: numbered ones
    // are newer than the unnumbered one of their second, and -10 newer than -9.
    std::vector<fs::path> made;
    for (int i = 0; i < 24; ++i)
        made.push_back(*backUpLog(folder.folderWithSeparator(), secondsAfter(kNoon, i / 2)));
    for (int i = 0; i < 10; ++i)
        made.push_back(*backUpLog(folder.folderWithSeparator(), secondsAfter(kNoon, 12)));
    ASSERT_EQ(made.size(), 34u);
    EXPECT_EQ(made.back().filename(), "HAMLOG-20261217-120017-10.hdb");

    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(fs::exists(made[i]), i >= made.size() - kBackupsKept) << made[i];
    for (const std::string& name : others)
        EXPECT_EQ(readFile(backups() / name), "not ours") << name;
    EXPECT_TRUE(fs::is_directory(backups() / "HAMLOG-20000101-000000.hdb"));
}

TEST_F(LogBackup, FindsTheLogInAFolderWithAJapaneseName)
{
    const std::string programFolder = folder.folderWithSeparator() + text::wideToSjis(L"ハムログ　データ") +
                                      folder.folderWithSeparator().back();
    const fs::path japanese = nativePath(programFolder);
    fs::create_directories(japanese);
    writeFile(japanese / "HAMLOG.hdb", log);

    const auto copy = backUpLog(programFolder, kNoon);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent_path(), japanese / "Tokoroya-backup");
    EXPECT_EQ(readFile(*copy), log);
}

TEST_F(LogBackup, WithoutTheLogNothingIsMade)
{
    fs::remove(folder.path() / "HAMLOG.hdb");
    EXPECT_FALSE(backUpLog(folder.folderWithSeparator(), kNoon));
    EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(LogBackup, AFolderThatCannotBeMadeFailsTheBackupAndLeavesTheLog)
{
    writeFile(backups(), "a file where the folder would be");
    EXPECT_FALSE(backUpLog(folder.folderWithSeparator(), kNoon));
    EXPECT_EQ(readFile(folder.path() / "HAMLOG.hdb"), log);
    EXPECT_EQ(readFile(backups()), "a file where the folder would be");
}

TEST_F(LogBackup, ALogThatIsAFolderIsNoLog)
{
    fs::remove(folder.path() / "HAMLOG.hdb");
    fs::create_directories(folder.path() / "HAMLOG.hdb");
    EXPECT_FALSE(backUpLog(folder.folderWithSeparator(), kNoon));
}

TEST(BackupFileName, NamesTheSecondAndTheSequenceAndKnowsOnlyItsOwnNames)
{
    EXPECT_EQ(backupFileName(LocalTime{2025, 1, 2, 3, 4, 5}), "HAMLOG-20250102-030405.hdb");
    EXPECT_EQ(backupFileName(LocalTime{2025, 1, 2, 3, 4, 5}, 12), "HAMLOG-20250102-030405-12.hdb");
    struct Case {
        const char* name;
        bool ours;
    };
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
    EXPECT_EQ(kBackupFailedStatus.front(), L' ');
    EXPECT_NE(kBackupFailedStatus.find(L"バックアップ"), std::wstring_view::npos);
    EXPECT_EQ(kBackupFailedStatus.find(L'\n'), std::wstring_view::npos);
}

} // namespace
} // namespace tokoroya::writeback
