#pragma once
// The CSV the program's own files are written in (the kept licence answers,
// the write-back journal): UTF-8 with a byte-order mark and CR LF line ends,
// as spreadsheet programs and Notepad on Windows read them. A field is
// quoted only where it has to be, quotes inside doubled; no field the
// program writes holds a line end, so a line of the file is a record.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tokoroya::text {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kCsvLineEnd = "\r\n";

// A field as written: quoted when a comma, a quote, a line end or a space
// at either end would otherwise change what is read back.
std::string csvField(std::string_view field);

// The fields of one line (without its line end); nothing when the line is
// not well-formed CSV: a quote left open, a quote inside an unquoted field,
// or text after a closing quote.
std::optional<std::vector<std::string>> csvFields(std::string_view line);

struct CsvLine {
    std::string_view text;  // without its CR LF or LF
    bool ended = false;     // a line end followed; the last line of a file cut short has none
};
// The lines of a file's bytes after its byte-order mark (where it has one),
// split at LF. A last line end ends the last line; it does not begin another.
// A quote left open does not run on into the lines after it.
std::vector<CsvLine> csvLines(std::string_view bytes);

} // namespace tokoroya::text
