#pragma once
// "ログ更新" after its confirmation: every checked row's address and code go
// into its contact in the log, as long as the log still holds exactly the
// contact the row shows.
#include <string>

#include "loglib/LogLibrary.h"
#include "rows/ContactRows.h"
#include "rows/Counters.h"
#include "writeback/LogChangeHost.h"
#include "writeback/WriteBackRules.h"

namespace tokoroya::writeback {

class WriteBackHost : public LogChangeHost {
public:
    // "QSL置換", Edit1 and Edit2 as they stand now; read afresh for every row.
    virtual QslReplacement qslReplacement() const = 0;
};

enum class WriteBackEnd {
    Finished,       // every checked row was tried; the final status line is shown
    NotOpened,      // the log could not be opened; the status line says so
    NotBackedUp,    // no backup of the log could be made: nothing was written; the status line says so
    NotJournaled,   // the journal could not be opened (nothing was written) or a write could not be
                    // journaled (the run stopped after it); the status line says so
    Closing,        // the window is closing
};

// `folder`: programFolder (Shift-JIS, with its trailing separator). Before
// anything is written the journal beside the log is opened and the log is
// copied into the backup folder there; every record written gets its line
// in the journal. A run that writes nothing leaves no copy behind.
WriteBackEnd writeCheckedRows(const loglib::LogLibrary& library, const std::string& folder,
                              rows::ContactRows& rows, const rows::Counters& counters, WriteBackHost& host);

} // namespace tokoroya::writeback
