#pragma once
// The file operations of the files the program keeps beside the log and
// itself (the backups, the journal, the kept licence answers), on paths given
// as Shift-JIS text (as programFolder is). On Windows they are the Win32
// calls the rest of the program speaks; elsewhere (the native tests) their
// POSIX counterparts.
#include <atomic>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tokoroya::platform::files {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The folder of `path` (UTF-16, as Windows names the program; '/' separates
// too) in Shift-JIS, ending in kSeparator; just the separator when `path`
// names no folder.
std::string folderOf(std::wstring_view path);

// A plain file (not a folder) stands at `path`.
bool isFile(std::string_view path);
// Makes the folder unless it exists; true when a folder stands there afterwards.
bool makeFolder(std::string_view path);
// Names (Shift-JIS) of the plain files in `folder`; names the code page
// cannot hold are left out.
std::vector<std::string> fileNamesIn(std::string_view folder);
bool removeFile(std::string_view path);
// Gives `from` the name `to`; fails when `to` exists.
bool renameToNew(std::string_view from, std::string_view to);
std::optional<std::uint64_t> fileSize(std::string_view path);

// The whole file, read while others may be reading or writing it (a
// spreadsheet showing it does not keep it from being read); nullopt when it
// cannot be opened or read.
std::optional<std::string> readWholeFile(std::string_view path);
// Replaces the file at `path` by one holding `bytes`: written under `path`
// + ".tmp", flushed to the disk, then renamed over it, so that a crash or a
// full disk leaves the old file or the new one, never half of one. False
// when that failed; the temporary file is gone then and the old file as it
// was.
bool replaceWholeFile(std::string_view path, std::string_view bytes);
// Removes the temporary file a replacement of `path` leaves when the
// program ends amid it, so that nothing of it stays beside the file.
void removeReplacementLeftover(std::string_view path);

// What a copy has done so far, shared between the thread that copies and
// the window's thread that shows it.
struct CopyProgress {
    std::atomic<std::uint64_t> copied{0};
    std::atomic<std::uint64_t> total{0};  // 0 until the platform tells
};

enum class CopyEnd { Copied, Failed, Cancelled };

// Copies `source` to the new file `target` (failing when it exists) and
// flushes the copy to the disk. Blocking; meant for a thread of its own. Once
// `stop` is requested the copy ends soon as Cancelled. A copy that did not
// end as Copied leaves no target behind.
CopyEnd copyToNewFile(std::string_view source, std::string_view target, CopyProgress& progress,
                      std::stop_token stop);

// A file opened for reading and appending, held open (and closed to other
// writers) until the object goes. Move-only.
class AppendFile {
public:
    // Opens or makes the file; nullopt when another program holds it or it
    // cannot be made.
    static std::optional<AppendFile> open(std::string_view path);
    ~AppendFile();
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Everything the file holds now; nullopt when it cannot be read.
    std::optional<std::string> readAll() const;
    // Adds `bytes` at the end; true when all of them are there. With
    // `flush` they are on the disk when this returns.
    bool append(std::string_view bytes, bool flush = true);

private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit AppendFile(Handle handle) : handle_(handle) {}
    void close() noexcept;
    Handle handle_;
    bool open_ = true;
};

} // namespace tokoroya::platform::files
