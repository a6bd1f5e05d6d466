#pragma once
// What one licence search page says about one callsign.
#include <string>
#include <string_view>

namespace tokoroya::lookup {

enum class Verdict { Maintenance, AddressFound, ServiceBusy, NoRecord };

struct LicencePage {
    Verdict verdict;
    std::string address; // Shift-JIS; set for AddressFound only, and may be empty
};

// Reads a page (Shift-JIS, as a fetch worker delivers it) for a prepared
// callsign (Shift-JIS, upper case, cut at "/"). Any bytes at all are a page:
// a damaged or foreign one is simply NoRecord.
LicencePage readLicencePage(std::string_view page, std::string_view callsign);

} // namespace tokoroya::lookup
