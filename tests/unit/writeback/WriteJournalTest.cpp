// The journal of the write-back: one properly quoted UTF-8 CSV line per
// record written, after a byte-order mark and a heading made once.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <filesystem>
#include <utility>
#include <vector>
#include <string>

#include "support/TestSupport.h"
#include "text/Codec.h"
#include "text/Csv.h"
#include "writeback/WriteJournal.h"

namespace tokoroya::writeback {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

using test::sjis;
std::string utf8(const std::wstring& text) { return text::wideToUtf8(text); }

JournalEntry firstEntry()
{
    return JournalEntry{.writtenAt = "2026/12/17 09:05:03",
                        .kind = JournalKind::Written,
                        .recordNumber = 12,
                        .call = "JA1WAA",
                        .date = "24/06/01",
                        .time = "1000J",
                        .before = {"", "", "JE"},
                        .after = {sjis("東京都千代田区"), "100101", "JE"},
                        .writeBack = 3,
                        .copy = "HAMLOG-20261217-090500.hdb",
                        .untouched = "8A817CA46B85CFFC"};
}

JournalEntry takenBackMark(const std::string& at)
{
    JournalEntry mark;
    mark.writtenAt = at;
    mark.kind = JournalKind::TakenBack;
    mark.writeBack = 3;
    return mark;
}

JournalEntry secondEntry()
{
    return JournalEntry{.writtenAt = "2026/12/17 09:05:04",
                        .kind = JournalKind::Written,
                        .recordNumber = 7,
                        .call = "JA1WAC",
                        .date = "24/06/01",
                        .time = "1002J",
                        .before = {sjis("1,2 \"旧\""), "", "JE"},
                        .after = {sjis("【免許情報なし】"), "", "NE"},
                        .writeBack = 3,
                        .copy = "HAMLOG-20261217-090500.hdb",
                        .untouched = "00FF00FF00FF00FF"};
}

TEST(JournalLine, HoldsTimeRecordContactFieldsBeforeAndAfterWhatWasDoneAndTheExactBytes)
{
    EXPECT_EQ(journalLine(firstEntry()),
              utf8(L"2026/12/17 09:05:03,12,JA1WAA,24/06/01,1000J,,,JE,東京都千代田区,100101,JE,ログ更新,3,"
                   L"HAMLOG-20261217-090500.hdb,HEX:4A4131574141/32342F30362F3031/313030304A/"
                   L"//4A45/938C8B9E937390E791E393638BE6/313030313031/4A45/#8A817CA46B85CFFC\r\n"));
    EXPECT_EQ(journalLine(secondEntry()),
              utf8(L"2026/12/17 09:05:04,7,JA1WAC,24/06/01,1002J,\"1,2 \"\"旧\"\"\",,JE,【免許情報なし】,,NE,ログ更新,3,"
                   L"HAMLOG-20261217-090500.hdb,HEX:4A4131574143/32342F30362F3031/313030324A/"
                   L"312C3220228B8C22//4A45/817996C68B968FEE95F182C882B5817A//4E45/#00FF00FF00FF00FF\r\n"));
    JournalEntry refused = firstEntry();
    refused.kind = JournalKind::NotMade;
    EXPECT_NE(journalLine(refused).find(utf8(L",書込失敗,3,")), std::string::npos);
    JournalEntry leftAlone = firstEntry();
    leftAlone.kind = JournalKind::LeftAlone;
    EXPECT_NE(journalLine(leftAlone).find(utf8(L",戻さず,3,")), std::string::npos);
}

// The digest stands for the eleven fields the write-back never changes:
// any change of one of them changes it, the three it writes do not, and it
// stays what journals already hold.
TEST(UntouchedDigest, ChangesWithEachOfTheElevenFieldsTheWriteBackLeavesAndWithNoOther)
{
    loglib::LogFields contact;
    contact.call = "JA1WAA", contact.date = "24/06/01", contact.time = "1000J", contact.his = "599";
    contact.my = "599", contact.freq = "7.012", contact.mode = "CW", contact.name = "Taro";
    contact.qth = sjis("東京都千代田区"), contact.code = "100101", contact.qsl = "JE", contact.qthMaxLength = 60;
    const std::string digest = untouchedDigest(contact);
    EXPECT_EQ(digest, "8A817CA46B85CFFC") << "journals written so far hold this digest for this contact";

    using Member = std::string loglib::LogFields::*;
    const std::pair<const char*, Member> untouched[] = {
        {"Call", &loglib::LogFields::call}, {"Date", &loglib::LogFields::date},
        {"Time", &loglib::LogFields::time}, {"His", &loglib::LogFields::his},
        {"My", &loglib::LogFields::my},     {"Freq", &loglib::LogFields::freq},
        {"Mode", &loglib::LogFields::mode}, {"G.L", &loglib::LogFields::gl},
        {"Name", &loglib::LogFields::name}, {"Remarks1", &loglib::LogFields::remarks1},
        {"Remarks2", &loglib::LogFields::remarks2},
    };
    for (const auto& [name, member] : untouched) {
        loglib::LogFields changed = contact;
        changed.*member += "1";
        EXPECT_NE(untouchedDigest(changed), digest) << name;
    }
    // 14.012 MHz instead of 7.012: the contact of the same minute on another band.
    loglib::LogFields otherBand = contact;
    otherBand.freq = "14.012";
    EXPECT_NE(untouchedDigest(otherBand), digest);
    // A text moved across a field boundary is another contact.
    loglib::LogFields moved = contact;
    moved.my = "5997.012";
    moved.freq = "";
    EXPECT_NE(untouchedDigest(moved), digest);

    loglib::LogFields written = contact;
    written.qth = "", written.code = "", written.qsl = "NE", written.qthMaxLength = 20;
    EXPECT_EQ(untouchedDigest(written), digest);
}

TEST(JournalLine, AMarkOfATakenBackWriteBackNamesNoRecord)
{
    EXPECT_EQ(journalLine(takenBackMark("2026/12/18 10:00:00")), utf8(L"2026/12/18 10:00:00,,,,,,,,,,,元に戻す完了,3,,\r\n"));
}

TEST(ReadJournal, GivesBackEveryKindOfLineExactlyAsItWasWritten)
{
    JournalEntry putBack = firstEntry();
    putBack.kind = JournalKind::PutBack;
    std::swap(putBack.before, putBack.after);
    putBack.copy = "HAMLOG-20261218-100000.hdb";
    const JournalEntry mark = takenBackMark("2026/12/18 10:00:01");
    // Bytes no conversion to UTF-8 and back keeps: an NEC-selected IBM
    // character, a lone lead byte, a line end.
    JournalEntry odd = secondEntry();
    odd.before = {"\xED\x40\x81", "01", "J\r\nE"};
    JournalEntry refused = secondEntry();
    refused.kind = JournalKind::NotMade;
    JournalEntry leftAlone = firstEntry();
    leftAlone.kind = JournalKind::LeftAlone;
    leftAlone.before = leftAlone.after = {"X", "", ""};
    leftAlone.untouched = "0000000000000001";
    JournalEntry versionBefore = firstEntry();
    versionBefore.untouched.clear();  // the version before wrote no digest
    const std::vector<JournalEntry> entries{firstEntry(), secondEntry(), putBack, mark, odd, refused, leftAlone,
                                            versionBefore};
    std::string file = "\xEF\xBB\xBF" + journalHeading();
    for (const JournalEntry& entry : entries)
        file += journalLine(entry);
    EXPECT_EQ(readJournal(file), entries);
}

TEST(ReadJournal, LeavesOutWhatIsNotItsOwnCountsItsOwnLinesItCannotReadAndKeepsOlderVersionsLines)
{
    const std::string firstVersion =
        utf8(L"2026/12/01 09:00:00,5,JA1AAA,24/06/01,0900J,旧,1101,J,東京都港区,,J\r\n");
    // The version before named the contact only in the readable columns.
    const std::string versionBefore =
        utf8(L"2026/12/17 09:05:03,12,JA1WAA,24/06/01,1000J,,,JE,東京都千代田区,100101,JE,ログ更新,3,"
             L"HAMLOG-20261217-090500.hdb,//4A45/938C8B9E937390E791E393638BE6/313030313031/4A45\r\n");
    const std::string good = journalLine(firstEntry());
    std::string damagedBytes = journalLine(secondEntry());
    damagedBytes.replace(damagedBytes.find("312C"), 4, "3Z2C");
    std::string damagedDigest = journalLine(firstEntry());
    damagedDigest.erase(damagedDigest.find("CFFC"), 1);
    const std::string noNumber = utf8(L"2026/12/17 09:05:05,x,JA1WAA,24/06/01,1000J,,,,,,,ログ更新,3,,//////\r\n");
    const std::string unknownKind = utf8(L"2026/12/17 09:05:05,1,JA1WAA,24/06/01,1000J,,,,,,,消去,4,,/////\r\n");
    const std::string noWriteBack = utf8(L"2026/12/17 09:05:05,1,JA1WAA,24/06/01,1000J,,,,,,,ログ更新,,,/////\r\n");
    // Not CSV as written: text after a closing quote.
    std::string badCsv = journalLine(firstEntry());
    badCsv.replace(badCsv.find(",JA1WAA,"), 8, ",\"JA1WAA\"x,");
    // The power went while the last line was written: it stops inside a
    // quoted field.
    const std::string cut = "2026/12/17 09:05:06,8,JA1WAD,24/06/01,1003J,\"1,2";

    const auto entries =
        readJournal("\xEF\xBB\xBF" + journalHeading() + firstVersion + versionBefore + good + damagedBytes +
                    damagedDigest + noNumber + unknownKind + noWriteBack + badCsv + "\r\n" + cut);
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].writeBack, 0) << "a line of the first version belongs to no write-back";
    EXPECT_EQ(entries[0].recordNumber, 5);
    EXPECT_EQ(entries[0].before.code, "1101");
    EXPECT_EQ(entries[0].after.qth, sjis("東京都港区"));
    JournalEntry withoutDigest = firstEntry();
    withoutDigest.untouched.clear();
    EXPECT_EQ(entries[1], withoutDigest);
    EXPECT_EQ(entries[2], firstEntry());
    // Lines of write-backs 3 and 4 that can no longer be read as written.
    for (const auto& [index, writeBack] : {std::pair{3, 3}, std::pair{4, 3}, std::pair{5, 3}, std::pair{6, 4}}) {
        EXPECT_EQ(entries[static_cast<std::size_t>(index)].kind, JournalKind::Unreadable) << index;
        EXPECT_EQ(entries[static_cast<std::size_t>(index)].writeBack, writeBack) << index;
    }
}

