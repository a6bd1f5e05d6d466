/*
 * Reads and writes dBASE III tables that hold only character fields. layOutFields validates names
 * and widths and assigns each field's offset after the deletion flag, and dbfHeader and dbfRecord
 * build the bytes from that layout. DbfTable::open checks the header and descriptors against the
 * stored record length, then reads or rewrites records by number at computed offsets. DbfWriter
 * collects the header and records in pending_ and writes them in chunks. Its calls must run in the
 * order constructor, append as many times as needed, then finish: until finish runs, the file's
 * header says 0 records and the end byte is missing.
 */
#include "files/Dbf.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>

namespace hamlog {
namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kNameRoom = 11;
constexpr std::size_t kMaxNameLength = 10;
// Pending bytes are written out once they reach 1 MiB, which is 1,048,576 bytes.
constexpr std::size_t kPendingLimit = 1 << 20;

void putUint16(std::string& bytes, std::size_t at, std::size_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void putUint32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads little-endian values: the bytes 0x10 0x02 give 0x0210, which is 528.
std::uint32_t getUint(const unsigned char* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// One descriptor per field plus the 0x0D terminator: 14 fields give 32 + 448 + 1 = 481 bytes.
std::size_t headerLengthFor(std::size_t fieldCount) { return kHeaderSize + kDescriptorSize * fieldCount + 1; }

std::size_t recordLengthFor(const std::vector<DbfField>& fields)
{
    std::size_t length = 1;
    for (const auto& field : fields)
        length += field.width;
    return length;
}

// Today as dBASE keeps it: years since 1900, month, day.
void putToday(std::string& header)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    // tm_year counts years since 1900 and is capped at 255 to fit one byte. tm_mon starts at 0, so
    // one is added.
    header[1] = static_cast<char>(std::min(parts.tm_year, 255));
    header[2] = static_cast<char>(parts.tm_mon + 1);
    header[3] = static_cast<char>(parts.tm_mday);
}

} // namespace

std::vector<DbfField> layOutFields(std::vector<DbfField> fields)
{
    if (fields.empty())
        throw DbfError("a table needs at least one field");
    // Offsets start at 1 because byte 0 is the deletion flag. Widths 10 and 8 give offsets 1 and
    // 11 and a record length of 19.
    std::size_t offset = 1;
    for (auto& field : fields) {
        if (field.name.empty() || field.name.size() > kMaxNameLength)
            throw DbfError("field name \"" + field.name + "\" must have 1 to 10 characters");
        if (field.width == 0 || field.width > 254)
            throw DbfError("field " + field.name + " must be 1 to 254 bytes wide");
        field.offset = offset;
        offset += field.width;
    }
    // The final offset equals the record length, which the header stores in 16 bits.
    if (offset > std::numeric_limits<std::uint16_t>::max())
        throw DbfError("records too long");
    return fields;
}

std::string dbfHeader(const std::vector<DbfField>& fields, std::uint32_t recordCount)
{
    std::string header(headerLengthFor(fields.size()), '\0');
    header[0] = static_cast<char>(kDbfVersion);
    putToday(header);
    putUint32(header, 4, recordCount);
    putUint16(header, 8, header.size());
    putUint16(header, 10, recordLengthFor(fields));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t at = kHeaderSize + kDescriptorSize * i;
        // The name is copied without a terminator. The zero-filled header supplies it, and a
        // 10-character name still leaves byte 10 as zero.
        std::memcpy(header.data() + at, fields[i].name.data(), fields[i].name.size());
        header[at + 11] = 'C';
        header[at + 16] = static_cast<char>(fields[i].width);
    }
    header.back() = static_cast<char>(kDbfHeaderEnd);
    return header;
}

std::string dbfRecord(const std::vector<DbfField>& fields, const std::vector<std::string_view>& values, bool deleted)
{
    if (values.size() != fields.size())
        throw DbfError("a record needs one value per field");
    // Filling the record with spaces first supplies the padding for every shorter value.
    std::string record(recordLengthFor(fields), ' ');
    record[0] = deleted ? kDeletedRecord : kLiveRecord;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (values[i].size() > fields[i].width)
            throw DbfError("\"" + std::string(values[i]) + "\" is longer than field " + fields[i].name + " (" +
                           std::to_string(fields[i].width) + " bytes)");
        std::memcpy(record.data() + fields[i].offset, values[i].data(), values[i].size());
    }
    return record;
}

