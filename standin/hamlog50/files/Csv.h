#pragma once
// CSV files of contacts and places: UTF-8, a header row naming the fields
// (in any order, case ignored; unknown columns such as NOTE are ignored),
// quoted values may hold commas, quotes ("") and line breaks. Inside values
// "\xHH" stands for one byte and "\\" for a backslash, so that any stored
// byte can be written (see Encoding.h).
//
// Log columns: the log's field names (CALL, DATE, TIME, CODE, GL, QSL, HIS,
// MY, FREQ, MODE, NAME, QTH, RMK1, RMK2), DEL ("*" for a deleted record),
// and in dumps REC, the record number. A DATE of the form yyyy/mm/dd is
// stored as yy/mm/dd. Master columns: CODE, QTH, KANA, DEL.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/LogFiles.h"

namespace hamlog {

class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using CsvRow = std::vector<std::string>;

// Rows of a CSV text; a byte-order mark, empty lines and "\r\n" line ends
// are accepted. Throws CsvError for an unclosed quote.
std::vector<CsvRow> parseCsv(std::string_view text);
// One value, quoted when it needs to be.
std::string csvValue(std::string_view value);
std::string csvLine(const CsvRow& values);

// Contacts and places read from CSV text; throws CsvError (with the line
// number) for a value that cannot be stored.
std::vector<LogContact> contactsFromCsv(std::string_view text);
std::vector<MasterPlace> placesFromCsv(std::string_view text);

// The whole log as CSV: header REC,DEL,CALL,...,RMK2, one line per record.
// Lossless: contactsFromCsv of it gives the stored texts back.
std::string logToCsv(const std::vector<LogContact>& contacts);
std::string masterToCsv(const std::vector<MasterPlace>& places);

// Makes HAMLOG.hdb or HAMLOG.mst in `folder` from a CSV file.
void makeLogFromCsv(const std::filesystem::path& csvFile, const std::filesystem::path& folder,
                    int qthWidth = kDefaultQthWidth);
void makeMasterFromCsv(const std::filesystem::path& csvFile, const std::filesystem::path& folder);

} // namespace hamlog
