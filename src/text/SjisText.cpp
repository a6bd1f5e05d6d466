/*
 * Byte-level helpers for Shift-JIS text that move one character at a time, so searches, cuts and
 * case changes never split a double-byte character or treat its trail byte as ASCII. Each step's
 * length comes from charLength, which checks the lead-byte ranges.
 */
#include "text/SjisText.h"

namespace tokoroya::text {
namespace {

// The unsigned cast keeps bytes of 0x80 and above from counting as blank.
bool isBlank(char c) noexcept { return static_cast<unsigned char>(c) <= 0x20; }

// Length of the character that starts at `pos`: 2 for a lead byte with a
// byte after it, else 1 (a lone lead byte at the end counts as one).
std::size_t charLength(std::string_view text, std::size_t pos) noexcept
{
    // A lead byte that is the text's last byte counts as one, so stepping never runs past the end.
    return isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

} // namespace

std::string_view trim(std::string_view text) noexcept
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::size_t findBytes(std::string_view text, std::string_view needle, std::size_t from) noexcept
{
    return text.find(needle, from);
}

std::size_t findChars(std::string_view text, std::string_view needle) noexcept
{
    // An empty needle matches at 0, the same answer std::string_view::find gives.
    if (needle.empty())
        return 0;
    for (std::size_t pos = 0; pos < text.size(); pos += charLength(text, pos)) {
        // Only character starts are tried: for bytes 0x82 0x61 and the needle "a" (0x61),
        // findChars gives npos while findBytes gives 1.
        if (text.substr(pos, needle.size()) == needle)
            return pos;
    }
    return npos;
}

bool containsBytes(std::string_view text, std::string_view needle) noexcept
{
    return findBytes(text, needle) != npos;
}

bool containsChars(std::string_view text, std::string_view needle) noexcept
{
    return findChars(text, needle) != npos;
}

std::string_view cutBytes(std::string_view text, std::size_t maxBytes) noexcept
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = 0;
    // Adds whole characters while they fit; for "a" followed by a two-byte character and maxBytes
    // 2, the next end would be 3, so the cut ends at 1.
    while (end < maxBytes) {
        const std::size_t next = end + charLength(text, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

std::string toUpper(std::string_view text)
{
    std::string result(text);
    // Only character starts are tested, so a trail byte in the range 'a' to 'z' stays as it is.
    for (std::size_t pos = 0; pos < result.size(); pos += charLength(result, pos)) {
        const char c = result[pos];
        if (c >= 'a' && c <= 'z')
            result[pos] = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::string replaceAllChars(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // An empty `from` is never matched; without this check, substr would match an empty string
        // at every position and pos would never advance.
        if (!from.empty() && text.substr(pos, from.size()) == from) {
            result += to;
            pos += from.size();
            continue;
        }
        const std::size_t length = charLength(text, pos);
        result += text.substr(pos, length);
        pos += length;
    }
    return result;
}

} // namespace tokoroya::text
