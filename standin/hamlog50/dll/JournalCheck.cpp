// The journal check: the newest line about a contact, read from the
// journal's exact field, against the change the library is asked to make.
#include "dll/JournalCheck.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace hamlog::journal {
namespace {

constexpr std::string_view kJournal = "Tokoroya-backup/Tokoroya-journal.csv";
constexpr std::string_view kExactPrefix = "HEX:";
// Ends the exact field where the program adds the digest of the contact's
// other fields, which the check does not need.
constexpr std::string_view kDigestPrefix = "/#";

std::optional<std::string> unhex(std::string_view digits)
{
    // Each byte takes two digits, so an odd count is refused.
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        // Both digits must be consumed, so a bad character fails the whole field; for example,
        // "4A31" gives the two bytes 0x4A and 0x31, and "4G" gives nullopt.
        if (error != std::errc{} || end != digits.data() + i + 2)
            return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Call, Date, Time, QTH, Code, QSL before, QTH, Code, QSL after.
using Named = std::array<std::string, 9>;

// Reads the last comma-separated field, after any CR is removed. The field must start with "HEX:",
// and anything from the first "/#" on is cut away. The rest must split at '/' into exactly nine
// hexadecimal pieces. An empty piece gives an empty text.
std::optional<Named> namedIn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::size_t comma = line.rfind(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    std::string_view field = line.substr(comma + 1);
    if (!field.starts_with(kExactPrefix))
        return std::nullopt;
    field.remove_prefix(kExactPrefix.size());
    field = field.substr(0, field.find(kDigestPrefix));
    Named named;
    for (std::size_t i = 0; i < named.size(); ++i) {
        const std::size_t slash = field.find('/');
        // The first eight pieces must each end at a slash and the ninth must not, so a field with
        // eight slashes passes and one with seven or nine is refused.
        if ((slash == std::string_view::npos) != (i + 1 == named.size()))
            return std::nullopt;
        auto text = unhex(field.substr(0, slash));
        if (!text)
            return std::nullopt;
        named[i] = std::move(*text);
        field = slash == std::string_view::npos ? std::string_view{} : field.substr(slash + 1);
    }
    return named;
}

std::string hex(std::string_view bytes)
{
    // Uppercase, two digits per byte, high half first.
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    for (const char c : bytes) {
        digits += kDigits[static_cast<unsigned char>(c) >> 4];
        digits += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return digits;
}

} // namespace

bool changesFields(const LogContact& stored, const LogContact& changed)
{
    // Only the three fields the write-back changes count; differences in other fields do not need
    // a journal line.
    return stored.qth != changed.qth || stored.code != changed.code || stored.qsl != changed.qsl;
}

bool namesChange(const std::filesystem::path& logFolder, const LogContact& stored, const LogContact& changed)
{
    // The journal is looked for under the log's folder at a fixed relative path. When it cannot be
    // opened, no change is named and THW_update refuses it.
    std::ifstream file(logFolder / std::filesystem::path(std::string(kJournal)), std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<Named> newest;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // Only whole lines count: the program's line is on the disk, end and all.
        if (end == std::string::npos)
            break;
        const auto named = namedIn(std::string_view(text).substr(start, end - start));
        if (named && (*named)[0] == stored.call && (*named)[1] == stored.date && (*named)[2] == stored.time)
            newest = named;
        start = end + 1;
    }
    // The stored QTH, Code and QSL must equal the journal's before values, and the requested ones
    // its after values, all byte for byte.
    return newest && (*newest)[3] == stored.qth && (*newest)[4] == stored.code && (*newest)[5] == stored.qsl
           && (*newest)[6] == changed.qth && (*newest)[7] == changed.code && (*newest)[8] == changed.qsl;
}

void reportUnnamed(const std::filesystem::path& report, std::int32_t record, const LogContact& stored,
                   const LogContact& changed)
{
    // The file is opened to append, so each refused change adds one line to the report.
    std::ofstream out(report, std::ios::binary | std::ios::app);
    out << "record " << record << " " << stored.call << ": " << hex(stored.qth) << "/" << hex(stored.code) << "/"
        << hex(stored.qsl) << " -> " << hex(changed.qth) << "/" << hex(changed.code) << "/" << hex(changed.qsl)
        << " not named in the journal before THW_update\n";
}

} // namespace hamlog::journal
