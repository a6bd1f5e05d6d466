#pragma once
// Text encodings of the stand-in: its files hold Shift-JIS (code page 932),
// its CSV files UTF-8, and paths reach it as Shift-JIS bytes.
#include <filesystem>
#include <string>
#include <string_view>

namespace hamlog {

// UTF-8 to Shift-JIS. The escapes "\xHH" (one byte of that value) and "\\"
// (one backslash) are understood, so that every byte string can be written.
// Throws std::runtime_error for a character that Shift-JIS lacks or a
// malformed escape.
std::string utf8ToSjis(std::string_view utf8);

// Shift-JIS to UTF-8, lossless: a byte or pair that does not convert and
// convert back to itself, a control byte and the backslash are escaped as
// utf8ToSjis reads them, so utf8ToSjis(sjisToUtf8Escaped(x)) == x.
std::string sjisToUtf8Escaped(std::string_view sjis);

// A path given as Shift-JIS bytes, as the platform's file functions take it.
std::filesystem::path sjisPath(std::string_view sjis);

// True for a byte that starts a double-byte Shift-JIS character.
constexpr bool isSjisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace hamlog
