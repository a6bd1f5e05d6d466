#include "lookup/workers/PageText.h"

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

} // namespace

std::string pageTextFromBody(std::string_view body)
{
    if (body.starts_with(utf8ByteOrderMark))
        body.remove_prefix(utf8ByteOrderMark.size());
    return text::utf8ToSjis(withCrLfLines(body));
}

} // namespace tokoroya::lookup
