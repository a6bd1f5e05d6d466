#pragma once
// dBASE III tables: a 32-byte header, one 32-byte descriptor per field, the
// byte 0x0D, then fixed-length records (a deletion flag, ' ' or '*', followed
// by the fields' bytes) and the end byte 0x1A. Only character fields: text
// padded with spaces to the field's width.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/File.h"

namespace hamlog {

// A table that cannot be opened, read or written.
class DbfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The table's file is missing or cannot be opened.
class DbfMissingError : public DbfError {
public:
    using DbfError::DbfError;
};

struct DbfField {
    std::string name;        // at most 10 characters
    std::uint8_t width = 0;  // 1 to 254
    std::size_t offset = 0;  // of the field's first byte in a record, after the flag
};

inline constexpr unsigned char kDbfVersion = 0x03;
inline constexpr unsigned char kDbfHeaderEnd = 0x0D;
inline constexpr unsigned char kDbfFileEnd = 0x1A;
inline constexpr char kLiveRecord = ' ';
inline constexpr char kDeletedRecord = '*';

// Assigns the offsets; throws DbfError for a name or width dBASE cannot hold.
std::vector<DbfField> layOutFields(std::vector<DbfField> fields);

// The header bytes of a table with these fields and `recordCount` records.
std::string dbfHeader(const std::vector<DbfField>& fields, std::uint32_t recordCount);

// One record: the flag and every value padded with spaces to its field's
// width. Throws DbfError for a value longer than its field.
std::string dbfRecord(const std::vector<DbfField>& fields, const std::vector<std::string_view>& values, bool deleted);

// A field's text inside record bytes (flag first), without trailing spaces.
std::string_view dbfFieldText(std::string_view record, const DbfField& field);

// An open table file.
class DbfTable {
public:
    // Reads and checks the header; throws DbfError when the file is missing
    // or its header is damaged.
    static DbfTable open(const std::filesystem::path& path, File::Mode mode = File::Mode::Read);

    const std::vector<DbfField>& fields() const { return fields_; }
    // nullptr when the table has no field of that name.
    const DbfField* field(std::string_view name) const;
    std::uint32_t recordCount() const { return recordCount_; }
    std::size_t recordLength() const { return recordLength_; }
    std::uint64_t recordOffset(std::uint32_t number) const;

    // The header's record count, read again from the file (another program
    // may have added records since the table was opened).
    std::uint32_t currentRecordCount() const;
    // Record `number` (from 1) with its flag; false when it is out of range
    // or the file ends inside it.
    bool readRecord(std::uint32_t number, std::string& bytes) const;
    // `count` records from `first` into `bytes`; false on a short read.
    bool readRecords(std::uint32_t first, std::uint32_t count, std::string& bytes) const;
    // Rewrites record `number` in place and flushes it to the disk.
    bool rewriteRecord(std::uint32_t number, std::string_view bytes);

private:
    File file_;
    std::vector<DbfField> fields_;
    std::uint32_t recordCount_ = 0;
    std::size_t headerLength_ = 0;
    std::size_t recordLength_ = 0;
};

// Writes a new table record by record, without holding it in memory.
class DbfWriter {
public:
    // Creates (or empties) the file; throws DbfError on failure.
    DbfWriter(const std::filesystem::path& path, std::vector<DbfField> fields);
    ~DbfWriter() = default;
    DbfWriter(const DbfWriter&) = delete;
    DbfWriter& operator=(const DbfWriter&) = delete;

    const std::vector<DbfField>& fields() const { return fields_; }
    void append(const std::vector<std::string_view>& values, bool deleted = false);
    // Writes the end byte and the final header; the table is complete only
    // after this.
    void finish();

private:
    void writePending();

    std::filesystem::path path_;
    File file_;
    std::vector<DbfField> fields_;
    std::string pending_;
    std::uint64_t written_ = 0;
    std::uint32_t count_ = 0;
};

} // namespace hamlog
