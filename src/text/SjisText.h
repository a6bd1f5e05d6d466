#pragma once
// Shift-JIS byte text: every text inside the program is a std::string of
// Shift-JIS bytes, as the log library and the licence pages give it.
#include <cstddef>
#include <string>
#include <string_view>

namespace tokoroya::text {

inline constexpr std::size_t npos = std::string_view::npos;

// First byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool isLeadByte(unsigned char byte) noexcept
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Removes every byte of value 0x20 or less from both ends. The full-width
// space (0x81 0x40) is a character, not white space, and stays.
std::string_view trim(std::string_view text) noexcept;

// Byte-wise search: the first occurrence at or after `from`, or npos.
std::size_t findBytes(std::string_view text, std::string_view needle, std::size_t from = 0) noexcept;

// Character-wise search: like findBytes, but a match never starts on the
// second byte of a double-byte character.
std::size_t findChars(std::string_view text, std::string_view needle) noexcept;

bool containsBytes(std::string_view text, std::string_view needle) noexcept;
bool containsChars(std::string_view text, std::string_view needle) noexcept;

// The longest prefix of at most `maxBytes` bytes that does not end inside a
// double-byte character.
std::string_view cutBytes(std::string_view text, std::size_t maxBytes) noexcept;

// Upper-cases the ASCII letters of a Shift-JIS text; trail bytes of
// double-byte characters are left alone even where they look like letters.
std::string toUpper(std::string_view text);

// Replaces every character-wise occurrence of `from` by `to`.
std::string replaceAllChars(std::string_view text, std::string_view from, std::string_view to);

} // namespace tokoroya::text
