/*
 * Builds and reads sorted index files over a DBF table. KeyExpression turns a "+"-joined list of
 * field names into fixed-width keys by concatenating each field's raw bytes, with a DATE field
 * replaced by the four-byte key from dateKey. buildIndex reads the table in chunks and keys every
 * live record; SortedIndex orders those keys together with their record numbers. serialize and
 * parse write and read a twelve-byte header followed by fixed-size entries, and findPrefix
 * binary-searches the sorted keys. makeIndexFile and readIndexFile tie these to files, and the
 * index file is replaced whole.
 */
#include "files/IndexFile.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "files/File.h"

namespace hamlog {
namespace {

// The first four bytes of every index file.
constexpr char kMagic[4] = {'H', 'L', 'N', 'X'};
// Header layout: the magic, a 2-byte key length, 2 zero bytes and a 4-byte entry count, all
// little-endian.
constexpr std::size_t kFileHeaderSize = 12;
constexpr std::size_t kRecordNumberSize = 4;
// Records per readRecords call in buildIndex, which bounds the chunk buffer to that many records.
constexpr std::uint32_t kRecordsPerRead = 8192;

// Anything but exactly two decimal digits counts as 0.
int twoDigits(std::string_view text)
{
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return 0;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// Appends the low count bytes, least significant first; 0x0102 with count 2 gives 0x02 then 0x01.
void putUint(std::string& out, std::uint32_t value, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads the bytes back from the most significant down; the bytes 0x02 0x01 give 0x0102.
std::uint32_t getUint(std::string_view bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

// Turns "yy/mm/dd" into century, year, month and day bytes, so that memcmp sorts the keys by date.
// Years 50 to 99 are taken as the 1900s and 00 to 49 as the 2000s: "99/12/31" gives 19,99,12,31,
// which sorts before 20,24,3,5 from "24/03/05". Missing or non-digit parts become 0.
std::array<unsigned char, 4> dateKey(std::string_view date)
{
    const auto part = [&](std::size_t at) { return date.size() >= at + 2 ? twoDigits(date.substr(at, 2)) : 0; };
    const int year = part(0);
    return {static_cast<unsigned char>(year > 49 ? 19 : 20), static_cast<unsigned char>(year),
            static_cast<unsigned char>(part(3)), static_cast<unsigned char>(part(6))};
}

// Splits at each '+'; every name must equal a field name exactly, without trimming, or the result
// is nullopt. The key length adds the field widths, with DATE counted as 4, so a field of width 7
// followed by DATE gives 11.
std::optional<KeyExpression> KeyExpression::parse(std::string_view expression, const std::vector<DbfField>& fields)
{
    KeyExpression result;
    while (true) {
        const std::size_t plus = expression.find('+');
        const std::string_view name = expression.substr(0, plus);
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const DbfField& f) { return f.name == name; });
        if (field == fields.end())
            return std::nullopt;
        // Only a field named exactly DATE gets the date key; every other field keeps its raw
        // bytes.
        const bool date = name == "DATE";
        result.parts_.push_back({*field, date});
        result.keyLength_ += date ? 4 : field->width;
        if (plus == std::string_view::npos)
            break;
        expression.remove_prefix(plus + 1);
    }
    return result;
}

// Appends exactly keyLength() bytes, provided the record reaches every field's offset plus width.
void KeyExpression::appendKey(std::string_view record, std::string& out) const
{
    for (const auto& part : parts_) {
        const std::string_view bytes = record.substr(part.field.offset, part.field.width);
        if (part.date) {
            const auto key = dateKey(bytes);
            out.append(reinterpret_cast<const char*>(key.data()), key.size());
        } else {
            out += bytes;
        }
    }
}

// Rejects a key string that is not exactly count * keyLength bytes. It sorts positions by key
// bytes and breaks ties by record number, so equal keys stay in record order and the same table
// always gives the same index. It then copies keys and records in that order.
SortedIndex::SortedIndex(std::size_t keyLength, std::string keys, std::vector<std::uint32_t> records)
    : keyLength_(keyLength)
{
    const std::size_t count = records.size();
    if (keys.size() != count * keyLength)
        throw IndexError("one key per record needed");
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    const char* base = keys.data();
    // Sorting a permutation leaves the flat key string in place during the sort; the copy loop
    // below applies the order once.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int byKey = std::memcmp(base + std::size_t{a} * keyLength, base + std::size_t{b} * keyLength, keyLength);
        return byKey != 0 ? byKey < 0 : records[a] < records[b];
    });
    keys_.resize(keys.size());
    records_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(keys_.data() + i * keyLength, base + std::size_t{order[i]} * keyLength, keyLength);
        records_[i] = records[order[i]];
    }
}

// Position must be below size(); the view points into keys_.
std::string_view SortedIndex::key(std::size_t position) const
{
    return std::string_view(keys_).substr(position * keyLength_, keyLength_);
}

