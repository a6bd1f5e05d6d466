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
    std::map<int, WriteBackToTakeBack> writeBacks;
    for (const JournalEntry& entry : entries) {
        if (entry.writeBack == 0)
            continue;
        switch (entry.kind) {
        case JournalKind::Written: {
            WriteBackToTakeBack& run = writeBacks[entry.writeBack];
            if (run.writtenCount++ == 0) {
                run.number = entry.writeBack;
                run.ranAt = entry.writtenAt;
            }
            run.toPutBack.push_back(entry);
            break;
        }
        case JournalKind::PutBack:
            putBack.emplace(entry.writeBack, entry.recordNumber);
            break;
        case JournalKind::TakenBack:
            takenBack.insert(entry.writeBack);
            break;
        }
    }
    for (auto newest = writeBacks.rbegin(); newest != writeBacks.rend(); ++newest) {
        WriteBackToTakeBack& run = newest->second;
        if (takenBack.contains(run.number))
            continue;
        std::reverse(run.toPutBack.begin(), run.toPutBack.end());
        std::erase_if(run.toPutBack, [&](const JournalEntry& entry) {
            return putBack.contains({run.number, entry.recordNumber});
        });
        run.putBackCount = run.writtenCount - static_cast<int>(run.toPutBack.size());
        return std::move(run);
    }
    return std::nullopt;
}

int nextWriteBackNumber(const std::vector<JournalEntry>& entries)
{
    int highest = 0;
    for (const JournalEntry& entry : entries) {
        if (entry.kind == JournalKind::Written)
            highest = std::max(highest, entry.writeBack);
    }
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
