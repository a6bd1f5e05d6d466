/*
 * Turns CSV text into rows and maps the columns named in the header onto contacts or master
 * places, converting each value from UTF-8 to Shift-JIS and checking its byte width. The dumps go
 * the other way: stored bytes are escaped back to UTF-8, and each row is written with csvLine.
 * makeLogFromCsv and makeMasterFromCsv read a whole file, parse it and write the table in one
 * pass, so a bad value stops them before anything is written.
 */
#include "files/Csv.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "files/Encoding.h"
#include "files/File.h"

namespace hamlog {
namespace {

std::string upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

std::string trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// The columns of a CSV table by header name.
class Columns {
public:
    // Header names are trimmed and upper-cased, so " call " is found as CALL. Lookups must
    // therefore pass upper-case names, and with duplicate headers the first column wins.
    explicit Columns(const CsvRow& header)
    {
        for (const auto& name : header)
            names_.push_back(upper(trimmed(name)));
    }

    std::optional<std::size_t> find(std::string_view name) const
    {
        const auto found = std::find(names_.begin(), names_.end(), name);
        if (found == names_.end())
            return std::nullopt;
        return static_cast<std::size_t>(found - names_.begin());
    }

private:
    std::vector<std::string> names_;
};

// Reads the rows after the header, converting each wanted column to
// Shift-JIS; `store` receives (column name, value) pairs.
template <typename Item, typename Store>
std::vector<Item> itemsFromCsv(std::string_view text, const std::vector<std::string>& wanted, Store store)
{
    const auto rows = parseCsv(text);
    if (rows.empty())
        throw CsvError("the CSV has no header row");
    const Columns columns(rows.front());
    std::vector<Item> items;
    for (std::size_t line = 1; line < rows.size(); ++line) {
        Item item;
        for (const auto& name : wanted) {
            const auto column = columns.find(name);
            // A column absent from the header, or a row shorter than the header, leaves that
            // member at its default instead of raising an error.
            if (!column || *column >= rows[line].size())
                continue;
            try {
                // Conversion and width errors are rethrown with the row's number counted from the
                // header as row 1. Because parseCsv drops blank lines and quoted values may span
                // lines, this is the row number, not necessarily the file line.
                store(item, name, utf8ToSjis(rows[line][*column]));
            } catch (const std::exception& error) {
                throw CsvError("row " + std::to_string(line + 1) + ", " + name + ": " + error.what());
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::string storedDate(std::string date)
{
    // Only a 10-character value with slashes at positions 4 and 7 loses its first two characters,
    // turning a four-digit year into two digits. Any other value is kept as it is.
    if (date.size() == 10 && date[4] == '/' && date[7] == '/')
        return date.substr(2);
    return date;
}

void checkFits(const std::string& value, std::size_t width, std::string_view name)
{
    // The width is counted in bytes of the Shift-JIS value, not in characters.
    if (value.size() > width)
        throw CsvError(std::string(name) + " \"" + sjisToUtf8Escaped(value) + "\" is longer than " +
                       std::to_string(width) + " bytes");
}

} // namespace

std::vector<CsvRow> parseCsv(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string value;
    bool quoted = false;
    bool rowHasContent = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote gives one quote character. A single quote only leaves
            // quoted mode, so any characters after it join the same value: "ab"c reads as abc.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                value += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                value += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            // A quoted value counts as content even when empty, so a line holding only "" still
            // yields a row with one empty value.
            rowHasContent = true;
        } else if (c == ',') {
            row.push_back(std::move(value));
            value.clear();
            rowHasContent = true;
        } else if (c == '\n' || c == '\r') {
            // Blank lines produce no row.
            if (rowHasContent || !value.empty()) {
                row.push_back(std::move(value));
                rows.push_back(std::move(row));
            }
            row.clear();
            value.clear();
            rowHasContent = false;
            // CR LF is consumed as a single line end.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            value += c;
            rowHasContent = true;
        }
    }
    if (quoted)
        throw CsvError("a quoted value is not closed");
    // A last line without a line break is still kept.
    if (rowHasContent || !value.empty()) {
        row.push_back(std::move(value));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string csvValue(std::string_view value)
{
    // Values with a comma, quote or line break are quoted, and so are values with spaces or tabs
    // at either edge, so those spaces are kept visibly. For example, a"b becomes "a""b".
    if (value.find_first_of(",\"\r\n") == std::string_view::npos && value == trimmed(value))
        return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csvLine(const CsvRow& values)
{
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvValue(values[i]);
    }
    return line + "\n";
}

std::vector<LogContact> contactsFromCsv(std::string_view text)
{
    std::vector<std::string> wanted{"DEL"};
    for (const auto& spec : logFieldSpecs())
        wanted.push_back(spec.name);
    return itemsFromCsv<LogContact>(text, wanted, [](LogContact& contact, const std::string& name, std::string value) {
        if (name == "DEL") {
            // Only a value that is exactly "*" after trimming marks the record as deleted.
            contact.deleted = trimmed(value) == "*";
            return;
        }
        for (const auto& spec : logFieldSpecs()) {
            if (name != spec.name)
                continue;
            if (name == "DATE")
                value = storedDate(std::move(value));
            // A spec without a fixed width is checked against kMaxQthWidth here. makeLogFromCsv
            // later checks QTH again against the width chosen for the log.
            checkFits(value, spec.width ? spec.width : kMaxQthWidth, name);
            contact.*spec.member = std::move(value);
        }
    });
}

std::vector<MasterPlace> placesFromCsv(std::string_view text)
{
    return itemsFromCsv<MasterPlace>(
        text, {"DEL", "CODE", "QTH", "KANA"}, [](MasterPlace& place, const std::string& name, std::string value) {
            if (name == "DEL") {
                place.deleted = trimmed(value) == "*";
            } else if (name == "CODE") {
                checkFits(value, kMasterCodeWidth, name);
                place.code = std::move(value);
            } else if (name == "QTH") {
                checkFits(value, kMasterQthWidth, name);
                place.qth = std::move(value);
            } else {
                checkFits(value, kMasterReadingWidth, name);
                place.reading = std::move(value);
            }
        });
}

std::string logToCsv(const std::vector<LogContact>& contacts)
{
    CsvRow header{"REC", "DEL"};
    for (const auto& spec : logFieldSpecs())
        header.push_back(spec.name);
    std::string csv = csvLine(header);
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        // REC numbers the records from 1 in vector order, deleted ones included.
        CsvRow row{std::to_string(i + 1), contacts[i].deleted ? "*" : ""};
        for (const auto& spec : logFieldSpecs())
            row.push_back(sjisToUtf8Escaped(contacts[i].*spec.member));
        csv += csvLine(row);
    }
    return csv;
}

std::string masterToCsv(const std::vector<MasterPlace>& places)
{
    std::string csv = csvLine({"REC", "DEL", "CODE", "QTH", "KANA"});
    for (std::size_t i = 0; i < places.size(); ++i) {
        csv += csvLine({std::to_string(i + 1), places[i].deleted ? "*" : "", sjisToUtf8Escaped(places[i].code),
                        sjisToUtf8Escaped(places[i].qth), sjisToUtf8Escaped(places[i].reading)});
    }
    return csv;
}

void makeLogFromCsv(const std::filesystem::path& csvFile, const std::filesystem::path& folder, int qthWidth)
{
    const auto contacts = contactsFromCsv(readWholeFile(csvFile));
    for (std::size_t i = 0; i < contacts.size(); ++i)
        checkFits(contacts[i].qth, static_cast<std::size_t>(qthWidth), "QTH of row " + std::to_string(i + 2));
    writeLog(logPath(folder), contacts, qthWidth);
}

void makeMasterFromCsv(const std::filesystem::path& csvFile, const std::filesystem::path& folder)
{
    writeMaster(masterPath(folder), placesFromCsv(readWholeFile(csvFile)));
}

} // namespace hamlog
