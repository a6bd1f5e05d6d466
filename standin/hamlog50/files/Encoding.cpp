// The stand-in's encodings on either platform: escapes, and the runs of
// characters the platform's converter (files/Converter.h) turns over.
#include "files/Encoding.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "files/Converter.h"

namespace hamlog {
namespace {

// True from space to tilde except the backslash; sjisToUtf8Escaped copies these bytes as they are,
// and utf8ToSjis reads them back unchanged.
bool isPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '\\'; }

// Appends the byte as "\xHH" with upper-case digits, e.g. 0x1B gives "\x1B"; the buffer of five
// holds those four characters and snprintf's terminating null.
void appendEscape(std::string& out, unsigned char byte)
{
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
}

// The value 0 to 15 of a hex digit in either case; -1 tells utf8ToSjis that the escape is
// malformed.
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

// Walks the input once: escapes become the byte they name, ASCII is copied, and each run of
// non-ASCII bytes goes whole to the converter, so a multi-byte UTF-8 character is never split
// between calls. The converter is created at the first run only, so pure ASCII input never makes
// one.
std::string utf8ToSjis(std::string_view utf8)
{
    std::string out;
    std::unique_ptr<Converter> converter;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '\\') {
            // The doubled backslash is checked first, so "\\x41" yields a backslash followed by
            // "x41", not the byte 0x41.
            if (i + 1 < utf8.size() && utf8[i + 1] == '\\') {
                out += '\\';
                i += 2;
                continue;
            }
            // Needs four bytes: "\x8C" gives 8 * 16 + 12 = 140 and advances i by 4. A backslash at
            // the end or before any other character falls through to the throw.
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
        // The run stops at the first byte below 0x80 or at the end of the input.
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80)
            ++end;
        if (!converter)
            converter = makeUtf8ToSjis();
        const auto converted = converter->convert(utf8.substr(i, end - i));
        // One unmappable character fails the whole run, and the message quotes that run.
        if (!converted)
            throw std::runtime_error("\"" + std::string(utf8.substr(i, end - i)) + "\" has no Shift-JIS form");
        out += *converted;
        i = end;
    }
    return out;
}

// The converters in both directions are made together at the first character that needs them; the
// second one checks that each converted character maps back to the same bytes.
std::string sjisToUtf8Escaped(std::string_view sjis)
{
    std::string out;
    std::unique_ptr<Converter> toUtf8;
    std::unique_ptr<Converter> back;
    std::size_t i = 0;
    while (i < sjis.size()) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        // Tested first; the backslash is doubled next, and the remaining ASCII (control bytes and
        // DEL) is escaped, in that order.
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
        // A single byte that is neither a lead byte nor half-width katakana, such as 0x80, 0xA0 or
        // 0xFD, is escaped alone without asking the converter.
        if (!lead && (byte < 0xA1 || byte > 0xDF)) {
            appendEscape(out, byte);
            ++i;
            continue;
        }
        // A lead byte takes the next byte as its partner without checking it; a lead byte as the
        // very last byte is passed alone.
        const std::size_t length = lead && i + 1 < sjis.size() ? 2 : 1;
        const std::string_view character = sjis.substr(i, length);
        if (!toUtf8) {
            toUtf8 = makeSjisToUtf8();
            back = makeUtf8ToSjis();
        }
        const auto converted = toUtf8->convert(character);
        // Converting back and comparing makes a code whose UTF-8 form returns as different bytes
        // get escaped instead of altered, which keeps the round trip exact.
        const auto roundTrip = converted ? back->convert(*converted) : std::nullopt;
        // An empty conversion is escaped too, since emitting nothing would lose the bytes.
        if (converted && !converted->empty() && roundTrip && *roundTrip == character) {
            out += *converted;
        } else {
            // Both bytes of a pair that fails are escaped, one "\xHH" each.
            for (const char c : character)
                appendEscape(out, static_cast<unsigned char>(c));
        }
        i += length;
    }
    return out;
}

} // namespace hamlog
