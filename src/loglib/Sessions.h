#pragma once
// What a handler opened through the log library, closed again when the
// handler's scope ends, however it ends. Each is made right after its
// opening call succeeded.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "loglib/Blocks.h"
#include "loglib/LogLibrary.h"

namespace tokoroya::loglib {

// Paths are handed to the library in buffers of this size, terminator
// included.
inline constexpr std::size_t kPathBufferSize = 260;

// `folder` + `fileName`, or nullopt when it does not fit the library's buffer.
inline std::optional<std::string> pathInFolder(const std::string& folder, std::string_view fileName)
{
    std::string path = folder + std::string(fileName);
    if (path.size() + 1 > kPathBufferSize)
        return std::nullopt;
    return path;
}

// The log and master opened by HamlogOpen.
class OpenDatabase {
public:
    OpenDatabase(const EntryPoints& api, DatabaseBlock& block) : api_(api), block_(block) {}
    ~OpenDatabase() { api_.HamlogClose(block_.data(), 0); }
    OpenDatabase(const OpenDatabase&) = delete;
    OpenDatabase& operator=(const OpenDatabase&) = delete;

private:
    const EntryPoints& api_;
    DatabaseBlock& block_;
};

// An index opened by idx_open.
class OpenIndex {
public:
    OpenIndex(const EntryPoints& api, IndexBlock& block) : api_(api), block_(block) {}
    ~OpenIndex() { api_.idx_close(block_.data()); }
    OpenIndex(const OpenIndex&) = delete;
    OpenIndex& operator=(const OpenIndex&) = delete;

private:
    const EntryPoints& api_;
    IndexBlock& block_;
};

} // namespace tokoroya::loglib
