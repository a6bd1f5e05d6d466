// The text conversions elsewhere (the native tests): iconv, with the
// replacements Windows makes for what a code page cannot hold.
#include "text/Codec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace tokoroya::text {
namespace {

// An iconv descriptor that closes itself.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between these encodings");
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; a sequence that cannot be converted is
    // replaced by `replacement` (already in the target encoding) and skipped
    // by `skipBytes` input bytes.
    std::string convert(std::string_view input, std::string_view replacement, std::size_t skipBytes) const
    {
        bool lossy = false;
        return convert(input, replacement, skipBytes, lossy);
    }

    // As above; `lossy` becomes true when anything was replaced.
    std::string convert(std::string_view input, std::string_view replacement, std::size_t skipBytes,
                        bool& lossy) const
    {
        std::string output;
        output.reserve(input.size() * 2 + 8);
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // EILSEQ or EINVAL (a sequence cut short at the end).
                output += replacement;
                lossy = true;
                const std::size_t skip = skipBytes < inLeft ? skipBytes : inLeft;
                in += skip;
                inLeft -= skip;
            }
        }
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(handle_, nullptr, nullptr, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        return output;
    }

private:
    iconv_t handle_;
};

std::string wideBytes(std::wstring_view wide)
{
    return {reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t)};
}

std::wstring bytesToWide(const std::string& bytes)
{
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    bytes.copy(reinterpret_cast<char*>(wide.data()), wide.size() * sizeof(wchar_t));
    return wide;
}

const std::wstring kWideReplacement(1, static_cast<wchar_t>(0xFFFD));

} // namespace

std::wstring sjisToWide(std::string_view sjis)
{
    static thread_local const Converter converter("WCHAR_T", "CP932");
    return bytesToWide(converter.convert(sjis, wideBytes(kWideReplacement), 1));
}

bool isBeyondBmp(wchar_t unit) { return static_cast<char32_t>(unit) > 0xFFFF; }

// Characters beyond U+FFFF become "??" here, between the converted runs of
// other text, as Windows gives them; iconv would give one '?', or nothing at
// all for the tag characters.
std::string wideToSjis(std::wstring_view wide, bool& lossy)
{
    static thread_local const Converter converter("CP932", "WCHAR_T");
    lossy = false;
    std::string sjis;
    while (!wide.empty()) {
        std::size_t run = 0;
        while (run < wide.size() && !isBeyondBmp(wide[run]))
            ++run;
        sjis += converter.convert(wideBytes(wide.substr(0, run)), "?", sizeof(wchar_t), lossy);
        wide.remove_prefix(run);
        for (; !wide.empty() && isBeyondBmp(wide.front()); wide.remove_prefix(1)) {
            sjis += "??";
            lossy = true;
        }
    }
    return sjis;
}

std::wstring codePointToWide(char32_t codePoint)
{
    const bool isCharacter = codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
    return std::wstring(1, static_cast<wchar_t>(isCharacter ? codePoint : 0xFFFD));
}

std::string wideToUtf8(std::wstring_view wide)
{
    static thread_local const Converter converter("UTF-8", "WCHAR_T");
    return converter.convert(wideBytes(wide), "\xEF\xBF\xBD", sizeof(wchar_t));
}

std::wstring utf8ToWide(std::string_view utf8)
{
    static thread_local const Converter converter("WCHAR_T", "UTF-8");
    return bytesToWide(converter.convert(utf8, wideBytes(kWideReplacement), 1));
}

} // namespace tokoroya::text