// A lower-bound search for the first key whose leading bytes are not less than the prefix. Sorting
// makes all keys with the prefix contiguous from there, so one comparison decides. npos when none
// match or the prefix is longer than a key.
std::size_t SortedIndex::findPrefix(std::string_view prefix) const
{
    if (prefix.size() > keyLength_)
        return npos;
    std::size_t low = 0;
    std::size_t high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        // string_view comparison goes through char_traits<char>, which compares bytes as unsigned
        // char, the same order as the memcmp used for sorting.
        if (key(middle).substr(0, prefix.size()) < prefix)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < size() && key(low).substr(0, prefix.size()) == prefix)
        return low;
    return npos;
}

std::string SortedIndex::serialize() const
{
    // Key length 8 and 3 entries give 12 + 3 * (8 + 4) = 48 bytes.
    std::string bytes(kMagic, sizeof kMagic);
    putUint(bytes, static_cast<std::uint32_t>(keyLength_), 2);
    // The two bytes after the key length are written as zero and are never read.
    putUint(bytes, 0, 2);
    putUint(bytes, static_cast<std::uint32_t>(size()), 4);
    bytes.reserve(kFileHeaderSize + size() * (keyLength_ + kRecordNumberSize));
    for (std::size_t i = 0; i < size(); ++i) {
        bytes += key(i);
        putUint(bytes, records_[i], kRecordNumberSize);
    }
    return bytes;
}

// Checks the magic, a nonzero key length and a size of exactly header plus count entries, then
// requires keys in non-decreasing order so that findPrefix works. The order of record numbers
// among equal keys is not checked.
SortedIndex SortedIndex::parse(std::string_view bytes)
{
    if (bytes.size() < kFileHeaderSize || bytes.substr(0, 4) != std::string_view(kMagic, sizeof kMagic))
        throw IndexError("not an index file");
    SortedIndex index;
    index.keyLength_ = getUint(bytes, 4, 2);
    const std::size_t count = getUint(bytes, 8, 4);
    const std::size_t entrySize = index.keyLength_ + kRecordNumberSize;
    // The division test rejects a count too large for the remaining bytes before the
    // multiplication in the size test is used.
    if (index.keyLength_ == 0 || (bytes.size() - kFileHeaderSize) / entrySize < count ||
        bytes.size() - kFileHeaderSize != count * entrySize)
        throw IndexError("the index file is damaged");
    index.keys_.reserve(count * index.keyLength_);
    index.records_.reserve(count);
    for (std::size_t at = kFileHeaderSize; at < bytes.size(); at += entrySize) {
        index.keys_ += bytes.substr(at, index.keyLength_);
        index.records_.push_back(getUint(bytes, at + index.keyLength_, kRecordNumberSize));
    }
    for (std::size_t i = 1; i < count; ++i) {
        if (index.key(i) < index.key(i - 1))
            throw IndexError("the index file is not in order");
    }
    return index;
}

// Reads records 1 to count in chunks: 10000 records give reads of 8192 from record 1 and of 1808
// from record 8193. Record numbers are 1-based; deleted records are skipped, and any other flag
// but live throws.
SortedIndex buildIndex(const DbfTable& table, const KeyExpression& expression)
{
    const std::uint32_t count = table.recordCount();
    std::string keys;
    keys.reserve(std::size_t{count} * expression.keyLength());
    std::vector<std::uint32_t> records;
    records.reserve(count);
    std::string chunk;
    for (std::uint32_t first = 1; first <= count; first += kRecordsPerRead) {
        const std::uint32_t many = std::min(kRecordsPerRead, count - first + 1);
        if (!table.readRecords(first, many, chunk))
            throw DbfError("the table ends before its last record");
        for (std::uint32_t i = 0; i < many; ++i) {
            const std::string_view record = std::string_view(chunk).substr(i * table.recordLength(), table.recordLength());
            // Deleted records get no entry in the index.
            if (record[0] == kDeletedRecord)
                continue;
            if (record[0] != kLiveRecord)
                throw DbfError("record " + std::to_string(first + i) + " is damaged");
            expression.appendKey(record, keys);
            records.push_back(first + i);
        }
    }
    return SortedIndex(expression.keyLength(), std::move(keys), std::move(records));
}

void makeIndexFile(const std::filesystem::path& dataFile, std::string_view expression,
                   const std::filesystem::path& indexFile)
{
    // The expression is checked against this table's own fields.
    const DbfTable table = DbfTable::open(dataFile);
    const auto key = KeyExpression::parse(expression, table.fields());
    if (!key)
        throw IndexError("unknown key expression \"" + std::string(expression) + "\"");
    // replaceFile writes a temporary file first, so a reader never sees a partly written index.
    replaceFile(indexFile, buildIndex(table, *key).serialize());
}

SortedIndex readIndexFile(const std::filesystem::path& indexFile)
{
    // parse checks the header, size and key order before the index is used.
    return SortedIndex::parse(readWholeFile(indexFile));
}

} // namespace hamlog
