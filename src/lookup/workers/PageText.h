#pragma once
// Turns an answer's body into page text the way the page reader expects it.
#include <string>
#include <string_view>

namespace tokoroya::lookup {

// Decodes `body` as UTF-8 (skipping a leading byte-order mark), splits it
// into lines at CR LF, CR or LF, ends every line including the last with
// CR LF and converts the result to Shift-JIS. An empty body is empty text.
// A character that Shift-JIS lacks becomes a decimal character reference
// ("&#128512;") instead of '?', so that the page reader can tell it from a
// question mark and knows the address around it is not the one the service
// sent.
std::string pageTextFromBody(std::string_view body);

} // namespace tokoroya::lookup