// The journal saved again by a spreadsheet: dates in its own form, fields
// quoted, in UTF-8 with its mark or in the Japanese code page; the program
// then appends its own UTF-8 lines to it.
TEST(ReadJournal, ReadsWhatItMatchesOnFromAJournalASpreadsheetSavedAgain)
{
    JournalEntry putBack = secondEntry();
    putBack.kind = JournalKind::PutBack;
    std::swap(putBack.before, putBack.after);
    const std::vector<JournalEntry> entries{firstEntry(), secondEntry(), putBack, takenBackMark("2026/12/18 10:00:01")};
    std::string saved;
    for (const JournalEntry& entry : entries) {
        const std::string line = journalLine(entry);
        auto fields = text::csvFields(std::string_view(line).substr(0, line.size() - 2));
        ASSERT_TRUE(fields);
        (*fields)[0] = "2026/12/17 9:05";
        if (!(*fields)[3].empty())
            (*fields)[3] = "2024/6/1";
        // Every field quoted, quotes inside doubled.
        std::string resaved;
        for (const std::string& field : *fields) {
            resaved += resaved.empty() ? "\"" : ",\"";
            for (const char c : field)
                resaved += c == '"' ? std::string("\"\"") : std::string(1, c);
            resaved += '"';
        }
        saved += resaved + "\r\n";
    }
    const std::string heading = journalHeading();
    for (const std::string& file : {"\xEF\xBB\xBF" + heading + saved, text::utf8ToSjis(heading + saved)}) {
        TempDir folder;
        const fs::path path = folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv";
        fs::create_directories(path.parent_path());
        writeFile(path, file);
        {
            auto journal = WriteJournal::open(folder.folderWithSeparator());
            ASSERT_TRUE(journal);
            ASSERT_TRUE(journal->append(firstEntry()));
        }
        auto read = readJournalOf(folder.folderWithSeparator());
        ASSERT_EQ(read.size(), entries.size() + 1);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(read[i].writtenAt, "2026/12/17 9:05");
            read[i].writtenAt = entries[i].writtenAt;
            EXPECT_EQ(read[i], entries[i]) << i;
        }
        EXPECT_EQ(read.back(), firstEntry());
    }
}

