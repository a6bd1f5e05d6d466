#pragma once
// The listing: the contacts of one day or of a period, in the log's
// date-and-time order, one row per contact that the filters let through.
#include <chrono>
#include <string>

#include "listing/ContactDecision.h"
#include "listing/Period.h"
#include "host/OperationHost.h"
#include "loglib/LogLibrary.h"
#include "rows/ContactRows.h"
#include "rows/Counters.h"

namespace tokoroya::listing {

// What the listing reads from the window at its start.
struct ListingRequest {
    std::string folder;  // programFolder: Shift-JIS, with its trailing separator
    std::chrono::year_month_day firstDate;   // DateTimePicker1
    std::chrono::year_month_day secondDate;  // DateTimePicker2; the two are ordered by the listing
    ListingFilters filters;
};

inline constexpr int kMaxListedRows = 1000;

enum class ListingEnd {
    NotStarted,  // the library is unusable or the log could not be opened: nothing changed
    Listed,      // the log was opened; the rows (new or, when its index failed, old) stay
};

// Lists the contacts of the request's period into `rows`, setting the three
// counters and the status line as it goes. The caller disables Button2
// before and, on Listed, sets Button1 by listedCount after.
ListingEnd listContacts(const loglib::LogLibrary& library, const ListingRequest& request, rows::ContactRows& rows,
                        rows::Counters& counters, host::OperationHost& host);

} // namespace tokoroya::listing
