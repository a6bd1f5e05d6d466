/*
 * Builds the one GET address for a callsign: prepareCallsign upper-cases it and cuts it at the
 * first "/", encodeQueryValue percent-encodes it, and licenceRequestUrl puts it between the fixed
 * query head and tail.
 */
#include "lookup/LicenceRequest.h"

#include "text/SjisText.h"

namespace tokoroya::lookup {
namespace {

// Ends with "MA=" because the encoded callsign is appended straight after it as that key's value.
constexpr std::string_view searchPath =
    "/musen/SearchServlet?SC=1&pageID=3&SelectID=1&CONFIRM=0&SelectOW=01"
    "&IT=&HC=&HV=&FF=&TF=&HZ=3&NA=&MA=";
constexpr std::string_view searchTail = "&FC=&DFY=&DFM=&DFD=&DTY=&DTM=&DTD=";

bool isAsciiLetterOrDigit(unsigned char byte) noexcept
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
}

} // namespace

std::string prepareCallsign(std::string_view callsign)
{
    std::string upper = text::toUpper(callsign);
    const std::size_t slash = text::findChars(upper, "/");
    if (slash != text::npos)
        upper.resize(slash);
    return upper;
}

std::string encodeQueryValue(std::string_view value)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // Three bytes per input byte is the longest the result can get.
    encoded.reserve(value.size() * 3);
    // Both bytes of a double-byte character are encoded, also a second
    // byte that looks like a letter.
    bool secondByte = false;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (!secondByte && isAsciiLetterOrDigit(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            // High nibble first, so 0x2F becomes "%2F".
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0F];
        }
        // A lead byte forces the next byte to be encoded, so 0x82 then 'A' gives "%82%41"; after a
        // trail byte the flag clears again.
        secondByte = !secondByte && text::isLeadByte(byte);
    }
    return encoded;
}

std::string licenceRequestUrl(std::string_view baseUrl, std::string_view callsign)
{
    std::string url(baseUrl);
    url += searchPath;
    url += encodeQueryValue(callsign);
    url += searchTail;
    return url;
}

} // namespace tokoroya::lookup