TEST(WriteJournal, OpeningMakesMarkAndHeadingThenLinesAreOnlyAppended)
{
    TempDir folder;
    const fs::path path = folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    EXPECT_EQ(journalPath(folder.folderWithSeparator()), folder.folderWithSeparator() + "Tokoroya-backup" +
                                                            folder.folderWithSeparator().back() + "Tokoroya-journal.csv");
    const std::string heading = journalHeading();
    EXPECT_EQ(heading, utf8(L"書込日時,レコード番号,Call,Date,Time,QTH(前),Code(前),QSL(前),QTH(後),Code(後),QSL(後),"
                            L"操作,ログ更新番号,バックアップ,戻し用データ\r\n"));
    {
        auto journal = WriteJournal::open(folder.folderWithSeparator());
        ASSERT_TRUE(journal);
        EXPECT_EQ(readFile(path), "\xEF\xBB\xBF" + heading) << "usable before anything is written";
        EXPECT_TRUE(journal->entries().empty());
        ASSERT_TRUE(journal->append(firstEntry()));
        EXPECT_EQ(journal->entries(), std::vector<JournalEntry>{firstEntry()});
    }
    EXPECT_EQ(readFile(path), "\xEF\xBB\xBF" + heading + journalLine(firstEntry()));

    // A later run reads what is there and appends.
    auto later = WriteJournal::open(folder.folderWithSeparator());
    ASSERT_TRUE(later);
    EXPECT_EQ(later->entries(), std::vector<JournalEntry>{firstEntry()});
    ASSERT_TRUE(later->append(secondEntry()));
    EXPECT_EQ(readFile(path), "\xEF\xBB\xBF" + heading + journalLine(firstEntry()) + journalLine(secondEntry()));
    EXPECT_EQ(readJournalOf(folder.folderWithSeparator()), (std::vector<JournalEntry>{firstEntry(), secondEntry()}));
}

