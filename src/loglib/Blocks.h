#pragma once
// Caller-owned buffers that the log library fills and reads.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tokoroya::loglib {

inline constexpr std::size_t kDatabaseBlockSize = 3927;
inline constexpr std::size_t kIndexBlockSize = 272;
inline constexpr std::size_t kLogRecordSize = 857;
inline constexpr std::size_t kMasterTableOffset = 2023;  // first argument of dbf_read
inline constexpr std::size_t kMasterCodeIndexOffset = 2845;  // index by location code
inline constexpr std::size_t kMasterRecordBufferSize = 56;

template <std::size_t Size>
struct ByteBlock {
    alignas(8) std::array<unsigned char, Size> bytes{};

    unsigned char* data() { return bytes.data(); }
    const unsigned char* data() const { return bytes.data(); }
    static constexpr std::size_t size() { return Size; }
};

// Filled by HamlogOpen; its first 857 bytes are a log record image whose
// text addresses point into the block itself.
struct DatabaseBlock : ByteBlock<kDatabaseBlockSize> {
    void* masterTable() { return data() + kMasterTableOffset; }
    void* masterCodeIndex() { return data() + kMasterCodeIndexOffset; }
};

// Filled by idx_open.
struct IndexBlock : ByteBlock<kIndexBlockSize> {};

// One contact as THW_readv delivers it.
struct LogRecordBuffer : ByteBlock<kLogRecordSize> {};

} // namespace tokoroya::loglib
