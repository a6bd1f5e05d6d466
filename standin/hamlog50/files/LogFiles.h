#pragma once
// The two tables of a HAMLOG folder: the log HAMLOG.hdb (one record per
// contact) and the master HAMLOG.mst (location codes and place names), plus
// the lock file that marks the folder as in use.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/Dbf.h"

namespace hamlog {

inline constexpr const char* kLogFileName = "HAMLOG.hdb";
inline constexpr const char* kMasterFileName = "HAMLOG.mst";
inline constexpr const char* kLockFileName = "HAMLOG.lck";

std::filesystem::path logPath(const std::filesystem::path& folder);
std::filesystem::path masterPath(const std::filesystem::path& folder);
std::filesystem::path lockPath(const std::filesystem::path& folder);
// True while a lock file marks the folder as in use.
bool folderLocked(const std::filesystem::path& folder);

// One contact; every text Shift-JIS, as stored without trailing spaces.
struct LogContact {
    std::string call, date, time, code, gl, qsl, his;
    std::string my, freq, mode, name, qth, remarks1, remarks2;
    bool deleted = false;

    bool operator==(const LogContact&) const = default;
};

inline constexpr int kLogFieldCount = 14;
inline constexpr int kQthField = 11;  // position of QTH among the log's fields
inline constexpr int kDefaultQthWidth = 60;
inline constexpr int kMaxQthWidth = 254;

// The log's fields in table order: dBASE name and width, and the member of
// LogContact that holds it. The QTH width is chosen when the log is made.
struct LogFieldSpec {
    const char* name;
    std::uint8_t width;  // 0 for QTH: the log's own choice
    std::string LogContact::*member;
};
const std::array<LogFieldSpec, kLogFieldCount>& logFieldSpecs();
std::vector<DbfField> logFields(int qthWidth = kDefaultQthWidth);

// Reads a log record's fields by name; throws DbfError when the table lacks
// one of the log's fields or has it wider than a contact can hold.
class LogSchema {
public:
    explicit LogSchema(const DbfTable& table);

    LogContact contact(std::string_view record) const;
    // The record bytes of `contact`: `base` (a record of this table) with the
    // log's fields replaced, or a blank record when `base` is empty. Throws
    // DbfError for a text longer than its field.
    std::string record(const LogContact& contact, std::string_view base = {}) const;
    int qthWidth() const { return fields_[kQthField].width; }
    const DbfField& field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
    const std::vector<DbfField>& tableFields() const { return tableFields_; }

private:
    std::array<DbfField, kLogFieldCount> fields_;
    std::vector<DbfField> tableFields_;
};

void writeLog(const std::filesystem::path& file, const std::vector<LogContact>& contacts,
              int qthWidth = kDefaultQthWidth);
std::vector<LogContact> readLog(const std::filesystem::path& file);

// One place of the master file.
struct MasterPlace {
    std::string code, qth, reading;
    bool deleted = false;

    bool operator==(const MasterPlace&) const = default;
};

inline constexpr int kMasterCodeWidth = 6;
inline constexpr int kMasterQthWidth = 34;
inline constexpr int kMasterReadingWidth = 16;
std::vector<DbfField> masterFields();

void writeMaster(const std::filesystem::path& file, const std::vector<MasterPlace>& places);
std::vector<MasterPlace> readMaster(const std::filesystem::path& file);

} // namespace hamlog
