#include "lookup/LicencePage.h"

#include "text/Codec.h"
#include "text/SjisText.h"

namespace tokoroya::lookup {
namespace {

// The texts the service puts into its pages, in Shift-JIS.
struct PageMarkers {
    std::string maintenance = text::utf8ToSjis("メンテナンス");
    std::string noResult = text::utf8ToSjis("検索結果が0件です");
    std::string callsignOpen = text::utf8ToSjis("（");
    std::string callsignClose = text::utf8ToSjis("）");
    std::string addressCell = R"(<td bgcolor="#e5f5eb">)";
    std::string addressEnd = "<br>";
    std::string busy = text::utf8ToSjis(
        "ただいま混み合っておりますので、しばらくしてからアクセスしてください");
};

const PageMarkers& markers()
{
    static const PageMarkers converted;
    return converted;
}

// First character-wise occurrence of `marker`. Most markers are absent from
// most pages; the byte-wise search says so much faster than a walk over
// every character, and where no byte sequence matches no character can.
std::size_t findMarker(std::string_view page, std::string_view marker)
{
    if (text::findBytes(page, marker) == text::npos)
        return text::npos;
    return text::findChars(page, marker);
}

bool containsMarker(std::string_view page, std::string_view marker)
{
    return findMarker(page, marker) != text::npos;
}

// Moves the page's start past the first occurrence of `marker`; false when
// it does not occur.
bool skipPast(std::string_view& page, std::string_view marker)
{
    const std::size_t at = findMarker(page, marker);
    if (at == text::npos)
        return false;
    page.remove_prefix(at + marker.size());
    return true;
}

// Narrows the page to what follows the station's record and its address
// cell, and reads the address there. The page stays as far as it got when a
// marker is missing, since the busy notice is looked for in that rest.
bool readAddress(std::string_view& page, std::string_view callsign, std::string& address)
{
    const PageMarkers& m = markers();
    const std::string key = m.callsignOpen + std::string(callsign) + m.callsignClose;
    if (!skipPast(page, key) || !skipPast(page, m.addressCell))
        return false;
    page = text::trim(page);
    const std::size_t end = findMarker(page, m.addressEnd);
    if (end == text::npos)
        return false;
    address = std::string(text::trim(page.substr(0, end)));
    return true;
}

} // namespace

LicencePage readLicencePage(std::string_view page, std::string_view callsign)
{
    const PageMarkers& m = markers();
    if (containsMarker(page, m.maintenance))
        return {Verdict::Maintenance, {}};

    std::string address;
    bool found = false;
    if (!containsMarker(page, m.noResult))
        found = readAddress(page, callsign, address);

    if (containsMarker(page, m.busy))
        return {Verdict::ServiceBusy, {}};
    if (found)
        return {Verdict::AddressFound, std::move(address)};
    return {Verdict::NoRecord, {}};
}

} // namespace tokoroya::lookup
