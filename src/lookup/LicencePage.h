#pragma once
// What one licence search page says about one callsign.
#include <string>
#include <string_view>

namespace tokoroya::lookup {

enum class Verdict { Maintenance, AddressFound, ServiceBusy, NoRecord };

struct LicencePage {
    Verdict verdict;
    std::string address; // Shift-JIS; set for AddressFound only, and may be empty
    // The address may not be what the service meant: it still holds "<", or
    // a character that Shift-JIS cannot hold (shown as "?").
    bool unclear = false;
};

// The address text of the page made fit for a log field: character
// references decoded (&amp; &lt; &gt; &quot; &#39; &nbsp; as a space, and
// decimal and hexadecimal numeric ones), converted to Shift-JIS like the
// rest of the page; each run of control characters (0x00-0x1F, 0x7F) one
// space; then trimmed.
struct CleanAddress {
    std::string text;
    bool unclear = false;
};
CleanAddress cleanAddress(std::string_view raw);

// Reads a page (Shift-JIS, as a fetch worker delivers it) for a prepared
// callsign (Shift-JIS, upper case, cut at "/"). Any bytes at all are a page:
// a damaged or foreign one is simply NoRecord.
LicencePage readLicencePage(std::string_view page, std::string_view callsign);

} // namespace tokoroya::lookup
