// The file of the kept answers beside the program: read whole, replaced
// whole, and what a missing, unreadable or locked file costs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "lookup/KeptAnswersFile.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

namespace tokoroya::lookup::test {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDay kToday{2026, 12, 17};
const std::string kGoodFile =
    "\xEF\xBB\xBF" "コールサイン,受信日,回答,住所\r\nJA1AAA,2026/12/17,住所,東京都千代田区\r\n";

class KeptAnswersFileTest : public ::testing::Test {
protected:
    tokoroya::test::TempDir dir;
    const fs::path file = dir.path() / "Tokoroya-licence.csv";
    const fs::path temporary = dir.path() / "Tokoroya-licence.csv.tmp";
    KeptAnswersFile kept{dir.folderWithSeparator()};

    KeptAnswers oneAnswer() const
    {
        KeptAnswers answers;
        answers.keep("JA1AAA", {KeptKind::Address, text::utf8ToSjis("東京都千代田区"), kToday});
        return answers;
    }
};

TEST_F(KeptAnswersFileTest, LivesBesideTheProgram)
{
    EXPECT_EQ(kept.path(), dir.folderWithSeparator() + "Tokoroya-licence.csv");
}

TEST_F(KeptAnswersFileTest, AMissingFileIsNoAnswerAndNothingIsMadeForNothing)
{
    EXPECT_FALSE(readWholeFile(kept.path()).has_value());
    const KeptAnswers answers = kept.load(kToday);
    EXPECT_EQ(answers.size(), 0);
    EXPECT_EQ(answers.damagedLines(), 0);
    EXPECT_TRUE(kept.save(answers));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(KeptAnswersFileTest, AnswersAreWrittenWholeAndReadBack)
{
    kept.load(kToday);
    ASSERT_TRUE(kept.save(oneAnswer()));
    EXPECT_EQ(tokoroya::test::readFile(file), kGoodFile);
    EXPECT_FALSE(fs::exists(temporary));

    KeptAnswersFile again(dir.folderWithSeparator());
    const KeptAnswers read = again.load(kToday);
    EXPECT_EQ(read.size(), 1);
    EXPECT_EQ(read.text(), kGoodFile);
}

TEST_F(KeptAnswersFileTest, ADamagedFileIsRewrittenWholeAndCorrect)
{
    tokoroya::test::writeFile(file, kGoodFile + "JA1AAB,2026/12/1\r\n\xFF\xFE garbage\r\n");
    const KeptAnswers read = kept.load(kToday);
    EXPECT_EQ(read.size(), 1);
    EXPECT_EQ(read.damagedLines(), 2);

    ASSERT_TRUE(kept.save(read));
    EXPECT_EQ(tokoroya::test::readFile(file), kGoodFile);
}

TEST_F(KeptAnswersFileTest, AFileThatAlreadyHoldsTheAnswersIsLeftAlone)
{
    tokoroya::test::writeFile(file, kGoodFile);
    const KeptAnswers read = kept.load(kToday);
    // Were it written, the file would be back.
    fs::remove(file);
    EXPECT_TRUE(kept.save(read));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(KeptAnswersFileTest, ReplacingWritesUnderATemporaryNameAndLeavesNoneBehind)
{
    tokoroya::test::writeFile(file, "old");
    // A temporary file a crash left behind is written over.
    tokoroya::test::writeFile(temporary, "left over from a crash, much longer than the new text");
    ASSERT_TRUE(replaceWholeFile(kept.path(), "new"));
    EXPECT_EQ(tokoroya::test::readFile(file), "new");
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(KeptAnswersFileTest, AFolderInThePlaceOfTheFileCostsOnlyTheAnswers)
{
    fs::create_directory(file);
    const KeptAnswers read = kept.load(kToday);
    EXPECT_EQ(read.size(), 0);
    EXPECT_FALSE(kept.save(oneAnswer()));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(KeptAnswersFileTest, AMissingFolderIsAFailedWriteWithNothingLeft)
{
    KeptAnswersFile nowhere(dir.folderWithSeparator() + "gone" + static_cast<char>(fs::path::preferred_separator));
    EXPECT_EQ(nowhere.load(kToday).size(), 0);
    EXPECT_FALSE(nowhere.save(oneAnswer()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

#ifdef _WIN32
// Another program holding the file open without sharing it (as a
// spreadsheet may): nothing can be read and nothing replaced; once it lets
// go, the file is as it was.
TEST_F(KeptAnswersFileTest, ALockedFileIsNoAnswerAndStaysAsItWas)
{
    tokoroya::test::writeFile(file, kGoodFile);
    const HANDLE lock = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const KeptAnswers read = kept.load(kToday);
    const bool saved = kept.save(oneAnswer());
    CloseHandle(lock);

    EXPECT_EQ(read.size(), 0);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(tokoroya::test::readFile(file), kGoodFile);
}

// A reader that shares the file (Notepad, a spreadsheet reading it) does
// not keep the answers from being read.
TEST_F(KeptAnswersFileTest, AReaderThatSharesTheFileDoesNotHideTheAnswers)
{
    tokoroya::test::writeFile(file, kGoodFile);
    const HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const KeptAnswers read = kept.load(kToday);
    CloseHandle(reader);
    EXPECT_EQ(read.size(), 1);
}
#endif

} // namespace
} // namespace tokoroya::lookup::test
