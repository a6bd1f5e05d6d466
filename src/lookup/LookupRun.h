#pragma once
// The lookup run: every row's callsign is looked up at the licence search
// service, one fetch at a time, row r by worker (r mod 5) + 1, and the
// answer (an address or a marker) goes into the row.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "host/OperationHost.h"
#include "lookup/KeptAnswers.h"
#include "platform/WakeSignal.h"
#include "rows/ContactRows.h"
#include "rows/Counters.h"

namespace tokoroya::lookup {

class TMyThread;

inline constexpr int kWorkerCount = 5;

// The five fetch workers, TMyThread1 to TMyThread5, and the signal each of
// them notifies whenever its Busy changes.
struct FetchWorkers {
    std::array<TMyThread*, kWorkerCount> threads;
    platform::WakeSignal& busyChanged;
};

enum class LookupEnd {
    AllRows,          // every row was looked up
    Aborted,          // ESC: the rows not read lost their marks
    ConnectionError,  // a fetch got no answer; the status line says so
    Maintenance,      // the service is under maintenance; the status line says so
    Closing,          // the window is closing
};

struct LookupResult {
    LookupEnd end = LookupEnd::AllRows;
    std::int32_t noLicenceCount = 0;  // rows that got "【免許情報なし】"
    std::int32_t busyCount = 0;       // rows that got "≪混み合っている≫"
    int rowsGoneThrough = 0;          // Aborted: rows 1 to this one were gone through, the rest not
};

// What a run is given besides the rows.
struct LookupSettings {
    std::string baseUrl;        // the service's scheme, host and optional port
    std::string programFolder;  // Shift-JIS, with its trailing separator: where the answers are kept
    std::chrono::year_month_day today; // the local date: the age of the kept answers
    bool askAfresh = false;     // every callsign is asked, whatever is kept
};

// Runs the row loop over all rows, from resuming the workers to pausing
// them again. A row whose callsign has a fresh kept answer takes it without
// a request; every address and "no record" received is kept, and the kept
// answers are written back when the loop ends, however it ends.
LookupResult lookUpRows(const LookupSettings& settings, rows::ContactRows& rows, rows::Counters& counters,
                        const FetchWorkers& workers, host::OperationHost& host);

} // namespace tokoroya::lookup
