#include "lookup/LicencePage.h"

#include <algorithm>
#include <optional>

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

// --- the address's own text ---------------------------------------------

struct NamedReference {
    std::string_view name; // between "&" and ";"
    std::string_view text;
};
constexpr NamedReference kNamedReferences[] = {
    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"nbsp", " "},
};

bool isDigitIn(char c, int base)
{
    if (c >= '0' && c <= '9')
        return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// The value of a numeric reference's digits; one past the largest code
// point when there are too many to be one.
char32_t numericValue(std::string_view digits, int base)
{
    constexpr char32_t tooLarge = 0x110000;
    char32_t value = 0;
    for (const char c : digits) {
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
        if (value >= tooLarge)
            return tooLarge;
    }
    return value;
}

// A character reference at the start of `text` ("&...;"): how many bytes it
// takes and the Shift-JIS text it stands for. Nothing when it is none that
// the service uses; the "&" then stays as it is.
struct DecodedReference {
    std::size_t length;
    std::string text;
    bool lossy;
};
std::optional<DecodedReference> decodeReference(std::string_view text)
{
    constexpr std::size_t longestReference = 12; // "&#x10FFFF;" and a little
    const std::size_t end = text.substr(0, longestReference).find(';');
    if (end == std::string_view::npos || end < 2)
        return std::nullopt;
    const std::string_view body = text.substr(1, end - 1);
    for (const NamedReference& named : kNamedReferences) {
        if (body == named.name)
            return DecodedReference{end + 1, std::string(named.text), false};
    }
    if (body.front() != '#')
        return std::nullopt;
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    const int base = hex ? 16 : 10;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [base](char c) { return isDigitIn(c, base); }))
        return std::nullopt;
    bool lossy = false;
    std::string converted = text::wideToSjis(text::codePointToWide(numericValue(digits, base)), lossy);
    return DecodedReference{end + 1, std::move(converted), lossy};
}

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

} // namespace

CleanAddress cleanAddress(std::string_view raw)
{
    std::string decoded;
    bool lossy = false;
    for (std::size_t at = 0; at < raw.size();) {
        const auto byte = static_cast<unsigned char>(raw[at]);
        if (byte == '&') {
            if (const std::optional<DecodedReference> reference = decodeReference(raw.substr(at))) {
                decoded += reference->text;
                lossy = lossy || reference->lossy;
                at += reference->length;
                continue;
            }
        }
        const std::size_t length = text::isLeadByte(byte) && at + 1 < raw.size() ? 2 : 1;
        decoded.append(raw.substr(at, length));
        at += length;
    }

    // Control bytes are single-byte characters: no trail byte is below 0x40
    // or 0x7F.
    std::string spaced;
    bool inControlRun = false;
    for (const char c : decoded) {
        const bool control = isControl(static_cast<unsigned char>(c));
        if (!control)
            spaced += c;
        else if (!inControlRun)
            spaced += ' ';
        inControlRun = control;
    }

    CleanAddress clean;
    clean.text = std::string(text::trim(spaced));
    clean.unclear = lossy || text::containsChars(clean.text, "<");
    return clean;
}

LicencePage readLicencePage(std::string_view page, std::string_view callsign)
{
    const PageMarkers& m = markers();
    if (containsMarker(page, m.maintenance))
        return {Verdict::Maintenance, {}, false};

    std::string address;
    bool found = false;
    if (!containsMarker(page, m.noResult))
        found = readAddress(page, callsign, address);

    if (containsMarker(page, m.busy))
        return {Verdict::ServiceBusy, {}, false};
    if (found) {
        CleanAddress clean = cleanAddress(address);
        return {Verdict::AddressFound, std::move(clean.text), clean.unclear};
    }
    return {Verdict::NoRecord, {}, false};
}

} // namespace tokoroya::lookup
