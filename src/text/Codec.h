#pragma once
// The one place where text changes encoding. Shift-JIS means code page 932
// (with its NEC and IBM extensions), never the system's ANSI code page, so the
// program behaves the same on a Windows of any language.
#include <string>
#include <string_view>

namespace tokoroya::text {

// Characters without a counterpart in the target become '?' (to Shift-JIS)
// or U+FFFD (to UTF-16); a conversion never fails.
std::wstring sjisToWide(std::string_view sjis);
std::string wideToSjis(std::wstring_view wide);
std::string utf8ToSjis(std::string_view utf8);
std::string sjisToUtf8(std::string_view sjis);
std::string wideToUtf8(std::wstring_view wide);
std::wstring utf8ToWide(std::string_view utf8);

} // namespace tokoroya::text
