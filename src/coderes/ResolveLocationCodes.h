#pragma once
// The second half of the lookup run: every row's address (or, for a contact
// that has a Code but no QTH, its Code) is looked up in the master file, and
// the master's code and place name go into the row.
#include <cstdint>
#include <optional>
#include <string>

#include "host/OperationHost.h"
#include "loglib/LogLibrary.h"
#include "rows/ContactRows.h"
#include "rows/Counters.h"

namespace tokoroya::coderes {

struct ResolutionRequest {
    std::string folder;          // programFolder: Shift-JIS, with its trailing separator
    bool markCodeOnlyRows;       // CheckBox7 "Code有りﾁｪｯｸ"
    std::int32_t noLicenceCount;  // of the lookup run, for the final status line
    std::int32_t busyCount;
    // ESC stopped the lookup after this many rows (1-based: rows 1 to N
    // were gone through); nothing when it went through every row.
    std::optional<int> lookupStoppedAfter;
};

enum class ResolutionEnd {
    Finished,  // every row was resolved; the final status line is shown
    Failed,    // the master's index or the database could not be opened; the status line says so
    Closing,   // the window is closing
};

struct ResolutionResult {
    ResolutionEnd end = ResolutionEnd::Failed;
    bool codeFound = false;  // some row got a code from the master (or was marked as code-only)
};

// The run's last line: the three figures (the first the checked rows the
// resolution went through), how the lookup ended, and its two counts.
std::wstring finishedStatus(const rows::Counters& counters, int checkedRows, const ResolutionRequest& request);

ResolutionResult resolveLocationCodes(const loglib::LogLibrary& library, const ResolutionRequest& request,
                                      rows::ContactRows& rows, rows::Counters& counters, host::OperationHost& host);

} // namespace tokoroya::coderes
