// The text conversions on Windows: the system's own code page conversions.
#include "text/Codec.h"

#include <windows.h>

namespace tokoroya::text {
namespace {

constexpr unsigned kShiftJisCodePage = 932;

// Converts in two calls: the first, with no buffer, only measures how many wide characters are
// needed, and the second fills a string of exactly that size.
std::wstring toWide(unsigned codePage, std::string_view bytes)
{
    // Empty input returns at once because the Windows call fails, rather than giving zero, when
    // asked to convert zero bytes.
    if (bytes.empty())
        return {};
    // The length is passed explicitly instead of -1, so the input needs no terminating null and
    // none is added to the result.
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

// `usedDefault` null for UTF-8, which does not report it.
std::string fromWide(unsigned codePage, std::wstring_view wide, BOOL* usedDefault = nullptr)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    // Only the filling call reports whether any character had to become the code page's default
    // character.
    WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), length, nullptr, usedDefault);
    return bytes;
}

} // namespace

std::wstring sjisToWide(std::string_view sjis) { return toWide(kShiftJisCodePage, sjis); }
std::string wideToSjis(std::wstring_view wide, bool& lossy)
{
    BOOL usedDefault = FALSE;
    std::string sjis = fromWide(kShiftJisCodePage, wide, &usedDefault);
    lossy = usedDefault != FALSE;
    return sjis;
}

std::wstring codePointToWide(char32_t codePoint)
{
    // Surrogate values and anything above U+10FFFF are no characters, so they give U+FFFD.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::wstring(1, static_cast<wchar_t>(0xFFFD));
    if (codePoint < 0x10000)
        return std::wstring(1, static_cast<wchar_t>(codePoint));
    // Splits into a surrogate pair; for U+1F600 the offset is 0xF600, giving 0xD800 + 0x3D =
    // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    const char32_t offset = codePoint - 0x10000;
    return {static_cast<wchar_t>(0xD800 + (offset >> 10)), static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
}
std::string wideToUtf8(std::wstring_view wide) { return fromWide(CP_UTF8, wide); }
std::wstring utf8ToWide(std::string_view utf8) { return toWide(CP_UTF8, utf8); }

} // namespace tokoroya::text
