/*
 * Keeps every open index and database in one map each, keyed by ids from a single counter, and
 * writes and reads the 8-byte tags that stand for them in the caller's blocks. Ids are never
 * handed out twice while the library is loaded, so a tag left over from a closed entry finds
 * nothing.
 */
#include "dll/Handles.h"

#include <cstring>

namespace hamlog {

void putTag(unsigned char* at, const char (&magic)[4], std::uint32_t id)
{
    // The tag is the four magic bytes followed by the id in little-endian order; for example, id
    // 258 is stored as 02 01 00 00.
    std::memcpy(at, magic, sizeof magic);
    for (std::size_t i = 0; i < 4; ++i)
        at[4 + i] = static_cast<unsigned char>((id >> (8 * i)) & 0xFF);
}

void clearTag(unsigned char* at) { std::memset(at, 0, kTagSize); }

std::optional<std::uint32_t> readTag(const unsigned char* at, const char (&magic)[4])
{
    if (!at || std::memcmp(at, magic, sizeof magic) != 0)
        return std::nullopt;
    std::uint32_t id = 0;
    // Walks the id bytes from the fourth down to the first, so that the last byte stored ends up
    // as the highest byte: 02 01 00 00 gives 258 again.
    for (std::size_t i = 4; i-- > 0;)
        id = (id << 8) | at[4 + i];
    return id;
}

HandleTable& HandleTable::instance()
{
    static HandleTable table;
    return table;
}

std::uint32_t HandleTable::addIndex(std::unique_ptr<OpenIndex> index)
{
    // Indexes and databases share `lastId_`, so an index id never equals a database id.
    const std::uint32_t id = ++lastId_;
    indexes_.emplace(id, std::move(index));
    return id;
}

std::uint32_t HandleTable::addDatabase(std::unique_ptr<OpenDatabase> database)
{
    const std::uint32_t id = ++lastId_;
    databases_.emplace(id, std::move(database));
    return id;
}

OpenIndex* HandleTable::index(std::uint32_t id)
{
    const auto found = indexes_.find(id);
    return found == indexes_.end() ? nullptr : found->second.get();
}

OpenDatabase* HandleTable::database(std::uint32_t id)
{
    const auto found = databases_.find(id);
    return found == databases_.end() ? nullptr : found->second.get();
}

bool HandleTable::removeIndex(std::uint32_t id) { return indexes_.erase(id) > 0; }

bool HandleTable::removeDatabase(std::uint32_t id)
{
    const auto found = databases_.find(id);
    if (found == databases_.end())
        return false;
    // The database's own code index goes with it, and it is the only way that index is removed,
    // because idx_close refuses it.
    indexes_.erase(found->second->codeIndexId);
    databases_.erase(found);
    return true;
}

} // namespace hamlog