TEST(WriteJournal, AnEmptyFileGetsTheMarkAndHeading)
{
    TempDir folder;
    const fs::path path = folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    fs::create_directories(path.parent_path());
    writeFile(path, "");
    ASSERT_TRUE(WriteJournal::open(folder.folderWithSeparator()));
    EXPECT_EQ(readFile(path), "\xEF\xBB\xBF" + journalHeading());
}

// The power went while a line was written, at any of its bytes: its change
// was never made (the line comes first), so the line is void. Opening cuts
// it away instead of ending it, so that it never becomes a line of its own
// (a damaged one) and the next line starts where it started.
TEST(WriteJournal, ALastLineCutShortAtAnyByteIsCutAwayAndTheNextLineTakesItsPlace)
{
    const std::string start = "\xEF\xBB\xBF" + journalHeading() + journalLine(firstEntry());
    const std::string cutLine = journalLine(secondEntry());
    JournalEntry next = secondEntry();
    next.recordNumber = 9;
    for (std::size_t cut = 0; cut < cutLine.size(); ++cut) {
        TempDir folder;
        const fs::path path = folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv";
        fs::create_directories(path.parent_path());
        writeFile(path, start + cutLine.substr(0, cut));
        {
            auto journal = WriteJournal::open(folder.folderWithSeparator());
            ASSERT_TRUE(journal) << cut;
            EXPECT_EQ(journal->entries(), std::vector<JournalEntry>{firstEntry()}) << cut;
            EXPECT_EQ(readFile(path), start) << cut;
            ASSERT_TRUE(journal->append(next)) << cut;
        }
        EXPECT_EQ(readFile(path), start + journalLine(next)) << cut;
        EXPECT_EQ(readJournalOf(folder.folderWithSeparator()), (std::vector<JournalEntry>{firstEntry(), next})) << cut;
    }
    // Cut in its first line, the heading (or its mark): made anew.
    const std::string heading = "\xEF\xBB\xBF" + journalHeading();
    for (const std::size_t cut : {std::size_t{1}, std::size_t{3}, std::size_t{20}, heading.size() - 1}) {
        TempDir folder;
        const fs::path path = folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv";
        fs::create_directories(path.parent_path());
        writeFile(path, heading.substr(0, cut));
        ASSERT_TRUE(WriteJournal::open(folder.folderWithSeparator())) << cut;
        EXPECT_EQ(readFile(path), heading) << cut;
    }
}

