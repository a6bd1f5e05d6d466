#pragma once
// Sorted indexes over a table and their file format.
//
// An index file holds:
//   bytes 0-3   "HLNX"
//   bytes 4-5   key length K, unsigned 16-bit little-endian
//   bytes 6-7   zero
//   bytes 8-11  entry count N, unsigned 32-bit little-endian
//   then N entries of K key bytes and a 32-bit little-endian record number,
//   in ascending order of the key bytes (unsigned), equal keys by record.
// Deleted records have no entry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/Dbf.h"

namespace hamlog {

class IndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 4-byte key of a "yy/mm/dd" date: century, year in century, month and
// day as binary numbers; years above 49 are 19yy, the others 20yy. A part
// that is not two digits counts as 0.
std::array<unsigned char, 4> dateKey(std::string_view date);

// A key expression: field names joined by "+", e.g. "DATE+TIME" or "QTH".
// A field named DATE contributes its dateKey, every other field its bytes
// as stored (padded to the field's width).
class KeyExpression {
public:
    // nullopt when the expression names no field or a field the table lacks.
    static std::optional<KeyExpression> parse(std::string_view expression, const std::vector<DbfField>& fields);

    std::size_t keyLength() const { return keyLength_; }
    // Appends the key of `record` (flag first) to `out`.
    void appendKey(std::string_view record, std::string& out) const;

private:
    struct Part {
        DbfField field;
        bool date = false;
    };
    std::vector<Part> parts_;
    std::size_t keyLength_ = 0;
};

class SortedIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    SortedIndex() = default;
    // Takes keys (count * keyLength bytes) and their record numbers in any
    // order and sorts them.
    SortedIndex(std::size_t keyLength, std::string keys, std::vector<std::uint32_t> records);

    std::size_t keyLength() const { return keyLength_; }
    std::size_t size() const { return records_.size(); }
    std::string_view key(std::size_t position) const;
    std::uint32_t record(std::size_t position) const { return records_[position]; }
    // Position of the first entry whose key begins with `prefix`, or npos
    // (also when the prefix is longer than the keys).
    std::size_t findPrefix(std::string_view prefix) const;

    std::string serialize() const;
    // Throws IndexError for bytes that are no index file.
    static SortedIndex parse(std::string_view bytes);

private:
    std::size_t keyLength_ = 0;
    std::string keys_;
    std::vector<std::uint32_t> records_;
};

// Index of every live record of `table` by `expression`. Throws DbfError
// when a record cannot be read.
SortedIndex buildIndex(const DbfTable& table, const KeyExpression& expression);

// Builds the index of the table file `dataFile` and writes it to
// `indexFile`. Throws DbfError or IndexError.
void makeIndexFile(const std::filesystem::path& dataFile, std::string_view expression,
                   const std::filesystem::path& indexFile);

SortedIndex readIndexFile(const std::filesystem::path& indexFile);

} // namespace hamlog
