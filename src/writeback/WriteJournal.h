#pragma once
// The journal of the write-back: one line for every record written, in the
// backup folder beside the log, so that a user can see afterwards what was
// changed, when, and what the fields held before.
//
// The file is "Tokoroya-journal.csv": CSV in UTF-8 with a byte-order mark
// and CR LF line ends (as spreadsheet programs and Notepad on Windows read
// it), a heading line first, and then lines are only ever appended.
#include <filesystem>
#include <string>
#include <string_view>

#include "writeback/LocalTime.h"

namespace tokoroya::writeback {

inline constexpr std::string_view kJournalFileName = "Tokoroya-journal.csv";

// The status line when a line could not be added to the journal: the
// write-back stops before the next record, so that no write goes
// unrecorded. Filled with the number of records written in this run.
inline constexpr std::wstring_view kJournalFailedStatusFormat =
    L" 更新記録（Tokoroya-journal.csv）に書き込めないため、ログ更新を中止しました。  更新済み件数 %d";
std::wstring journalFailedStatus(int written);

// One record written. Texts are Shift-JIS, as the log holds them.
struct JournalEntry {
    LocalTime writtenAt;
    int recordNumber = 0;
    std::string call;
    std::string date;
    std::string time;
    std::string qthBefore;
    std::string codeBefore;
    std::string qslBefore;
    std::string qthAfter;
    std::string codeAfter;
    std::string qslAfter;
};

// The heading line and the line of one entry, in UTF-8 with CR LF.
std::string journalHeading();
std::string journalLine(const JournalEntry& entry);
// A CSV field: quoted when it holds a comma, a quote, a line end or
// leading or trailing spaces; quotes inside are doubled.
std::string csvField(std::string_view utf8);

class WriteJournal {
public:
    // The journal of the log in `programFolder` (Shift-JIS, with its
    // trailing separator). Nothing is opened until the first append.
    explicit WriteJournal(std::string_view programFolder);

    // Adds the entry's line, making the folder and the file (with its
    // byte-order mark and heading) when missing. The line is on the disk
    // when this returns true; false when it could not be written whole.
    bool append(const JournalEntry& entry);

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace tokoroya::writeback
