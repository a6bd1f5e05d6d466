/*
 * Wraps the log library's open and close calls around two blocks the session keeps on the heap, so
 * the addresses handed to HamlogOpen and idx_open stay the same while the session itself is moved.
 * Every path is built by pathInFolder and checked against the library's buffer. Two flags record
 * what is open, so close calls each closing function at most once and a moved-from session calls
 * none.
 */
#include "loglib/LogSession.h"

#include <utility>

namespace tokoroya::loglib {

std::optional<std::string> pathInFolder(std::string_view folder, std::string_view fileName)
{
    std::string path;
    path.reserve(folder.size() + fileName.size());
    path.append(folder).append(fileName);
    // The terminator needs a byte too: a 259-byte path fits (260 with it), while a 260-byte path
    // is refused.
    if (path.size() + 1 > kPathBufferSize)
        return std::nullopt;
    return path;
}

bool makeIndex(const EntryPoints& api, std::string_view folder, std::string_view dataFile, std::string_view key,
               std::string_view indexFile)
{
    const auto dataPath = pathInFolder(folder, dataFile);
    const auto indexPath = pathInFolder(folder, indexFile);
    if (!dataPath || !indexPath)
        return false;
    // A string_view need not end in a terminator, so the key is copied into a string before its
    // c_str goes to the library.
    const std::string keyText(key);
    return api.MakeIndex(dataPath->c_str(), keyText.c_str(), indexPath->c_str()) == 0;
}

LogSession::LogSession(const EntryPoints& api) : api_(&api), blocks_(std::make_unique<Blocks>()) {}

std::optional<LogSession> LogSession::open(const EntryPoints& api, std::string_view folder)
{
    const auto path = pathInFolder(folder, kDatabaseName);
    if (!path)
        return std::nullopt;
    LogSession session(api);
    // HamlogOpen fills the session's own block, and returning the session into the optional moves
    // only the blocks pointer, so the filled block is the one the caller gets.
    if (api.HamlogOpen(0, session.database().data(), path->c_str(), 1) != 0)
        return std::nullopt;
    // Set only after success, so a failed opening is never closed: the local session's destructor
    // finds the flag false and calls nothing.
    session.databaseOpen_ = true;
    return session;
}

// Exchanging leaves the source's flags false, so its destructor closes nothing; its blocks pointer
// is empty then, and close never reaches it.
LogSession::LogSession(LogSession&& other) noexcept
    : api_(other.api_),
      blocks_(std::move(other.blocks_)),
      databaseOpen_(std::exchange(other.databaseOpen_, false)),
      indexOpen_(std::exchange(other.indexOpen_, false))
{
}

LogSession& LogSession::operator=(LogSession&& other) noexcept
{
    if (this != &other) {
        // Closes what this session has open before its blocks are freed by taking over the
        // other's.
        close();
        api_ = other.api_;
        blocks_ = std::move(other.blocks_);
        databaseOpen_ = std::exchange(other.databaseOpen_, false);
        indexOpen_ = std::exchange(other.indexOpen_, false);
    }
    return *this;
}

bool LogSession::openIndex(std::string_view folder, std::string_view indexFile)
{
    // Only one index is held: any index opened before is closed first, even when the new path then
    // turns out too long.
    closeIndex();
    const auto path = pathInFolder(folder, indexFile);
    // An overlong path short-circuits, so idx_open is not called and the flag stays false.
    indexOpen_ = path && api_->idx_open(path->c_str(), index().data()) == 0;
    return indexOpen_;
}

void LogSession::closeIndex()
{
    if (std::exchange(indexOpen_, false))
        api_->idx_close(index().data());
}

void LogSession::close()
{
    closeIndex();
    if (std::exchange(databaseOpen_, false))
        api_->HamlogClose(database().data(), 0);
}

bool LogSession::read(std::int32_t record, LogRecordBuffer& buffer)
{
    return api_->THW_readv(database().data(), record, buffer.data()) == 0;
}

std::int32_t LogSession::search(const char* key, std::int32_t keyLength)
{
    return api_->idx_search(index().data(), key, keyLength);
}

std::int32_t LogSession::next()
{
    return api_->idx_next(index().data());
}

} // namespace tokoroya::loglib
