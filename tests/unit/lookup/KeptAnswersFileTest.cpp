// The file of the kept answers beside the program: written only when its
// text changes, repaired, and what a missing or unreadable file costs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lookup/KeptAnswersFile.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

namespace tokoroya::lookup::test {
namespace {

namespace fs = std::filesystem;

// A fixed day, so the date column written matches kGoodFile.
constexpr std::chrono::year_month_day kToday = std::chrono::year{2026} / 12 / 17;
// The exact bytes expected on disk: a UTF-8 byte order mark, the header line and one answer, each
// ending in CRLF.
const std::string kGoodFile =
    "\xEF\xBB\xBF" "コールサイン,受信日,回答,住所\r\nJA1AAA,2026/12/17,住所,東京都千代田区\r\n";

class KeptAnswersFileTest : public ::testing::Test {
protected:
    // `dir` is declared first because the members below are initialised from it, in declaration
    // order.
    tokoroya::test::TempDir dir;
    const fs::path file = dir.path() / "Tokoroya-licence.csv";
    const fs::path temporary = dir.path() / "Tokoroya-licence.csv.tmp";
    KeptAnswersFile kept{dir.folderWithSeparator()};

    KeptAnswers oneAnswer() const
    {
        KeptAnswers answers;
        // The answer is held in Shift-JIS and matches the one line of kGoodFile.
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
    const KeptAnswers answers = kept.load(kToday);
    EXPECT_EQ(answers.size(), 0);
    EXPECT_EQ(answers.damagedLines(), 0);
    // Saving nothing over a missing file succeeds without creating one.
    EXPECT_TRUE(kept.save(answers));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(KeptAnswersFileTest, AnswersAreWrittenWholeAndReadBack)
{
    // Save compares against the text the last load saw, so load comes first; here it saw none, and
    // the answer is written.
    kept.load(kToday);
    ASSERT_TRUE(kept.save(oneAnswer()));
    EXPECT_EQ(tokoroya::test::readFile(file), kGoodFile);
    // The file is replaced through the temporary file, which must be gone afterwards.
    EXPECT_FALSE(fs::exists(temporary));

    KeptAnswersFile again(dir.folderWithSeparator());
    const KeptAnswers read = again.load(kToday);
    EXPECT_EQ(read.size(), 1);
    EXPECT_EQ(read.text(), kGoodFile);
}

// A crash while the file was replaced left its temporary file: the next
// load removes it and keeps the file as it was.
TEST_F(KeptAnswersFileTest, ATemporaryFileLeftByACrashIsRemovedOnLoad)
{
    tokoroya::test::writeFile(file, kGoodFile);
    tokoroya::test::writeFile(temporary, "half a file");
    const KeptAnswers read = kept.load(kToday);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(read.size(), 1);
    EXPECT_EQ(tokoroya::test::readFile(file), kGoodFile);
}

TEST_F(KeptAnswersFileTest, ADamagedFileIsRewrittenWholeAndCorrect)
{
    // One cut-off date line and one line of bytes that are not text: two damaged lines, and one
    // good answer survives.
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
    // The text matches what load read, so save reports success without writing.
    EXPECT_TRUE(kept.save(read));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(KeptAnswersFileTest, AFolderInThePlaceOfTheFileCostsOnlyTheAnswers)
{
    // A folder where the file should be: load finds no answers, save fails, and the folder is
    // neither replaced nor left beside a temporary file.
    fs::create_directory(file);
    const KeptAnswers read = kept.load(kToday);
    EXPECT_EQ(read.size(), 0);
    EXPECT_FALSE(kept.save(oneAnswer()));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(temporary));
}

} // namespace
} // namespace tokoroya::lookup::test
