#pragma once
// What the library keeps open between calls. The caller's blocks carry only
// a tag: four magic bytes and the id of an entry in this table. A block is
// trusted only when its tag names a live entry of the right kind, so a
// stale, copied or garbage block is refused, never followed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "files/IndexFile.h"
#include "files/LogFiles.h"

namespace hamlog {

struct OpenIndex {
    SortedIndex index;
    // Position of the entry answered last; kBeforeFirst until the first
    // answer, index.size() once the end was reached.
    std::size_t cursor = kBeforeFirst;
    bool ownedByDatabase = false;

    static constexpr std::size_t kBeforeFirst = SortedIndex::npos;
};

struct OpenDatabase {
    DbfTable log;
    LogSchema schema;
    DbfTable master;
    std::uint32_t codeIndexId = 0;
    std::filesystem::path folder;  // where the log is
};

inline constexpr char kIndexTag[4] = {'H', 'L', 'I', 'X'};
inline constexpr char kDatabaseTag[4] = {'H', 'L', 'D', 'B'};
inline constexpr char kMasterTag[4] = {'H', 'L', 'M', 'T'};
inline constexpr std::size_t kTagSize = 8;

void putTag(unsigned char* at, const char (&magic)[4], std::uint32_t id);
void clearTag(unsigned char* at);
std::optional<std::uint32_t> readTag(const unsigned char* at, const char (&magic)[4]);

class HandleTable {
public:
    // The one table of the loaded library; every entry point holds lock()
    // while it works with it.
    static HandleTable& instance();
    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    std::uint32_t addIndex(std::unique_ptr<OpenIndex> index);
    std::uint32_t addDatabase(std::unique_ptr<OpenDatabase> database);
    OpenIndex* index(std::uint32_t id);
    OpenDatabase* database(std::uint32_t id);
    bool removeIndex(std::uint32_t id);
    // Also removes the database's own code index.
    bool removeDatabase(std::uint32_t id);

private:
    HandleTable() = default;

    std::mutex mutex_;
    std::uint32_t lastId_ = 0;
    std::map<std::uint32_t, std::unique_ptr<OpenIndex>> indexes_;
    std::map<std::uint32_t, std::unique_ptr<OpenDatabase>> databases_;
};

} // namespace hamlog
