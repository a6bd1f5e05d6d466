#include "lookup/workers/PageText.h"

#include <utility>

#include "text/Codec.h"

namespace tokoroya::lookup {
namespace {

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// Every line of `text` ended by CR LF; a last line without its own line
// break gets one, and a text that ends in a line break gains no empty line.
std::string withCrLfLines(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 16 + 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.append(text.substr(pos));
            lines.append("\r\n");
            break;
        }
        lines.append(text.substr(pos, end - pos));
        lines.append("\r\n");
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

// The character that starts at `at`, and how many wide units it takes.
std::pair<char32_t, std::size_t> characterAt(std::wstring_view wide, std::size_t at)
{
    const auto unit = static_cast<char32_t>(wide[at]);
    if constexpr (sizeof(wchar_t) == 2) {
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < wide.size()) {
            const auto low = static_cast<char32_t>(wide[at + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF)
                return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 2};
        }
    }
    return {unit, 1};
}

std::string toSjisKeepingEveryCharacter(std::wstring_view wide)
{
    bool lossy = false;
    std::string sjis = text::wideToSjis(wide, lossy);
    if (!lossy)
        return sjis;
    sjis.clear();
    for (std::size_t at = 0; at < wide.size();) {
        const auto [character, units] = characterAt(wide, at);
        std::string converted = text::wideToSjis(wide.substr(at, units), lossy);
        sjis += lossy ? "&#" + std::to_string(character) + ";" : converted;
        at += units;
    }
    return sjis;
}

} // namespace

std::string pageTextFromBody(std::string_view body)
{
    if (body.starts_with(utf8ByteOrderMark))
        body.remove_prefix(utf8ByteOrderMark.size());
    return toSjisKeepingEveryCharacter(text::utf8ToWide(withCrLfLines(body)));
}

} // namespace tokoroya::lookup
