#pragma once
// What the journal says about the past: which write-back "元に戻す" takes
// back next and what is left of it to put back, the number the next
// write-back gets, and which copies of the log this program made.
#include <optional>
#include <string>
#include <vector>

#include "writeback/WriteJournal.h"

namespace tokoroya::writeback {

// The newest write-back not yet taken back.
struct WriteBackToTakeBack {
    int number = 0;
    std::string ranAt;     // when it wrote its first record, "yyyy/mm/dd hh:mm:ss" (Shift-JIS)
    int writtenCount = 0;  // records it changed (a change the library refused does not count)
    int putBackCount = 0;  // of those, put back already by a take-back that was stopped
    int unreadableCount = 0;  // its lines that can no longer be read as written
    // Every record it changed, newest first. Those put back already are
    // told by the record itself, which holds what it held before; a line
    // of a change that never happened is told the same way.
    std::vector<JournalEntry> toPutBack;
};

// nullopt when every write-back the journal names is taken back or changed
// nothing. Lines of earlier versions are never taken back: those of the
// first named no write-back, and those of the next carry no digest of the
// fields the write-back left untouched. A write-back with lines that can
// no longer be read stays on offer until a take-back has gone through the
// rest of it.
std::optional<WriteBackToTakeBack> writeBackToTakeBack(const std::vector<JournalEntry>& entries);

// One more than the highest write-back number the journal names.
int nextWriteBackNumber(const std::vector<JournalEntry>& entries);

// The copies the journal names, in the order they were made (oldest
// first). Only names the backup makes count: a journal edited by hand can
// never point the rotation at another file.
std::vector<std::string> copiesMade(const std::vector<JournalEntry>& entries);

} // namespace tokoroya::writeback
