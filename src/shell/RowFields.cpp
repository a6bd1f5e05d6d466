/*
 * Parses list cells back into numbers and formats them in wide text as the listing writes them.
 * Parsing skips leading white space, reads while digits last and ignores whatever follows.
 */
#include "shell/RowFields.h"

#include <cstdio>
#include <cwctype>
#include <limits>

namespace tokoroya::shell {
namespace {

std::wstring_view skipWhiteSpace(std::wstring_view text)
{
    std::size_t start = 0;
    while (start < text.size() && std::iswspace(static_cast<wint_t>(text[start])))
        ++start;
    return text.substr(start);
}

int hexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

std::uint32_t parseFlagWord(std::wstring_view text)
{
    std::uint32_t value = 0;
    for (const wchar_t c : skipWhiteSpace(text)) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        // Each digit shifts the value four bits, so "0x1F" stops at 'x' and gives 0, and only the
        // last eight digits of a longer run remain.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::int32_t parseRecordNumber(std::wstring_view text)
{
    text = skipWhiteSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + (c - L'0');
        // Capping at one past the limit stops the value from growing and lets a negative text
        // reach -2147483648 exactly, while a positive one is cut back to 2147483647 below.
        if (value > kLimit)
            value = kLimit + 1;
    }
    if (negative)
        value = -value;
    if (value > kLimit)
        value = kLimit;
    return static_cast<std::int32_t>(value);
}

// "0006" gives 2 and counts; "0003" gives 3 and does not.
bool isCodeOnlyRow(std::wstring_view flagText) { return (parseFlagWord(flagText) & 0x3u) == 2u; }

std::wstring formatFlagWord(std::uint32_t flagWord)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%04X", flagWord);
    return buffer;
}

std::wstring formatRowNumber(int rowNumber)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%5d", rowNumber);
    return buffer;
}

} // namespace tokoroya::shell
