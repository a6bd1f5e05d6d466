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

// As wideToSjis; `lossy` tells whether any character had to become '?'.
std::string wideToSjis(std::wstring_view wide, bool& lossy);

// One Unicode character as the platform's wide text (a surrogate pair where
// wchar_t has 16 bits); U+FFFD for a value that is no character.
std::wstring codePointToWide(char32_t codePoint);

// Code page 932 has no character beyond U+FFFF. Windows converts UTF-16, in
// which such a character (an emoji, a Unicode tag character U+E0000 to
// U+E007F) is two units, and gives a '?' for each; so does this codec where
// wide text is UTF-32.

} // namespace tokoroya::text
