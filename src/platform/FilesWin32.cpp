// The file operations on Windows: the Win32 calls, on paths converted from
// Shift-JIS to UTF-16.
#include "platform/Files.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/FilesShared.h"
#include "platform/KernelHandles.h"
#include "text/Codec.h"

namespace tokoroya::platform::files {

namespace {

// No file the program reads whole comes near this; a larger one is none of
// its own, and reading it could only exhaust the memory.
constexpr LONGLONG kLargestWholeFile = 0x7FFFFFFF;
// At most this much is handed to one ReadFile or WriteFile.
constexpr std::size_t kLargestTransfer = 1u << 20;

// Every path the program passes is Shift-JIS bytes; each Win32 call here takes the UTF-16 form
// this returns.
std::wstring wide(std::string_view path) { return text::sjisToWide(path); }

// CreateFileW gives INVALID_HANDLE_VALUE for none; the owner knows null.
KernelHandle openFile(std::string_view path, DWORD access, DWORD share, DWORD disposition)
{
    const HANDLE file =
        CreateFileW(wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // INVALID_HANDLE_VALUE becomes null, so a failed open tests false through the owner's operator
    // bool like any other empty handle.
    return KernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// The whole file, read from its start whatever the file position (which
// an append handle keeps at the end).
std::optional<std::string> readFromStart(HANDLE file)
{
    LARGE_INTEGER size{};
    // A negative size, or one above kLargestWholeFile, gives no text, and no buffer of that size
    // is made.
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > kLargestWholeFile)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Each read names its own offset in an OVERLAPPED, split into low and high 32 bits, so the
        // bytes come from `done` onward wherever the file position stands.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(done & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(done) >> 32);
        // The chunks keep each count within a DWORD: a 2.5 MiB file takes three reads, of 1 MiB, 1
        // MiB and 0.5 MiB.
        const DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - done, kLargestTransfer));
        DWORD read = 0;
        // A read that returns nothing before the size taken above is reached means the file now
        // ends short of it, and the whole read gives no text.
        if (!ReadFile(file, bytes.data() + done, wanted, &read, &at) || read == 0)
            return std::nullopt;
        done += read;
    }
    return bytes;
}

// Writes all of `bytes` at the file position in chunks of at most kLargestTransfer, and returns
// false at the first failed write.
bool writeAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
        // A write that reports zero bytes counts as a failure, so the loop cannot spin without
        // progress.
        if (!WriteFile(file, bytes.data(), wanted, &written, nullptr) || written == 0)
            return false;
        // Only what was written is dropped, so after a short write the rest is written on the next
        // pass.
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

// A new file (or an old one emptied) holding `bytes`, on the disk.
bool writeNewFile(std::string_view path, std::string_view bytes)
{
    // CREATE_ALWAYS empties an existing file, and a share mode of 0 keeps others from opening it
    // until it is closed.
    KernelHandle file = openFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file)
        return false;
    // The data is forced to disk before the handle closes; a failed write skips the flush.
    const bool written = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    // The handle is closed here rather than by the owner, so that a failing close also makes the
    // result false.
    return CloseHandle(file.release()) != FALSE && written;
}

bool renameOver(std::string_view from, std::string_view to)
{
    // Replaces `to` if it exists; with MOVEFILE_WRITE_THROUGH the call returns only once the move
    // is on the disk.
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != FALSE;
}

