#pragma once
// The journal of every record the write-back wrote and "元に戻す" put back,
// in the backup folder beside the log: a user sees in it what was changed,
// when, and what the fields held before; "元に戻す" reads in it what to put
// back.
//
// The file is "Tokoroya-journal.csv": CSV in UTF-8 with a byte-order mark
// and CR LF line ends (as spreadsheet programs and Notepad on Windows read
// it), a heading line first, and then lines are only ever appended. Every
// line names the write-back it belongs to (its number), what was done, and
// the copy of the log made before that run. Its last column holds what
// "元に戻す" matches on and puts back (Call, Date, Time and the changed
// fields before and after) as the exact Shift-JIS bytes in hexadecimal
// behind "HEX:", and after them, behind "#", a digest of the contact's
// other eleven fields: the readable UTF-8 columns cannot carry every byte
// sequence a log may hold, and a spreadsheet that saves the file again (in
// UTF-8 or in its Japanese code page, dates in its own form) changes them
// but never that text. Lines saved in the Japanese code page are read as
// well.
//
// A record's line is on the disk before the log library is asked to change
// the record. When the library then refuses, a "書込失敗" line follows; a
// line without it whose change never happened (the power went in between)
// is told by the record itself, which still holds what it held before. A
// last line found without its line end was cut short while it was written,
// before its change was made: opening the journal cuts it away, so that it
// never becomes a line of its own. Once an append fails, nothing more is
// appended through the same object: a line could be left half written, and
// another would be glued onto it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loglib/LogRecord.h"
#include "platform/Files.h"
#include "writeback/Messages.h"  // its status lines

namespace tokoroya::writeback {

inline constexpr std::string_view kJournalFileName = "Tokoroya-journal.csv";

enum class JournalKind {
    Written,     // "ログ更新": the write-back changes the record
    PutBack,     // "元に戻す": the record gets back what it held before
    TakenBack,   // "元に戻す完了": the write-back is taken back; no record
    NotMade,     // "書込失敗": the library refused the change of the line before
    LeftAlone,   // "戻さず": the take-back found the record changed since and left it as it was
    Unreadable,  // never written: a line of a write-back that can no longer be read as written
};

// The three fields the write-back changes. Shift-JIS, as the log holds them.
struct ChangedFields {
    std::string qth;
    std::string code;
    std::string qsl;
    bool operator==(const ChangedFields&) const = default;
};

// One line. Texts are Shift-JIS, as the log holds them.
struct JournalEntry {
    std::string writtenAt;  // "yyyy/mm/dd hh:mm:ss"
    JournalKind kind = JournalKind::Written;
    int recordNumber = 0;
    std::string call;
    std::string date;
    std::string time;
    ChangedFields before;
    ChangedFields after;
    // The write-back's number: its own for Written, the one taken back for
    // PutBack and TakenBack. 0 for lines of the program's first version,
    // which named none; those cannot be taken back.
    int writeBack = 0;
    // The copy of the log made before the run that wrote this line (a file
    // name in the backup folder); empty for none.
    std::string copy;
    // untouchedDigest of the record: as the write-back found and left it
    // (Written, NotMade, PutBack), as the take-back found it (LeftAlone).
    // Empty in lines of earlier versions, which the take-back never puts
    // back: without it, a record cannot be told from another contact of
    // the same call, date and time that took its number.
    std::string untouched;
    bool operator==(const JournalEntry&) const = default;
};

// The eleven texts of a contact that the write-back never changes (Call,
// Date, Time, His, My, Freq, Mode, G.L, Name, Remarks1, Remarks2) as one
// digest: 16 hexadecimal digits of their 64-bit FNV-1a hash, each text
// followed by a zero byte. With the three texts it changes, that is all
// fourteen.
std::string untouchedDigest(const loglib::LogFields& fields);

// The heading line and the line of one entry, in UTF-8 with CR LF.
std::string journalHeading();
std::string journalLine(const JournalEntry& entry);

// The entries of a journal file's bytes. The heading, lines that are not
// whole and lines this program did not write are left out; a line that
// names a write-back but cannot be read as written any more is an
// Unreadable entry of that write-back.
std::vector<JournalEntry> readJournal(std::string_view bytes);

// programFolder + the backup folder + the journal's name.
std::string journalPath(std::string_view programFolder);
// The entries of the journal of the log in `programFolder`, read without
// holding the file; none when there is no journal.
std::vector<JournalEntry> readJournalOf(std::string_view programFolder);

class WriteJournal {
public:
    // Opens the journal of the log in `programFolder` (Shift-JIS, with its
    // trailing separator) for appending and holds it until the object goes,
    // making the folder and the file (with its byte-order mark and heading)
    // when missing. A last line left cut short is cut away first, by
    // replacing the file whole with what comes before it, so that a crash
    // at any moment leaves either file whole. nullopt when it cannot be
    // opened: another program holds it, or it cannot be made.
    static std::optional<WriteJournal> open(std::string_view programFolder);

    // Every entry the journal holds, those appended through this object
    // included.
    const std::vector<JournalEntry>& entries() const { return entries_; }

    // Adds the entry's line. The line is on the disk when this returns
    // true; false when it could not be written whole, and from then on
    // every later append is refused without writing.
    bool append(const JournalEntry& entry);

private:
    WriteJournal(platform::files::AppendFile file, std::vector<JournalEntry> entries)
        : file_(std::move(file)), entries_(std::move(entries))
    {
    }

    platform::files::AppendFile file_;
    std::vector<JournalEntry> entries_;
    bool failed_ = false;
};

} // namespace tokoroya::writeback
