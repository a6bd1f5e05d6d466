/*
 * Writes single CSV fields, quoting them only where needed, and reads them back. csvLines first
 * splits a file's bytes into lines after an optional UTF-8 byte-order mark, and csvFields then
 * parses each line, rejecting malformed quoting instead of guessing.
 */
#include "text/Csv.h"

#include <algorithm>
#include <utility>

namespace tokoroya::text {

std::string csvField(std::string_view field)
{
    // For example a"b is written as "a""b", and a field that starts with a space is quoted as
    // well.
    const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos
                        || (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quoted)
        return std::string(field);
    std::string text = "\"";
    for (const char c : field) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + '"';
}

std::optional<std::vector<std::string>> csvFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            // Inside quotes a doubled quote adds one quote and scanning goes on; a single quote
            // ends the field; reaching the line's end first means the quote was left open.
            for (++at;; ++at) {
                if (at >= line.size())
                    return std::nullopt;
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"')
                        ++at;
                    else
                        break;
                }
                field += line[at];
            }
            // Steps past the closing quote, after which only a comma or the end of the line may
            // follow.
            ++at;
            if (at < line.size() && line[at] != ',')
                return std::nullopt;
        } else {
            // An unquoted field runs to the next comma or the line's end; in a,b the first field
            // is a.
            const std::size_t end = std::min(line.find(',', at), line.size());
            field = line.substr(at, end - at);
            if (field.find('"') != std::string::npos)
                return std::nullopt;
            at = end;
        }
        fields.push_back(std::move(field));
        // A trailing comma yields one more empty field: "a," gives a and an empty string, and an
        // empty line gives one empty field.
        if (at >= line.size())
            return fields;
        ++at;  // the comma
    }
}

std::vector<CsvLine> csvLines(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    std::vector<CsvLine> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const bool ended = end != std::string_view::npos;
        std::string_view line = bytes.substr(0, end);
        // A CR before the LF is dropped, so CR LF and bare LF line ends give the same text.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back({line, ended});
        // Each line views the given bytes, so it stays valid only while those bytes do.
        bytes = ended ? bytes.substr(end + 1) : std::string_view{};
    }
    return lines;
}

} // namespace tokoroya::text