namespace {

// What the copy's progress routine reports to and asks.
struct CopyWatch {
    CopyProgress& progress;
    std::stop_token stop;
};

// Called by CopyFileExW between the chunks it copies, on the copying thread.
DWORD CALLBACK copyProgressRoutine(LARGE_INTEGER total, LARGE_INTEGER copied, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                                   DWORD, HANDLE, HANDLE, LPVOID data)
{
    // `data` is the CopyWatch that copyToNewFile passes in. The routine records both sizes on each
    // call and turns a stop request into PROGRESS_CANCEL, which ends the copy.
    auto& watch = *static_cast<CopyWatch*>(data);
    watch.progress.total = static_cast<std::uint64_t>(total.QuadPart);
    watch.progress.copied = static_cast<std::uint64_t>(copied.QuadPart);
    return watch.stop.stop_requested() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

// Reopens the finished copy by name to flush its data to disk; false when it cannot be opened or
// flushed.
bool flushToDisk(std::string_view path)
{
    const KernelHandle file = openFile(path, GENERIC_WRITE, 0, OPEN_EXISTING);
    return file && FlushFileBuffers(file.get());
}

} // namespace

bool isFile(std::string_view path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool makeFolder(std::string_view path)
{
    const std::wstring folder = wide(path);
    // The result is not checked, so a folder that already exists counts as success; only the
    // attributes read afterwards decide.
    CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> fileNamesIn(std::string_view folder)
{
    std::vector<std::string> names;
    std::wstring pattern = wide(folder);
    // A folder given without a trailing backslash gets one before the wildcard, so logs is
    // searched as logs\*.
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Subfolders, including the . and .. entries, are skipped, so only files are listed.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        bool lossy = false;
        std::string name = text::wideToSjis(found.cFileName, lossy);
        // A name that Shift-JIS cannot hold is left out, since a path built from its lossy form
        // would not reach the file.
        if (!lossy)
            names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool removeFile(std::string_view path) { return DeleteFileW(wide(path).c_str()) != FALSE; }

bool renameToNew(std::string_view from, std::string_view to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` already exists, unlike
    // renameOver.
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

std::optional<std::uint64_t> fileSize(std::string_view path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // The two 32-bit halves make one size: a high part of 1 and a low part of 0 give 4 GiB.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::string> readWholeFile(std::string_view path)
{
    const KernelHandle file =
        openFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file)
        return std::nullopt;
    return readFromStart(file.get());
}

CopyEnd copyToNewFile(std::string_view source, std::string_view target, CopyProgress& progress,
                      std::stop_token stop)
{
    CopyWatch watch{progress, stop};
    const BOOL copied = CopyFileExW(wide(source).c_str(), wide(target).c_str(), copyProgressRoutine, &watch,
                                    nullptr, COPY_FILE_FAIL_IF_EXISTS);
    // ERROR_REQUEST_ABORTED is what PROGRESS_CANCEL from the routine yields; a stop request seen
    // after a failure of any kind also counts as a cancel.
    const bool cancelled = !copied && (GetLastError() == ERROR_REQUEST_ABORTED || stop.stop_requested());
    // A stop that arrives after the copy has finished still discards it, and the copy counts only
    // once it has been flushed.
    if (copied && !stop.stop_requested() && flushToDisk(target))
        return CopyEnd::Copied;
    // Whatever the copy left at `target` is deleted on every outcome except Copied.
    removeFile(target);
    return cancelled || stop.stop_requested() ? CopyEnd::Cancelled : CopyEnd::Failed;
}

std::optional<AppendFile> AppendFile::open(std::string_view path)
{
    // Others may read the file meanwhile, but no other program writes it.
    KernelHandle file = openFile(path, GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
    if (!file)
        return std::nullopt;
    // The owner hands the handle over to the AppendFile, which closes it in close().
    return AppendFile(file.release());
}

void AppendFile::close() noexcept
{
    // std::exchange makes a second close do nothing, so the handle is closed at most once.
    if (std::exchange(open_, false))
        CloseHandle(handle_);
}

bool AppendFile::append(std::string_view bytes, bool flush)
{
    LARGE_INTEGER end{};
    // Seeking to the end first puts each write after the current end, whatever position earlier
    // reads left; with `flush`, the data reaches the disk before the call returns.
    return SetFilePointerEx(handle_, LARGE_INTEGER{}, &end, FILE_END) && writeAll(handle_, bytes)
           && (!flush || FlushFileBuffers(handle_) != FALSE);
}

// Reads from offset 0 through the append handle itself, which no other program can write through
// at the same time.
std::optional<std::string> AppendFile::readAll() const { return readFromStart(handle_); }

} // namespace tokoroya::platform::files