std::string_view dbfFieldText(std::string_view record, const DbfField& field)
{
    // Trailing spaces are dropped, so a stored value that ends in spaces comes back without them.
    std::string_view text = record.substr(field.offset, field.width);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

DbfTable DbfTable::open(const std::filesystem::path& path, File::Mode mode)
{
    DbfTable table;
    table.file_ = File::open(path, mode);
    if (!table.file_)
        throw DbfMissingError("cannot open " + path.string());
    unsigned char header[kHeaderSize];
    if (table.file_.readAt(0, header, sizeof header) != sizeof header || header[0] != kDbfVersion)
        throw DbfError(path.string() + " is no dBASE III table");
    table.recordCount_ = getUint(header + 4, 4);
    table.headerLength_ = getUint(header + 8, 2);
    table.recordLength_ = getUint(header + 10, 2);
    // The header must hold at least one descriptor (65 bytes), and the bytes after the 32-byte
    // header, minus the terminator, must be whole descriptors.
    if (table.headerLength_ < headerLengthFor(1) || (table.headerLength_ - kHeaderSize - 1) % kDescriptorSize != 0)
        throw DbfError(path.string() + " has a damaged header");

    std::string descriptors(table.headerLength_ - kHeaderSize, '\0');
    if (table.file_.readAt(kHeaderSize, descriptors.data(), descriptors.size()) != descriptors.size() ||
        static_cast<unsigned char>(descriptors.back()) != kDbfHeaderEnd)
        throw DbfError(path.string() + " has a damaged header");

    std::vector<DbfField> fields;
    // The size is 32 × n + 1, so the condition stops before the terminator byte after n
    // descriptors.
    for (std::size_t at = 0; at + kDescriptorSize < descriptors.size(); at += kDescriptorSize) {
        const char* name = descriptors.data() + at;
        DbfField field;
        // strnlen caps an unterminated name at 11 bytes, and layOutFields then rejects it as
        // longer than 10.
        field.name.assign(name, strnlen(name, kNameRoom));
        field.width = static_cast<std::uint8_t>(descriptors[at + 16]);
        if (descriptors[at + 11] != 'C')
            throw DbfError(path.string() + ": field " + field.name + " is not a character field");
        fields.push_back(field);
    }
    try {
        table.fields_ = layOutFields(std::move(fields));
    } catch (const DbfError& error) {
        throw DbfError(path.string() + ": " + error.what());
    }
    // The header's record length must equal the flag byte plus the sum of the field widths read
    // from the descriptors.
    if (recordLengthFor(table.fields_) != table.recordLength_)
        throw DbfError(path.string() + ": the record length does not match the fields");
    return table;
}

const DbfField* DbfTable::field(std::string_view name) const
{
    const auto found = std::find_if(fields_.begin(), fields_.end(), [&](const DbfField& f) { return f.name == name; });
    return found == fields_.end() ? nullptr : &*found;
}

std::uint64_t DbfTable::recordOffset(std::uint32_t number) const
{
    // Record 1 starts right after the header: with a header length of 481 and a record length of
    // 19, record 3 starts at 481 + 38 = 519.
    return headerLength_ + static_cast<std::uint64_t>(number - 1) * recordLength_;
}

std::uint32_t DbfTable::currentRecordCount() const
{
    // Reads the header bytes from the file each time and returns 0 on a short read.
    unsigned char count[4];
    if (file_.readAt(4, count, sizeof count) != sizeof count)
        return 0;
    return getUint(count, 4);
}

bool DbfTable::readRecord(std::uint32_t number, std::string& bytes) const
{
    return readRecords(number, 1, bytes);
}

bool DbfTable::readRecords(std::uint32_t first, std::uint32_t count, std::string& bytes) const
{
    // The range is checked against the count read at open, written so that nothing overflows. With
    // 5 records, first 4 and count 2 is accepted, count 3 is rejected, and first 6 fails because
    // count exceeds 0.
    if (first == 0 || count == 0 || first - 1 > recordCount_ || count > recordCount_ - (first - 1))
        return false;
    bytes.resize(recordLength_ * count);
    return file_.readAt(recordOffset(first), bytes.data(), bytes.size()) == bytes.size();
}

bool DbfTable::rewriteRecord(std::uint32_t number, std::string_view bytes)
{
    if (number == 0 || number > recordCount_ || bytes.size() != recordLength_)
        return false;
    // Success needs both the write and the flush to succeed.
    return file_.writeAt(recordOffset(number), bytes.data(), bytes.size()) && file_.flush();
}

DbfWriter::DbfWriter(const std::filesystem::path& path, std::vector<DbfField> fields)
    : path_(path), file_(File::open(path, File::Mode::Create)), fields_(layOutFields(std::move(fields)))
{
    if (!file_)
        throw DbfError("cannot create " + path.string());
    // A header with count 0 goes first into pending_, so it lands at offset 0. finish overwrites
    // it later.
    pending_ = dbfHeader(fields_, 0);
}

void DbfWriter::append(const std::vector<std::string_view>& values, bool deleted)
{
    // The header's record count is a 32-bit field.
    if (count_ == std::numeric_limits<std::uint32_t>::max())
        throw DbfError("too many records");
    pending_ += dbfRecord(fields_, values, deleted);
    ++count_;
    if (pending_.size() >= kPendingLimit)
        writePending();
}

void DbfWriter::finish()
{
    pending_ += static_cast<char>(kDbfFileEnd);
    writePending();
    // Rewriting the header at offset 0 with the real count is what makes the table readable.
    // Without finish it still says 0 records.
    const std::string header = dbfHeader(fields_, count_);
    if (!file_.writeAt(0, header.data(), header.size()) || !file_.flush())
        throw DbfError("cannot write " + path_.string());
    file_.close();
}

void DbfWriter::writePending()
{
    // written_ is the running file offset, so successive chunks follow one another on disk.
    if (!file_.writeAt(written_, pending_.data(), pending_.size()))
        throw DbfError("cannot write " + path_.string());
    written_ += pending_.size();
    pending_.clear();
}

} // namespace hamlog
