#pragma once
// The request to the licence search service: one GET per callsign.
#include <string>
#include <string_view>

namespace tokoroya::lookup {

// The user agent that every fetch of the licence service carries.
inline constexpr std::string_view licenceUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
    "(KHTML, like Gecko) Chrome/141.0.0.0 Safari/537.36";

// The callsign of a list row as the service is asked for it: upper case, and
// only the part before the first "/" (so "ja1abc/3" is "JA1ABC" and "/1" is
// empty). Shift-JIS in and out.
std::string prepareCallsign(std::string_view callsign);

// Percent-encodes a Shift-JIS text as a query value: ASCII letters and
// digits stay, every other byte (both bytes of a double-byte character
// among them) becomes %XX, so the value can never end itself or start a new
// key.
std::string encodeQueryValue(std::string_view value);

// The full request address for a prepared callsign under `baseUrl` (scheme,
// host and optional port without a trailing "/").
std::string licenceRequestUrl(std::string_view baseUrl, std::string_view callsign);

} // namespace tokoroya::lookup
