#pragma once
// The 857-byte contact image exchanged with the program. Call, Date, Time,
// Code, G.L, QSL and His stand in place; My, Freq, Mode, Name, QTH, Remarks1
// and Remarks2 are reached through 32-bit addresses (the low 32 bits of the
// image's own address plus the text's offset). Bytes 849-856 give the widths
// of the log's fields His, My, Freq, Mode, Name, QTH (byte 854), Remarks1 and
// Remarks2.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "files/LogFiles.h"

namespace hamlog::image {

inline constexpr std::size_t kSize = 857;
inline constexpr std::size_t kTextArea = 57;
inline constexpr std::size_t kTextAreaEnd = 821;
inline constexpr std::size_t kWidths = 849;

// Fills `image` with `contact`; every field of a log that LogSchema accepted
// fits its room. Addresses point into `image`.
void write(unsigned char* image, const LogContact& contact, const LogSchema& schema);

// The contact that `image` holds, its addresses taken relative to `image`;
// nullopt when an address points outside the text area or a text lacks
// its terminator within its room.
std::optional<LogContact> read(const unsigned char* image);

std::uint32_t lowAddress(const void* buffer);

} // namespace hamlog::image