// The program ended while it cut a line away: the temporary file it wrote
// the journal anew into is left beside it, whole or not. The next opening
// removes it and goes on with the journal as it stands.
TEST(WriteJournal, ATemporaryFileLeftByACutAwayIsRemovedAtTheNextOpening)
{
    TempDir folder;
    const fs::path path = folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    const fs::path leftover = folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv.tmp";
    fs::create_directories(path.parent_path());
    const std::string start = "\xEF\xBB\xBF" + journalHeading() + journalLine(firstEntry());
    writeFile(path, start + journalLine(secondEntry()).substr(0, 10));
    writeFile(leftover, start.substr(0, 7));
    auto journal = WriteJournal::open(folder.folderWithSeparator());
    ASSERT_TRUE(journal);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(readFile(path), start);
    EXPECT_EQ(journal->entries(), std::vector<JournalEntry>{firstEntry()});
}

#ifndef _WIN32
// The disk fills while a line is written (here the process may write no
// file beyond a size): half the line is there. Nothing is ever glued onto
// it, and the next opening cuts it away.
TEST(WriteJournal, AfterAnAppendThatFailedNothingMoreIsAppendedAndTheHalfLineIsCutAwayNextTime)
{
    TempDir folder;
    const fs::path path = folder.path() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    std::string whole;
    {
        auto journal = WriteJournal::open(folder.folderWithSeparator());
        ASSERT_TRUE(journal);
        ASSERT_TRUE(journal->append(firstEntry()));
        whole = readFile(path);

        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{static_cast<rlim_t>(whole.size() + 20), before.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        const bool appended = journal->append(secondEntry());
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldSignal);
        ASSERT_FALSE(appended);
        ASSERT_EQ(readFile(path), whole + journalLine(secondEntry()).substr(0, 20)) << "half a line";

        EXPECT_FALSE(journal->append(firstEntry())) << "the disk has room again, but the line would be glued on";
        EXPECT_EQ(readFile(path), whole + journalLine(secondEntry()).substr(0, 20));
        EXPECT_EQ(journal->entries(), std::vector<JournalEntry>{firstEntry()});
    }
    auto again = WriteJournal::open(folder.folderWithSeparator());
    ASSERT_TRUE(again);
    EXPECT_EQ(readFile(path), whole);
    ASSERT_TRUE(again->append(secondEntry()));
    EXPECT_EQ(readJournalOf(folder.folderWithSeparator()), (std::vector<JournalEntry>{firstEntry(), secondEntry()}));
}
#endif

TEST(WriteJournal, AJournalThatCannotBeOpenedIsReportedBeforeAnything)
{
    TempDir folder;
    writeFile(folder.path() / "Tokoroya-backup", "a file where the folder would be");
    EXPECT_FALSE(WriteJournal::open(folder.folderWithSeparator()));

    TempDir other;
    fs::create_directories(other.path() / "Tokoroya-backup" / "Tokoroya-journal.csv");  // a folder where the file would be
    EXPECT_FALSE(WriteJournal::open(other.folderWithSeparator()));
    EXPECT_TRUE(readJournalOf(other.folderWithSeparator()).empty());
}

TEST(WriteJournal, StatusLinesNameTheJournalAndWhatToDo)
{
    for (const std::wstring_view status : {kJournalNotOpenedStatus, kJournalNotOpenedForTakeBackStatus}) {
        EXPECT_EQ(status.front(), L' ');
        EXPECT_NE(status.find(L"Tokoroya-journal.csv"), std::wstring_view::npos);
        EXPECT_NE(status.find(L"閉じて"), std::wstring_view::npos);
    }
    EXPECT_EQ(journalFailedStatus(3),
              L" 更新記録に書き込めないため、ログ更新を中止しました。  更新済み件数 3  （ 空き容量を確認してください ）");
}

} // namespace
} // namespace tokoroya::writeback
