#include "writeback/JournalHistory.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "writeback/LogBackup.h"

namespace tokoroya::writeback {

std::optional<WriteBackToTakeBack> writeBackToTakeBack(const std::vector<JournalEntry>& entries)
{
    std::set<int> takenBack;
    std::set<std::pair<int, int>> putBack;  // (write-back, record)
    // What the last line about a record said, so that a "書込失敗" line
    // takes back the line it follows.
    std::map<std::pair<int, int>, JournalKind> lastKind;
    std::map<int, WriteBackToTakeBack> writeBacks;
    for (const JournalEntry& entry : entries) {
        if (entry.writeBack == 0)
            continue;
        const std::pair<int, int> record{entry.writeBack, entry.recordNumber};
        WriteBackToTakeBack& run = writeBacks[entry.writeBack];
        run.number = entry.writeBack;
        switch (entry.kind) {
        case JournalKind::Written:
            // An earlier version journaled records it wrote unchanged:
            // they are no change to take back. Nor is a line without the
            // digest of the untouched fields (earlier versions): the record
            // of its number might hold another contact of the same call,
            // date and time by now.
            if (entry.before == entry.after || entry.untouched.empty())
                break;
            if (run.ranAt.empty())
                run.ranAt = entry.writtenAt;
            run.toPutBack.push_back(entry);
            lastKind[record] = entry.kind;
            break;
        case JournalKind::PutBack:
            putBack.insert(record);
            lastKind[record] = entry.kind;
            break;
        case JournalKind::NotMade:
            if (lastKind[record] == JournalKind::Written) {
                const auto last = std::find_if(run.toPutBack.rbegin(), run.toPutBack.rend(),
                                               [&](const JournalEntry& e) { return e.recordNumber == entry.recordNumber; });
                if (last != run.toPutBack.rend())
                    run.toPutBack.erase(std::next(last).base());
            } else if (lastKind[record] == JournalKind::PutBack) {
                putBack.erase(record);
            }
            lastKind[record] = entry.kind;
            break;
        case JournalKind::TakenBack:
            takenBack.insert(entry.writeBack);
            break;
        case JournalKind::LeftAlone:
            break;
        case JournalKind::Unreadable:
            if (run.ranAt.empty())
                run.ranAt = entry.writtenAt;
            ++run.unreadableCount;
            break;
        }
    }
    for (auto newest = writeBacks.rbegin(); newest != writeBacks.rend(); ++newest) {
        WriteBackToTakeBack& run = newest->second;
        if (takenBack.contains(run.number) || (run.toPutBack.empty() && run.unreadableCount == 0))
            continue;
        std::reverse(run.toPutBack.begin(), run.toPutBack.end());
        run.writtenCount = static_cast<int>(run.toPutBack.size());
        run.putBackCount = static_cast<int>(std::count_if(run.toPutBack.begin(), run.toPutBack.end(), [&](const JournalEntry& e) {
            return putBack.contains({run.number, e.recordNumber});
        }));
        return std::move(run);
    }
    return std::nullopt;
}

int nextWriteBackNumber(const std::vector<JournalEntry>& entries)
{
    int highest = 0;
    for (const JournalEntry& entry : entries)
        highest = std::max(highest, entry.writeBack);
    return highest + 1;
}

std::vector<std::string> copiesMade(const std::vector<JournalEntry>& entries)
{
    std::vector<std::string> copies;
    std::set<std::string> seen;
    for (const JournalEntry& entry : entries) {
        if (isBackupFileName(entry.copy) && seen.insert(entry.copy).second)
            copies.push_back(entry.copy);
    }
    return copies;
}

} // namespace tokoroya::writeback
