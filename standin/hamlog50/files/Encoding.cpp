#include "files/Encoding.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace hamlog {
namespace {

#ifdef _WIN32

constexpr UINT kShiftJis = 932;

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
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr, usedDefaultReport);
    return bytes;
}

// Converts between two byte encodings, or answers nullopt when any
// character does not convert.
class Converter {
public:
    Converter(UINT to, UINT from) : to_(to), from_(from) {}

    std::optional<std::string> convert(std::string_view input) const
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

std::unique_ptr<Converter> makeSjisToUtf8() { return std::make_unique<Converter>(CP_UTF8, kShiftJis); }
std::unique_ptr<Converter> makeUtf8ToSjis() { return std::make_unique<Converter>(kShiftJis, CP_UTF8); }

#else

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between UTF-8 and CP932");
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::optional<std::string> convert(std::string_view input) const
    {
        std::string output;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                return std::nullopt;
        }
        return output;
    }

private:
    iconv_t handle_;
};

std::unique_ptr<Converter> makeSjisToUtf8() { return std::make_unique<Converter>("UTF-8", "CP932"); }
std::unique_ptr<Converter> makeUtf8ToSjis() { return std::make_unique<Converter>("CP932", "UTF-8"); }

#endif

bool isPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '\\'; }

void appendEscape(std::string& out, unsigned char byte)
{
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string utf8ToSjis(std::string_view utf8)
{
    std::string out;
    std::unique_ptr<Converter> converter;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '\\') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '\\') {
                out += '\\';
                i += 2;
                continue;
            }
            if (i + 3 < utf8.size() && utf8[i + 1] == 'x' && hexDigit(utf8[i + 2]) >= 0 && hexDigit(utf8[i + 3]) >= 0) {
                out += static_cast<char>(hexDigit(utf8[i + 2]) * 16 + hexDigit(utf8[i + 3]));
                i += 4;
                continue;
            }
            throw std::runtime_error("malformed escape in \"" + std::string(utf8) + "\" (use \\\\ or \\xHH)");
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        // A run of non-ASCII characters up to the next ASCII byte.
        std::size_t end = i;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80)
            ++end;
        if (!converter)
            converter = makeUtf8ToSjis();
        const auto converted = converter->convert(utf8.substr(i, end - i));
        if (!converted)
            throw std::runtime_error("\"" + std::string(utf8.substr(i, end - i)) + "\" has no Shift-JIS form");
        out += *converted;
        i = end;
    }
    return out;
}

std::string sjisToUtf8Escaped(std::string_view sjis)
{
    std::string out;
    std::unique_ptr<Converter> toUtf8;
    std::unique_ptr<Converter> back;
    std::size_t i = 0;
    while (i < sjis.size()) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        if (isPlainAscii(byte)) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        if (byte == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (byte < 0x80) {
            appendEscape(out, byte);
            ++i;
            continue;
        }
        // Single bytes outside the half-width katakana are no characters,
        // whatever a platform's table maps them to.
        const bool lead = isSjisLeadByte(byte);
        if (!lead && (byte < 0xA1 || byte > 0xDF)) {
            appendEscape(out, byte);
            ++i;
            continue;
        }
        const std::size_t length = lead && i + 1 < sjis.size() ? 2 : 1;
        const std::string_view character = sjis.substr(i, length);
        if (!toUtf8) {
            toUtf8 = makeSjisToUtf8();
            back = makeUtf8ToSjis();
        }
        const auto converted = toUtf8->convert(character);
        const auto roundTrip = converted ? back->convert(*converted) : std::nullopt;
        if (converted && !converted->empty() && roundTrip && *roundTrip == character) {
            out += *converted;
        } else {
            for (const char c : character)
                appendEscape(out, static_cast<unsigned char>(c));
        }
        i += length;
    }
    return out;
}

std::filesystem::path sjisPath(std::string_view sjis)
{
#ifdef _WIN32
    if (sjis.empty())
        return {};
    const int size = static_cast<int>(sjis.size());
    const int length = MultiByteToWideChar(kShiftJis, 0, sjis.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(kShiftJis, 0, sjis.data(), size, wide.data(), length);
    return std::filesystem::path(wide);
#else
    // Linux names are UTF-8; bytes that do not convert are taken as they are.
    if (const auto utf8 = makeSjisToUtf8()->convert(sjis))
        return std::filesystem::path(*utf8);
    return std::filesystem::path(std::string(sjis));
#endif
}

} // namespace hamlog
