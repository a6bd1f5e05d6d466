#pragma once
// HAMLOG's files as the program opens them through the log library: their
// names, the library's path buffer, the messages for a failed opening, and
// the session that opens the log (and one index) and closes them again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "loglib/Blocks.h"
#include "loglib/LogLibrary.h"

namespace tokoroya::loglib {

// Files in the program's folder.
inline constexpr std::string_view kLogFile = "HAMLOG.hdb";
inline constexpr std::string_view kMasterFile = "HAMLOG.mst";
inline constexpr std::string_view kDatabaseName = "HAMLOG";  // HamlogOpen's base name for both
inline constexpr std::string_view kDateTimeIndexFile = "DateTime.Ndx";
inline constexpr std::string_view kQthIndexFile = "Qth.Ndx";
inline constexpr std::string_view kLibraryFile = "hamlog50.dll";

// Index keys of MakeIndex.
inline constexpr std::string_view kDateTimeKey = "DATE+TIME";
inline constexpr std::string_view kQthKey = "QTH";

// Paths are handed to the library in buffers of this size, terminator
// included.
inline constexpr std::size_t kPathBufferSize = 260;

// `folder` + `fileName`, or nullopt when it does not fit the library's buffer.
std::optional<std::string> pathInFolder(std::string_view folder, std::string_view fileName);

// Status messages for a library or file that cannot be used.
namespace message {
inline constexpr std::wstring_view kLibraryUnusable = L" ＤＬＬが使用できません";
inline constexpr std::wstring_view kLibraryTooOld = L" 新しいバージョンのＤＬＬを使用してください";
inline constexpr std::wstring_view kDatabaseNotOpened = L" データベースが開けません";
inline constexpr std::wstring_view kLogIndexNotMade =
    L" ログのインデックスファイルが作成できません。 ＨＡＭＬＯＧが使用中のときはアクセスできません。";
inline constexpr std::wstring_view kLogIndexNotOpened =
    L" ログインデックスファイルが開けません。 ＨＡＭＬＯＧが使用中のときはアクセスできません。";
inline constexpr std::wstring_view kMasterIndexNotMade = L" マスターのインデックスファイルが作成できません";
inline constexpr std::wstring_view kMasterIndexNotOpened = L" マスターのインデックスファイルが開けません";
} // namespace message

// MakeIndex(folder + dataFile, key, folder + indexFile); false when it
// failed or a path does not fit the library's buffer.
bool makeIndex(const EntryPoints& api, std::string_view folder, std::string_view dataFile, std::string_view key,
               std::string_view indexFile);

// The log and master opened by HamlogOpen, and at most one index opened by
// idx_open, over blocks the session owns. Closing closes the index first,
// then the database, each exactly once. Move-only.
class LogSession {
public:
    // HamlogOpen(0, block, folder + "HAMLOG", 1); nullopt when it failed or
    // the path does not fit the library's buffer.
    static std::optional<LogSession> open(const EntryPoints& api, std::string_view folder);

    ~LogSession() { close(); }
    LogSession(LogSession&& other) noexcept;
    LogSession& operator=(LogSession&& other) noexcept;
    LogSession(const LogSession&) = delete;
    LogSession& operator=(const LogSession&) = delete;

    // idx_open(folder + indexFile, index); false when it failed.
    bool openIndex(std::string_view folder, std::string_view indexFile);
    bool indexOpen() const { return indexOpen_; }
    void closeIndex();
    void close();

    // THW_readv of `record` into `buffer`; true when it was read.
    bool read(std::int32_t record, LogRecordBuffer& buffer);
    // idx_search over the open index; 0 when none.
    std::int32_t search(const char* key, std::int32_t keyLength);
    // idx_next over the open index; 0 at the end.
    std::int32_t next();

    const EntryPoints& api() const { return *api_; }
    DatabaseBlock& database() { return blocks_->database; }
    IndexBlock& index() { return blocks_->index; }

private:
    struct Blocks {
        DatabaseBlock database;
        IndexBlock index;
    };
    explicit LogSession(const EntryPoints& api);

    const EntryPoints* api_;
    std::unique_ptr<Blocks> blocks_;
    bool databaseOpen_ = false;
    bool indexOpen_ = false;
};

} // namespace tokoroya::loglib
