#pragma once
// "元に戻す": the newest write-back not yet taken back is undone record by
// record, newest first, through the log library. A record gets back what it
// held before only while all fourteen of its fields are as the write-back
// left them (the three it wrote as the journal line names them, the other
// eleven by the line's digest); a record changed since is left alone and
// counted, and one that holds what it held before (put back already, or
// the change never happened) needs nothing. Each record's line is on the
// disk before the record is put back.
// Before the first record the journal is opened and the log copied, as for
// the write-back; every record put back or left alone gets its line in the
// journal, and a take-back that went through every record marks the
// write-back as taken back, even when lines of it can no longer be read:
// no later take-back could do more for them. Any line the journal does not
// take stops the run before the next record. A take-back is never itself
// taken back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/OperationHost.h"
#include "loglib/LogLibrary.h"
#include "loglib/LogRecord.h"
#include "rows/Counters.h"
#include "writeback/JournalHistory.h"
#include "writeback/Messages.h"  // its status lines

namespace tokoroya::writeback {

// What the confirmation box names.
struct TakeBackOffer {
    int writeBack = 0;
    std::wstring ranAt;    // when the write-back wrote its first record
    int writtenCount = 0;  // records it wrote
    int putBackCount = 0;  // of those, already put back by a take-back that was stopped
};

// The write-back "元に戻す" would take back now in the log in `folder`, or
// nullopt when the journal holds none.
std::optional<TakeBackOffer> takeBackOffer(const std::string& folder);

// The confirmation box's question.
std::wstring takeBackQuestion(const TakeBackOffer& offer);

enum class TakeBackEnd {
    Finished,  // every record of the write-back was tried; it is marked taken back
    Stopped,   // ESC: stopped between records
    Failed,    // the journal, the copy, the log or the library failed; nothing more was changed
    Closing,   // the window is closing
};

// What the take-back found and did with one contact of the write-back.
enum class TakeBackOutcome {
    PutBack,       // "元に戻した": it got back what it held before the write-back
    ChangedSince,  // "変更されていたため戻さず": it no longer held what the write-back left
                   // there (or could not be read), so it was left alone
    AsBefore,      // "元のまま": it held what it held before already (put back by an
                   // earlier take-back, or the write-back's change never happened)
};

struct TakenBackContact {
    std::int32_t recordNumber = 0;
    // The fourteen texts as the log holds them after the take-back. When
    // the record can no longer be read, only Call, Date and Time are set,
    // as the journal names the contact, and `readable` is false.
    loglib::LogFields log;
    bool readable = true;
    TakeBackOutcome outcome = TakeBackOutcome::ChangedSince;
};

struct TakeBackResult {
    TakeBackEnd end = TakeBackEnd::Failed;
    int putBack = 0;     // records put back in this run
    int leftAlone = 0;   // records changed since the write-back (or no longer readable), left alone
    int unreadable = 0;  // lines of the write-back that can no longer be read, so not put back
    std::wstring failure;  // the status line of a failure
    // Every contact of the write-back the run went through, in that order
    // (the write-back's last change first). A contact whose put-back the
    // library refused, which stops the run, is not among them.
    std::vector<TakenBackContact> contacts;
};

// Takes back write-back number `writeBack` (as offered) in the log in
// `folder`. Progress goes to the status line; the final line is
// takeBackStatus's, shown by the caller once the list is listed again.
TakeBackResult takeBack(const loglib::LogLibrary& library, const std::string& folder, int writeBack,
                        const rows::Counters& counters, host::OperationHost& host);

// The status line after a take-back, with the counters as they stand then.
std::wstring takeBackStatus(const TakeBackResult& result, const rows::Counters& counters);

} // namespace tokoroya::writeback
