/*
 * Reads and edits a contact record image held in a caller's buffer. Seven texts lie at fixed
 * offsets, and each must end with a zero byte before the next field's offset, or before the end of
 * the text area. Seven more are reached through 32-bit little-endian addresses stored in the
 * record. An address counts only when, taken relative to the buffer's own low 32-bit address, it
 * lands inside the text area. readLogRecord gives nothing when any field fails these tests. The
 * writers cut texts to their limits and write them in place, and prepareUpdateBuffers readies a
 * block and a saved copy whose addresses each point into themselves.
 */
#include "loglib/LogRecord.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "loglib/Blocks.h"
#include "text/SjisText.h"

namespace tokoroya::loglib {
namespace {

using namespace record;

constexpr std::array<std::size_t, 7> kAddressFields = {
    kMyAddress, kFreqAddress, kModeAddress, kNameAddress, kQthAddress, kRemarks1Address, kRemarks2Address,
};
// The seven addresses sit back to back at four bytes each, so prepareUpdateBuffers can restore
// them all with one copy of this range.
static_assert(kAddressesEnd - kMyAddress == kAddressFields.size() * 4);

// The text starting at `begin`, which must end with a terminator before
// `end`; nullopt when no zero byte lies in [begin, end).
std::optional<std::string> terminatedText(const unsigned char* record, std::size_t begin, std::size_t end)
{
    const unsigned char* first = record + begin;
    const unsigned char* last = record + end;
    const unsigned char* terminator = std::find(first, last, 0);
    if (terminator == last)
        return std::nullopt;
    return std::string(first, terminator);
}

std::optional<std::string> addressedText(const unsigned char* record, std::size_t addressOffset)
{
    const auto offset = addressedTextOffset(record, addressOffset);
    if (!offset)
        return std::nullopt;
    // An addressed text may run anywhere up to the end of the text area, not just up to the next
    // field.
    return terminatedText(record, *offset, kTextAreaEnd);
}

// Copies `text` and its terminator to `offset`; the caller has made sure it fits.
void putText(unsigned char* record, std::size_t offset, std::string_view text)
{
    std::memcpy(record + offset, text.data(), text.size());
    record[offset + text.size()] = 0;
}

} // namespace

std::uint32_t readAddress(const unsigned char* record, std::size_t offset)
{
    const unsigned char* bytes = record + offset;
    // Little-endian: the bytes 10 20 30 40 give 0x40302010.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
           | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void writeAddress(unsigned char* record, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t lowAddress(const void* buffer)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(buffer));
}

std::optional<std::size_t> addressedTextOffset(const unsigned char* record, std::size_t addressOffset)
{
    // Unsigned 32-bit arithmetic: an address below the record wraps to a
    // large offset and is refused like one beyond it.
    const std::uint32_t offset = readAddress(record, addressOffset) - lowAddress(record);
    // Example: with the record at low address 0x1000, a stored 0x1200 gives offset 0x200, which
    // passes only when it lies inside the text area. A stored 0x0F00 gives 0xFFFFFF00 and is
    // refused.
    if (offset < kTextArea || offset >= kTextAreaEnd)
        return std::nullopt;
    return offset;
}

std::optional<LogFields> readLogRecord(const unsigned char* record)
{
    auto call = terminatedText(record, kCall, kDate);
    auto date = terminatedText(record, kDate, kTime);
    auto time = terminatedText(record, kTime, kCode);
    auto code = terminatedText(record, kCode, kGL);
    auto gl = terminatedText(record, kGL, kQsl);
    auto qsl = terminatedText(record, kQsl, kTextArea);
    auto his = terminatedText(record, kTextArea, kTextAreaEnd);
    auto my = addressedText(record, kMyAddress);
    auto freq = addressedText(record, kFreqAddress);
    auto mode = addressedText(record, kModeAddress);
    auto name = addressedText(record, kNameAddress);
    auto qth = addressedText(record, kQthAddress);
    auto remarks1 = addressedText(record, kRemarks1Address);
    auto remarks2 = addressedText(record, kRemarks2Address);
    if (!call || !date || !time || !code || !gl || !qsl || !his || !my || !freq || !mode || !name || !qth
        || !remarks1 || !remarks2)
        return std::nullopt;

    LogFields fields;
    fields.call = std::move(*call);
    fields.date = std::move(*date);
    fields.time = std::move(*time);
    fields.code = std::move(*code);
    fields.gl = std::move(*gl);
    fields.qsl = std::move(*qsl);
    fields.his = std::move(*his);
    fields.my = std::move(*my);
    fields.freq = std::move(*freq);
    fields.mode = std::move(*mode);
    fields.name = std::move(*name);
    fields.qth = std::move(*qth);
    fields.remarks1 = std::move(*remarks1);
    fields.remarks2 = std::move(*remarks2);
    // The QTH limit is a byte of the record itself, so it ranges from 0 to 255; writeQth reads the
    // same byte.
    fields.qthMaxLength = record[kQthMaxLength];
    return fields;
}

std::string writeCode(unsigned char* record, std::string_view code)
{
    // The returned string is the part actually written, so a caller can keep what the record now
    // holds. putText adds a terminator after it, so the field takes up to kCodeMaxBytes + 1 bytes.
    const std::string_view written = text::cutBytes(code, kCodeMaxBytes);
    putText(record, kCode, written);
    return std::string(written);
}

std::string writeQsl(unsigned char* record, std::string_view qsl)
{
    const std::string_view written = text::cutBytes(qsl, kQslMaxBytes);
    putText(record, kQsl, written);
    return std::string(written);
}

std::optional<std::string> writeQth(unsigned char* record, std::string_view qth)
{
    const auto offset = addressedTextOffset(record, kQthAddress);
    if (!offset)
        return std::nullopt;
    // The address check keeps the offset below kTextAreaEnd, so this cannot underflow, and one
    // byte stays free for the terminator. An offset just below the end leaves room 0, and only the
    // terminator is written.
    const std::size_t roomBeforeAreaEnd = kTextAreaEnd - *offset - 1;
    const std::size_t maxBytes = std::min<std::size_t>(record[kQthMaxLength], roomBeforeAreaEnd);
    const std::string_view written = text::cutBytes(qth, maxBytes);
    putText(record, *offset, written);
    return std::string(written);
}

void prepareUpdateBuffers(unsigned char* block, unsigned char* savedCopy, const unsigned char* recordRead)
{
    // The whole block is saved first, because the next copy overwrites the block's addresses and
    // they are recovered from here.
    std::memcpy(savedCopy, block, kDatabaseBlockSize);

    // The block takes the record read but keeps its own addresses.
    std::memcpy(block, recordRead, kLogRecordSize);
    std::memcpy(block + kMyAddress, savedCopy + kMyAddress, kAddressesEnd - kMyAddress);

    // The copy takes the record read with the block's addresses moved by the
    // distance between the two buffers, so they point into the copy.
    std::memcpy(savedCopy, recordRead, kLogRecordSize);
    // Example: a block at low address 0x1000 and a copy at 0x5000 give a distance of 0x4000, so a
    // block address of 0x1200 becomes 0x5200, the same offset inside the copy. Unsigned
    // wrap-around gives the right result when the copy lies below the block too.
    const std::uint32_t distance = lowAddress(savedCopy) - lowAddress(block);
    for (const std::size_t field : kAddressFields)
        writeAddress(savedCopy, field, readAddress(block, field) + distance);
}

} // namespace tokoroya::loglib
