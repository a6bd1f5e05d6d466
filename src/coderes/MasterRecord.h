#pragma once
// One place of the master file as dbf_read delivers it into a 56-byte
// buffer: the location code in its first 6 bytes, the place name in the
// next 34; the rest is not read.
#include <cstddef>
#include <string>

namespace tokoroya::coderes {

inline constexpr std::size_t kMasterCodeBytes = 6;
inline constexpr std::size_t kMasterPlaceOffset = 6;
inline constexpr std::size_t kMasterPlaceBytes = 34;

struct MasterRecord {
    std::string code;   // Shift-JIS, trimmed
    std::string place;  // Shift-JIS, trimmed; the field the index key "QTH" names

    // Each field is taken as its fixed run of bytes, up to a zero byte
    // within it, and trimmed.
    static MasterRecord fromBuffer(const unsigned char* buffer);
};

} // namespace tokoroya::coderes
