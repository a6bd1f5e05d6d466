// What the journal says about the past: the write-back "元に戻す" takes back
// next and its records left to put back, the next write-back's number, and
// the copies this program made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writeback/JournalHistory.h"

namespace tokoroya::writeback {
namespace {

// Each line it makes changes the record, since before and after differ, and carries a non-empty
// digest of the untouched fields. The call is made from the record number, so every record has its
// own call.
JournalEntry written(int writeBack, int record, const std::string& at, const std::string& copy = {})
{
    JournalEntry entry;
    entry.writtenAt = at;
    entry.kind = JournalKind::Written;
    entry.recordNumber = record;
    entry.call = "JA1AA" + std::to_string(record);
    entry.before = {"old", "1101", "J"};
    entry.after = {"new", "", "J"};
    entry.writeBack = writeBack;
    entry.copy = copy;
    entry.untouched = "0123456789ABCDEF";
    return entry;
}

// A line of the version before, which wrote no digest of the untouched
// fields.
JournalEntry withoutDigest(JournalEntry entry)
{
    // With the digest cleared, a write-back is never offered and does not hide the one before it,
    // as the case at the end of the table of cases shows.
    entry.untouched.clear();
    return entry;
}

JournalEntry putBack(int writeBack, int record)
{
    // Swapping before and after makes the line carry the record back to the values it had before
    // the write-back.
    JournalEntry entry = written(writeBack, record, "2026/12/18 00:00:00");
    entry.kind = JournalKind::PutBack;
    std::swap(entry.before, entry.after);
    return entry;
}

// The library refused the change the line before named.
JournalEntry notMade(JournalEntry refused)
{
    // Keeps the refused line's write-back and record number, so it names the same change as the
    // line before it.
    refused.kind = JournalKind::NotMade;
    return refused;
}

// The take-back found the record changed since.
JournalEntry leftAlone(int writeBack, int record)
{
    JournalEntry entry = written(writeBack, record, "2026/12/18 00:00:00");
    entry.kind = JournalKind::LeftAlone;
    // Before and after are equal, so the line records that no change was made.
    entry.after = entry.before = {"changed", "", ""};
    return entry;
}

JournalEntry unreadable(int writeBack)
{
    // Only a time and a write-back number are set; the damaged case below takes ranAt from this
    // time.
    JournalEntry entry;
    entry.writtenAt = "2026/12/03 08:00:00";
    entry.kind = JournalKind::Unreadable;
    entry.writeBack = writeBack;
    return entry;
}

JournalEntry takenBack(int writeBack)
{
    JournalEntry entry;
    // Only the write-back number is set; this line marks that write-back as taken back.
    entry.kind = JournalKind::TakenBack;
    entry.writeBack = writeBack;
    return entry;
}

JournalEntry firstVersion(int record)
{
    // Number 0 marks a line of the first version: such lines are never offered for take-back and
    // never raise the next write-back number.
    JournalEntry entry = written(0, record, "2026/11/01 00:00:00");
    entry.writeBack = 0;
    return entry;
}

std::vector<int> recordsOf(const WriteBackToTakeBack& plan)
{
    std::vector<int> records;
    for (const JournalEntry& entry : plan.toPutBack)
        records.push_back(entry.recordNumber);
    return records;
}

TEST(WriteBackToTakeBack, IsTheNewestNotYetTakenBackWithItsRecordsNewestFirst)
{
    // Write-back 2 is the newest, so it is offered. Its records come newest first (9, 3, 7), and
    // ranAt is the time of its first line.
    const std::vector<JournalEntry> journal{
        written(1, 4, "2026/12/01 09:00:00"), written(1, 5, "2026/12/01 09:00:01"),
        written(2, 7, "2026/12/02 10:00:00"), written(2, 3, "2026/12/02 10:00:01"),
        written(2, 9, "2026/12/02 10:00:02"),
    };
    const auto plan = writeBackToTakeBack(journal);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->number, 2);
    EXPECT_EQ(plan->ranAt, "2026/12/02 10:00:00");
    EXPECT_EQ(plan->writtenCount, 3);
    EXPECT_EQ(plan->putBackCount, 0);
    EXPECT_EQ(recordsOf(*plan), (std::vector<int>{9, 3, 7}));
}

// A stopped take-back goes over every record again: one put back already
// holds what it held before, and so does one whose put-back line reached
// the journal but whose change never happened.
TEST(WriteBackToTakeBack, AfterATakeBackTheOneBeforeAndAStoppedOneGoesOverItsRecordsAgain)
{
    struct Case {
        const char* what;
        std::vector<JournalEntry> journal;
        int number;
        std::vector<int> records;
        int putBackBefore;
    };
    // The times here are single letters; only the order of the lines matters, and ranAt is not
    // checked.
    const std::vector<JournalEntry> two{written(1, 4, "a"), written(1, 5, "b"), written(2, 7, "c"),
                                        written(2, 3, "d"), written(2, 9, "e")};
    auto with = [&](std::vector<JournalEntry> more) {
        auto journal = two;
        journal.insert(journal.end(), more.begin(), more.end());
        return journal;
    };
    // A TakenBack line moves the offer to write-back 1, even when only one record was put back.
    // Without it, write-back 2 is offered again with all three records. putBackCount counts the
    // put-back lines, but neither the record left alone nor the put-back the library refused.
    const Case cases[] = {
        {"the newest taken back", with({putBack(2, 9), putBack(2, 3), putBack(2, 7), takenBack(2)}), 1, {5, 4}, 0},
        {"taken back with records left alone", with({putBack(2, 9), takenBack(2)}), 1, {5, 4}, 0},
        {"stopped after one", with({putBack(2, 9)}), 2, {9, 3, 7}, 1},
        {"stopped after one put back and one left alone", with({putBack(2, 9), leftAlone(2, 3)}), 2, {9, 3, 7}, 1},
        {"a put-back the library refused", with({putBack(2, 9), notMade(putBack(2, 9))}), 2, {9, 3, 7}, 0},
        {"a later write-back comes first", with({takenBack(2), written(3, 1, "f")}), 3, {1}, 0},
        {"the first version's lines are no write-back", {firstVersion(1), firstVersion(2), written(1, 4, "a")}, 1, {4}, 0},
        {"a write-back of the version before is never offered and hides none",
         {written(1, 4, "a"), withoutDigest(written(2, 5, "b")), withoutDigest(written(2, 6, "c"))}, 1, {4}, 0},
    };
    for (const Case& c : cases) {
        const auto plan = writeBackToTakeBack(c.journal);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(plan->number, c.number) << c.what;
        EXPECT_EQ(recordsOf(*plan), c.records) << c.what;
        EXPECT_EQ(plan->putBackCount, c.putBackBefore) << c.what;
    }
}

TEST(WriteBackToTakeBack, AChangeTheLibraryRefusedIsNoneAndUnreadableLinesAreCounted)
{
    // The refused change of record 5 drops that record, leaving 6 and 4, and writtenCount counts
    // only those 2.
    const auto refused = writeBackToTakeBack(
        {written(1, 4, "a"), written(1, 5, "b"), notMade(written(1, 5, "b")), written(1, 6, "c")});
    ASSERT_TRUE(refused);
    EXPECT_EQ(recordsOf(*refused), (std::vector<int>{6, 4}));
    EXPECT_EQ(refused->writtenCount, 2);

    // A write-back whose every change was refused is no step to take back.
    const auto before = writeBackToTakeBack({written(1, 4, "a"), written(2, 5, "b"), notMade(written(2, 5, "b"))});
    ASSERT_TRUE(before);
    EXPECT_EQ(before->number, 1);

    // Lines of a write-back that can no longer be read keep it on offer.
    const auto damaged = writeBackToTakeBack({written(1, 4, "a"), takenBack(1), unreadable(2), written(2, 7, "d")});
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->number, 2);
    EXPECT_EQ(damaged->unreadableCount, 1);
    EXPECT_EQ(damaged->ranAt, "2026/12/03 08:00:00");
    EXPECT_EQ(recordsOf(*damaged), (std::vector<int>{7}));
    // A journal holding nothing but an unreadable line still yields a plan.
    EXPECT_TRUE(writeBackToTakeBack({unreadable(3)}));

