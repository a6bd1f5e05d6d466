// The stand-in's text conversions on Windows: the code page tables of
// MultiByteToWideChar and WideCharToMultiByte.
#include "files/Converter.h"

#include <windows.h>

#include "files/Encoding.h"

namespace hamlog {
namespace {

constexpr UINT kShiftJis = 932;

// Decodes to UTF-16 with MB_ERR_INVALID_CHARS, so an invalid sequence fails instead of turning
// into replacement characters. The first call measures and the second fills. Empty input is
// answered early because a zero-length call returns 0, which would read as failure.
std::optional<std::wstring> toWideStrict(UINT codePage, std::string_view bytes)
{
    if (bytes.empty())
        return std::wstring{};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
    return wide;
}

// Encodes UTF-16 into the code page. For Shift-JIS, WC_NO_BEST_FIT_CHARS and the used-default
// report make a character with no exact mapping fail instead of becoming a look-alike or the
// default character.
std::optional<std::string> fromWideStrict(UINT codePage, std::wstring_view wide)
{
    if (wide.empty())
        return std::string{};
    const int size = static_cast<int>(wide.size());
    // UTF-8 takes neither flags nor a default-character report.
    const bool utf8 = codePage == CP_UTF8;
    BOOL usedDefault = FALSE;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* usedDefaultReport = utf8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, usedDefaultReport);
    // The report comes from the measuring call, so a lossy string fails before any bytes are
    // produced.
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr, usedDefaultReport);
    return bytes;
}

// Converts in two steps through UTF-16: from_ to wide, then wide to to_; nullopt when either step
// fails.
class CodePageConverter final : public Converter {
public:
    CodePageConverter(UINT to, UINT from) : to_(to), from_(from) {}

    std::optional<std::string> convert(std::string_view input) const override
    {
        const auto wide = toWideStrict(from_, input);
        if (!wide)
            return std::nullopt;
        return fromWideStrict(to_, *wide);
    }

private:
    UINT to_;
    UINT from_;
};

} // namespace

std::unique_ptr<Converter> makeSjisToUtf8() { return std::make_unique<CodePageConverter>(CP_UTF8, kShiftJis); }
std::unique_ptr<Converter> makeUtf8ToSjis() { return std::make_unique<CodePageConverter>(kShiftJis, CP_UTF8); }

// Unlike the converters, this passes no flags, so invalid bytes do not fail the conversion; a
// failed measurement gives an empty path.
std::filesystem::path sjisPath(std::string_view sjis)
{
    if (sjis.empty())
        return {};
    const int size = static_cast<int>(sjis.size());
    const int length = MultiByteToWideChar(kShiftJis, 0, sjis.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(kShiftJis, 0, sjis.data(), size, wide.data(), length);
    return std::filesystem::path(wide);
}

} // namespace hamlog
