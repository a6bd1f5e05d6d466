#pragma once
// "ログ更新" after its confirmation: every checked row's address and code go
// into its contact in the log, as long as the log still holds exactly the
// contact the row shows.
#include <string>
#include <string_view>

#include "host/OperationHost.h"
#include "loglib/LogLibrary.h"
#include "rows/ContactRows.h"
#include "rows/Counters.h"

namespace tokoroya::writeback {

enum class WriteBackEnd {
    Finished,       // every checked row was tried; the final status line is shown
    NotOpened,      // the library is unusable or the folder too long for it; the status line says so
    LogHeld,        // the log is missing or HAMLOG holds it: nothing was written; the status line says
                    // so, and another press may succeed
    NotBackedUp,    // no backup of the log could be made: nothing was written; the status line says so
    NotJournaled,   // the journal could not be opened (nothing was written) or a change could not be
                    // journaled (the run stopped before making it); the status line says so
    Closing,        // the window is closing
};

// "QSL置換", Edit1 and Edit2 as they stood when the write-back's question
// named them.
struct QslReplacement {
    bool enabled = false;  // "QSL置換" is checked
    std::string from;      // Shift-JIS; the letter looked for
    std::string to;        // Shift-JIS; what takes its place
};

struct WriteBackRequest {
    std::string folder;   // programFolder: Shift-JIS, with its trailing separator
    QslReplacement qsl;   // the QSL letters as the question named them
};

// Before anything is written the journal beside the log is opened and the
// log is copied into the backup folder there; every record changed gets its
// line in the journal, on the disk before the change is made. A record that
// would stay as it is is not written. A run that changes nothing leaves no
// copy behind and rotates none away. Each checked row it reaches gets its
// result (書き込み済み, 同じ内容, or why it was not written); the results
// of an earlier run go first.
WriteBackEnd writeCheckedRows(const loglib::LogLibrary& library, const WriteBackRequest& request,
                              rows::ContactRows& rows, const rows::Counters& counters, host::OperationHost& host);

} // namespace tokoroya::writeback