    // Once a take-back went through the rest of it, it hides the one
    // before no more.
    const auto after = writeBackToTakeBack({written(1, 4, "a"), unreadable(2), written(2, 7, "d"), takenBack(2)});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->number, 1);
    EXPECT_EQ(after->unreadableCount, 0);
}

TEST(WriteBackToTakeBack, NothingWhenEveryWriteBackIsTakenBack)
{
    // Each journal here leaves nothing offered: it is empty, holds first-version lines only, every
    // write-back is taken back, the only change was refused, or the only change has no digest.
    EXPECT_FALSE(writeBackToTakeBack({}));
    EXPECT_FALSE(writeBackToTakeBack({firstVersion(1), firstVersion(2)}));
    EXPECT_FALSE(writeBackToTakeBack({written(1, 4, "a"), putBack(1, 4), takenBack(1)}));
    EXPECT_FALSE(writeBackToTakeBack({written(1, 4, "a"), takenBack(1), written(2, 5, "b"), takenBack(2)}));
    EXPECT_FALSE(writeBackToTakeBack({written(1, 4, "a"), notMade(written(1, 4, "a"))}));
    EXPECT_FALSE(writeBackToTakeBack({withoutDigest(written(1, 4, "a"))}));
    // An earlier version journaled a repeated write-back's records unchanged.
    JournalEntry unchanged = written(2, 4, "b");
    // With before equal to after, the line changed nothing, so write-back 2 is passed over and
    // write-back 1 is offered.
    unchanged.before = unchanged.after;
    const auto repeated = writeBackToTakeBack({written(1, 4, "a"), unchanged});
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->number, 1);
}

