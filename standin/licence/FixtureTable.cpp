/*
 * Reads fixture text into a map from callsign to Answer. addFile loads a whole file for addText,
 * which splits it into lines, skips blanks and comments and parses each line with parseLine. A
 * later line for the same callsign, also from a later file, replaces the earlier answer. kindNames
 * serves both parsing and kindName. A bad line throws naming the source and line, and entries read
 * before it stay in the table.
 */
#include "licence/FixtureTable.h"

#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace tokoroya::standin {
namespace {

constexpr std::array<std::pair<std::string_view, AnswerKind>, 8> kindNames{{
    {"address", AnswerKind::Address},
    {"norecord", AnswerKind::NoRecord},
    {"busy", AnswerKind::Busy},
    {"maintenance", AnswerKind::Maintenance},
    {"http500", AnswerKind::Http500},
    {"drop", AnswerKind::Drop},
    {"delay", AnswerKind::Delay},
    {"redirect", AnswerKind::Redirect},
}};

std::string_view trimSpaces(std::string_view text)
{
    // Trims spaces, tabs, CR and LF, so CRLF lines lose their CR: "  A1 \r" gives "A1", and an
    // all-blank text gives an empty view.
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

std::optional<AnswerKind> kindFromName(std::string_view name)
{
    for (const auto& [knownName, kind] : kindNames)
        if (knownName == name)
            return kind;
    return std::nullopt;
}

// "800:東京都港区" -> 800 ms and the address.
bool parseDelay(std::string_view value, Answer& answer)
{
    const auto colon = value.find(':');
    // Without a colon the whole value is the delay and the address is empty, so "800" gives 800 ms
    // and no address.
    const std::string_view digits = trimSpaces(value.substr(0, colon));
    int ms = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    // from_chars on int takes a minus sign, so "-5" parses and the ms < 0 test refuses it.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty() || ms < 0)
        return false;
    answer.delayMs = ms;
    answer.address = colon == std::string_view::npos ? std::string() : std::string(trimSpaces(value.substr(colon + 1)));
    return true;
}

// Splits "callsign,kind[,value]" or "callsign,kind:value"; throws on a line
// it cannot read.
std::pair<std::string, Answer> parseLine(std::string_view line)
{
    const auto firstComma = line.find(',');
    if (firstComma == std::string_view::npos)
        throw std::runtime_error("expected callsign,kind[,value]");
    const std::string callsign(trimSpaces(line.substr(0, firstComma)));
    // The kind ends at the next comma or colon; the value is the rest.
    const std::string_view rest = line.substr(firstComma + 1);
    // The kind stops at the first comma or colon, so "delay,800:X" and "delay:800:X" both give the
    // value "800:X".
    const auto kindEnd = rest.find_first_of(",:");
    const std::string_view kindField = trimSpaces(rest.substr(0, kindEnd));
    const std::string_view value = kindEnd == std::string_view::npos ? std::string_view() : rest.substr(kindEnd + 1);
    const std::optional<AnswerKind> kind = kindFromName(kindField);
    if (!kind)
        throw std::runtime_error("unknown kind \"" + std::string(kindField) + "\"");
    Answer answer;
    answer.kind = *kind;
    if (*kind == AnswerKind::Delay) {
        if (!parseDelay(value, answer))
            throw std::runtime_error("delay needs MILLISECONDS:ADDRESS");
    } else {
        // Every other kind keeps the trimmed value whole, so a redirect's "BASE ADDRESS" is stored
        // as one address string.
        answer.address = std::string(trimSpaces(value));
    }
    return {callsign, answer};
}

} // namespace

std::string_view kindName(AnswerKind kind)
{
    for (const auto& [name, known] : kindNames)
        if (known == kind)
            return name;
    // Reached only for a kind value not listed in kindNames.
    return "unknown";
}

void FixtureTable::addFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read fixture file " + file.string());
    std::ostringstream contents;
    contents << in.rdbuf();
    addText(contents.str(), file.string());
}

void FixtureTable::addText(std::string_view csv, std::string_view source)
{
    if (csv.starts_with("\xEF\xBB\xBF"))
        csv.remove_prefix(3);
    std::size_t lineNumber = 0;
    while (!csv.empty()) {
        // Counted before blank and comment lines are skipped, so error messages name the file's
        // own line numbers.
        ++lineNumber;
        const auto end = csv.find('\n');
        const std::string_view line = trimSpaces(csv.substr(0, end));
        csv.remove_prefix(end == std::string_view::npos ? csv.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        try {
            auto [callsign, answer] = parseLine(line);
            answers_.insert_or_assign(std::move(callsign), std::move(answer));
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(std::string(source) + ":" + std::to_string(lineNumber) + ": " + error.what());
        }
    }
}

Answer FixtureTable::answerFor(std::string_view callsign) const
{
    const auto found = answers_.find(callsign);
    // Unknown callsigns get a default Answer, whose kind is NoRecord. std::less<> lets the
    // string_view be looked up without building a std::string.
    return found == answers_.end() ? Answer{} : found->second;
}

} // namespace tokoroya::standin
