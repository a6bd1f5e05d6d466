// The journal of the write-back: one properly quoted UTF-8 CSV line per
// record written, after a byte-order mark and a heading made once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"
#include "text/Codec.h"
#include "writeback/WriteJournal.h"

namespace tokoroya::writeback {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::string sjis(const std::wstring& text) { return text::wideToSjis(text); }
std::string utf8(const std::wstring& text) { return text::wideToUtf8(text); }

JournalEntry firstEntry()
{
    return JournalEntry{LocalTime{2026, 12, 17, 9, 5, 3}, 12, "JA1WAA", "24/06/01", "1000J",
                        "",                               "",  "JE",     sjis(L"東京都千代田区"), "100101", "JE"};
}

JournalEntry secondEntry()
{
    return JournalEntry{LocalTime{2026, 12, 17, 9, 5, 4}, 7,
                        "JA1WAC", "24/06/01", "1002J",
                        sjis(L"1,2 \"旧\""), "", "JE",
                        sjis(L"【免許情報なし】"), "", "NE"};
}

TEST(CsvField, QuotesOnlyWhatNeedsItAndDoublesQuotes)
{
    struct Case {
        const char* text;
        const char* field;
    };
    for (const Case& c : {Case{"", ""}, Case{"JA1WAA", "JA1WAA"}, Case{"1,2", "\"1,2\""},
                          Case{"say \"hi\"", "\"say \"\"hi\"\"\""}, Case{"a\r\nb", "\"a\r\nb\""},
                          Case{" lead", "\" lead\""}, Case{"trail ", "\"trail \""}, Case{"in side", "in side"},
                          Case{"\"", "\"\"\"\""}}) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    }
}

TEST(JournalLine, HoldsTimeRecordContactAndTheThreeFieldsBeforeAndAfterInUtf8)
{
    EXPECT_EQ(journalLine(firstEntry()),
              utf8(L"2026/12/17 09:05:03,12,JA1WAA,24/06/01,1000J,,,JE,東京都千代田区,100101,JE\r\n"));
    EXPECT_EQ(journalLine(secondEntry()),
              utf8(L"2026/12/17 09:05:04,7,JA1WAC,24/06/01,1002J,\"1,2 \"\"旧\"\"\",,JE,【免許情報なし】,,NE\r\n"));
}

TEST(WriteJournal, StartsWithMarkAndHeadingThenOnlyAppends)
{
    TempDir folder;
    WriteJournal journal(folder.folderWithSeparator());
    EXPECT_EQ(journal.path(), folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv");
    EXPECT_FALSE(fs::exists(journal.path()));

    ASSERT_TRUE(journal.append(firstEntry()));
    const std::string heading = journalHeading();
    EXPECT_EQ(heading, utf8(L"書込日時,レコード番号,Call,Date,Time,QTH(前),Code(前),QSL(前),QTH(後),Code(後),QSL(後)\r\n"));
    EXPECT_EQ(readFile(journal.path()), "\xEF\xBB\xBF" + heading + journalLine(firstEntry()));

    // A later run, with a journal object of its own, appends.
    WriteJournal later(folder.folderWithSeparator());
    ASSERT_TRUE(later.append(secondEntry()));
    EXPECT_EQ(readFile(journal.path()),
              "\xEF\xBB\xBF" + heading + journalLine(firstEntry()) + journalLine(secondEntry()));
}

TEST(WriteJournal, AnEmptyFileGetsTheMarkAndHeadingFirst)
{
    TempDir folder;
    WriteJournal journal(folder.folderWithSeparator());
    fs::create_directories(journal.path().parent_path());
    writeFile(journal.path(), "");
    ASSERT_TRUE(journal.append(firstEntry()));
    EXPECT_EQ(readFile(journal.path()), "\xEF\xBB\xBF" + journalHeading() + journalLine(firstEntry()));
}

TEST(WriteJournal, ReportsAJournalItCannotWrite)
{
    TempDir folder;
    WriteJournal blockedFolder(folder.folderWithSeparator());
    writeFile(folder.path() / "Tokoroya-backup", "a file where the folder would be");
    EXPECT_FALSE(blockedFolder.append(firstEntry()));

    TempDir other;
    WriteJournal blockedFile(other.folderWithSeparator());
    fs::create_directories(blockedFile.path());  // a folder where the file would be
    EXPECT_FALSE(blockedFile.append(firstEntry()));
}

TEST(WriteJournal, FailedStatusNamesTheJournalAndTheCountWritten)
{
    EXPECT_EQ(journalFailedStatus(3),
              L" 更新記録（Tokoroya-journal.csv）に書き込めないため、ログ更新を中止しました。  更新済み件数 3");
}

} // namespace
} // namespace tokoroya::writeback
