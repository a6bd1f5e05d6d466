#pragma once
// One contact as the log library exchanges it: an 857-byte record whose seven
// longer texts are reached through 32-bit addresses into the same record.
//
// The program never dereferences those addresses. It takes
// (address - low 32 bits of the record's own address) mod 2^32 as an offset
// and accepts it only inside the record's text area, with a terminator before
// the area ends. That is exact on 32-bit Windows and works unchanged on 64-bit
// builds, whose library stores the low 32 bits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tokoroya::loglib {

namespace record {
inline constexpr std::size_t kCall = 0;
inline constexpr std::size_t kDate = 21;
inline constexpr std::size_t kTime = 30;
inline constexpr std::size_t kCode = 37;
inline constexpr std::size_t kGL = 44;
inline constexpr std::size_t kQsl = 51;
inline constexpr std::size_t kTextArea = 57;  // begins with the His text
inline constexpr std::size_t kMyAddress = 821;
inline constexpr std::size_t kFreqAddress = 825;
inline constexpr std::size_t kModeAddress = 829;
inline constexpr std::size_t kNameAddress = 833;
inline constexpr std::size_t kQthAddress = 837;
inline constexpr std::size_t kRemarks1Address = 841;
inline constexpr std::size_t kRemarks2Address = 845;
inline constexpr std::size_t kAddressesEnd = 849;
inline constexpr std::size_t kQthMaxLength = 854;
inline constexpr std::size_t kTextAreaEnd = kMyAddress;
inline constexpr std::size_t kCodeMaxBytes = 6;
inline constexpr std::size_t kQslMaxBytes = 5;
} // namespace record

// The fourteen texts of a contact, Shift-JIS, each up to its terminator.
struct LogFields {
    std::string call, date, time, code, gl, qsl, his;
    std::string my, freq, mode, name, qth, remarks1, remarks2;
    unsigned qthMaxLength = 0;  // byte 854

    bool operator==(const LogFields&) const = default;
};

// Reads all fourteen texts of the record image at `record` (857 bytes). An
// address outside the text area, or a text without a terminator where it
// must end, makes the record unreadable: std::nullopt, and nothing outside
// the 857 bytes is touched.
std::optional<LogFields> readLogRecord(const unsigned char* record);

// Offset of the text that the address field at `addressOffset` points to,
// or nullopt when it does not point into the text area.
std::optional<std::size_t> addressedTextOffset(const unsigned char* record, std::size_t addressOffset);

// Writers into a record image. Each cuts its text so that it never ends
// inside a double-byte character and never exceeds its room: the Code at 6
// bytes, the QSL at 5, the QTH at the record's maximum length (byte 854) and
// at the end of the text area. They return the text as written, or nullopt
// when the record's QTH address is unusable (nothing is written then).
std::string writeCode(unsigned char* record, std::string_view code);
std::string writeQsl(unsigned char* record, std::string_view qsl);
std::optional<std::string> writeQth(unsigned char* record, std::string_view qth);

// Prepares the two buffers that THW_update takes, from a record read by
// THW_readv: the block's record image and the saved copy's both receive the
// 857 bytes read, and each keeps (the block) or gets (the copy) addresses that
// point into itself at the offsets the block's own addresses name.
// `block` and `savedCopy` are whole 3927-byte database blocks; the block is
// copied into the saved copy first.
void prepareUpdateBuffers(unsigned char* block, unsigned char* savedCopy, const unsigned char* recordRead);

// Little-endian 32-bit value at `offset`.
std::uint32_t readAddress(const unsigned char* record, std::size_t offset);
void writeAddress(unsigned char* record, std::size_t offset, std::uint32_t value);
// Low 32 bits of a buffer's own address.
std::uint32_t lowAddress(const void* buffer);

} // namespace tokoroya::loglib