TEST(NextWriteBackNumber, FollowsTheHighestNamed)
{
    // 1 for an empty journal or only first-version lines; otherwise the highest number named plus
    // one, whether it was taken back (4 gives 5) or its line is unreadable (6 gives 7).
    EXPECT_EQ(nextWriteBackNumber({}), 1);
    EXPECT_EQ(nextWriteBackNumber({firstVersion(3)}), 1);
    EXPECT_EQ(nextWriteBackNumber({written(4, 1, "a"), written(2, 1, "b"), takenBack(4)}), 5);
    EXPECT_EQ(nextWriteBackNumber({written(4, 1, "a"), unreadable(6)}), 7);
}

TEST(CopiesMade, InTheOrderTheJournalFirstNamesThemAndOnlyNamesOfCopies)
{
    // Names come in the order they first appear, each name once, so the later date of 2030 still
    // comes first. HAMLOG.hdb, a name with a "..\\" path and an empty name are left out, while the
    // "-2" suffix is kept.
    const std::vector<JournalEntry> journal{
        written(1, 1, "a", "HAMLOG-20300101-000000.hdb"), written(1, 2, "a", "HAMLOG-20300101-000000.hdb"),
        written(2, 1, "b", "HAMLOG-20200101-000000.hdb"), written(3, 1, "c", "HAMLOG.hdb"),
        written(4, 1, "d", "..\\HAMLOG-20200101-000000.hdb"), written(5, 1, "e", ""),
        written(6, 1, "f", "HAMLOG-20250101-000000-2.hdb"),
    };
    EXPECT_EQ(copiesMade(journal), (std::vector<std::string>{"HAMLOG-20300101-000000.hdb", "HAMLOG-20200101-000000.hdb",
                                                             "HAMLOG-20250101-000000-2.hdb"}));
}

} // namespace
} // namespace tokoroya::writeback
