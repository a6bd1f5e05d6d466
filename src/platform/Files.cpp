#include "platform/Files.h"

#include <algorithm>
#include <utility>

#include "text/Codec.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/KernelHandles.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#endif

namespace tokoroya::platform::files {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

} // namespace

#ifdef _WIN32

namespace {

// No file the program reads whole comes near this; a larger one is none of
// its own, and reading it could only exhaust the memory.
constexpr LONGLONG kLargestWholeFile = 0x7FFFFFFF;
// At most this much is handed to one ReadFile or WriteFile.
constexpr std::size_t kLargestTransfer = 1u << 20;

std::wstring wide(std::string_view path) { return text::sjisToWide(path); }

// CreateFileW gives INVALID_HANDLE_VALUE for none; the owner knows null.
KernelHandle openFile(std::string_view path, DWORD access, DWORD share, DWORD disposition)
{
    const HANDLE file =
        CreateFileW(wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return KernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// The whole file, read from its start whatever the file position (which
// an append handle keeps at the end).
std::optional<std::string> readFromStart(HANDLE file)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > kLargestWholeFile)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(done & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(done) >> 32);
        const DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - done, kLargestTransfer));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + done, wanted, &read, &at) || read == 0)
            return std::nullopt;
        done += read;
    }
    return bytes;
}

bool writeAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
        if (!WriteFile(file, bytes.data(), wanted, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// A new file (or an old one emptied) holding `bytes`, on the disk.
bool writeNewFile(std::string_view path, std::string_view bytes)
{
    KernelHandle file = openFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file)
        return false;
    const bool written = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    return CloseHandle(file.release()) != FALSE && written;
}

bool renameOver(std::string_view from, std::string_view to)
{
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != FALSE;
}

// Called by CopyFileExW between the chunks it copies, on the copying thread.
DWORD CALLBACK copyProgressRoutine(LARGE_INTEGER total, LARGE_INTEGER copied, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                                   DWORD, HANDLE, HANDLE, LPVOID data)
{
    auto& progress = *static_cast<CopyProgress*>(data);
    progress.total = static_cast<std::uint64_t>(total.QuadPart);
    progress.copied = static_cast<std::uint64_t>(copied.QuadPart);
    return progress.cancel ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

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
    CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> fileNamesIn(std::string_view folder)
{
    std::vector<std::string> names;
    std::wstring pattern = wide(folder);
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        bool lossy = false;
        std::string name = text::wideToSjis(found.cFileName, lossy);
        if (!lossy)
            names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool removeFile(std::string_view path) { return DeleteFileW(wide(path).c_str()) != FALSE; }

bool renameToNew(std::string_view from, std::string_view to)
{
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

std::optional<std::uint64_t> fileSize(std::string_view path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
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

CopyEnd copyToNewFile(std::string_view source, std::string_view target, CopyProgress& progress)
{
    const BOOL copied = CopyFileExW(wide(source).c_str(), wide(target).c_str(), copyProgressRoutine, &progress,
                                    nullptr, COPY_FILE_FAIL_IF_EXISTS);
    const bool cancelled = !copied && (GetLastError() == ERROR_REQUEST_ABORTED || progress.cancel);
    if (copied && !progress.cancel && flushToDisk(target))
        return CopyEnd::Copied;
    removeFile(target);
    return cancelled || progress.cancel ? CopyEnd::Cancelled : CopyEnd::Failed;
}

std::optional<AppendFile> AppendFile::open(std::string_view path)
{
    // Others may read the file meanwhile, but no other program writes it.
    KernelHandle file = openFile(path, GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
    if (!file)
        return std::nullopt;
    return AppendFile(file.release());
}

void AppendFile::close() noexcept
{
    if (std::exchange(open_, false))
        CloseHandle(handle_);
}

bool AppendFile::append(std::string_view bytes, bool flush)
{
    LARGE_INTEGER end{};
    return SetFilePointerEx(handle_, LARGE_INTEGER{}, &end, FILE_END) && writeAll(handle_, bytes)
           && (!flush || FlushFileBuffers(handle_) != FALSE);
}

#else

namespace {

std::string native(std::string_view path) { return text::sjisToUtf8(path); }

struct Descriptor {
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<std::string> readFromStart(int fd)
{
    std::string bytes;
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t read = ::pread(fd, buffer, sizeof buffer, at);
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (read == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(read));
        at += read;
    }
}

bool statOf(std::string_view path, struct stat& info) { return ::stat(native(path).c_str(), &info) == 0; }

// A new file (or an old one emptied) holding `bytes`, on the disk.
bool writeNewFile(std::string_view path, std::string_view bytes)
{
    Descriptor file(::open(native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.fd < 0)
        return false;
    const bool written = writeAll(file.fd, bytes) && ::fsync(file.fd) == 0;
    return ::close(std::exchange(file.fd, -1)) == 0 && written;
}

bool renameOver(std::string_view from, std::string_view to)
{
    return ::rename(native(from).c_str(), native(to).c_str()) == 0;
}

} // namespace

bool isFile(std::string_view path)
{
    struct stat info {};
    return statOf(path, info) && S_ISREG(info.st_mode);
}

bool makeFolder(std::string_view path)
{
    ::mkdir(native(path).c_str(), 0755);
    struct stat info {};
    return statOf(path, info) && S_ISDIR(info.st_mode);
}

std::vector<std::string> fileNamesIn(std::string_view folder)
{
    std::vector<std::string> names;
    const std::string where = native(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(where.c_str()), ::closedir);
    if (!directory)
        return names;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (::stat((where + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        std::string sjis = text::utf8ToSjis(name);
        if (text::sjisToUtf8(sjis) == name)
            names.push_back(std::move(sjis));
    }
    return names;
}

bool removeFile(std::string_view path) { return ::unlink(native(path).c_str()) == 0; }

bool renameToNew(std::string_view from, std::string_view to)
{
    // A hard link fails when the name is taken, as MoveFileEx does.
    if (::link(native(from).c_str(), native(to).c_str()) != 0)
        return false;
    removeFile(from);
    return true;
}

std::optional<std::uint64_t> fileSize(std::string_view path)
{
    struct stat info {};
    if (!statOf(path, info))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::string> readWholeFile(std::string_view path)
{
    const Descriptor file(::open(native(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return std::nullopt;
    return readFromStart(file.fd);
}

CopyEnd copyToNewFile(std::string_view source, std::string_view target, CopyProgress& progress)
{
    const Descriptor from(::open(native(source).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (from.fd < 0 || ::fstat(from.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return CopyEnd::Failed;
    const Descriptor to(::open(native(target).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (to.fd < 0)
        return CopyEnd::Failed;
    progress.total = static_cast<std::uint64_t>(info.st_size);
    std::string chunk(1 << 20, '\0');
    CopyEnd end = CopyEnd::Copied;
    for (;;) {
        if (progress.cancel) {
            end = CopyEnd::Cancelled;
            break;
        }
        const ssize_t read = ::read(from.fd, chunk.data(), chunk.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 || (read > 0 && !writeAll(to.fd, std::string_view(chunk.data(), static_cast<std::size_t>(read))))) {
            end = CopyEnd::Failed;
            break;
        }
        if (read == 0)
            break;
        progress.copied += static_cast<std::uint64_t>(read);
    }
    if (end == CopyEnd::Copied && ::fsync(to.fd) != 0)
        end = CopyEnd::Failed;
    if (end != CopyEnd::Copied)
        removeFile(target);
    return end;
}

std::optional<AppendFile> AppendFile::open(std::string_view path)
{
    const int fd = ::open(native(path).c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return AppendFile(fd);
}

void AppendFile::close() noexcept
{
    if (std::exchange(open_, false))
        ::close(handle_);
}

bool AppendFile::append(std::string_view bytes, bool flush)
{
    return writeAll(handle_, bytes) && (!flush || ::fsync(handle_) == 0);
}

#endif

bool replaceWholeFile(std::string_view path, std::string_view bytes)
{
    const std::string temporary = std::string(path) + std::string(kTemporarySuffix);
    if (writeNewFile(temporary, bytes) && renameOver(temporary, path))
        return true;
    removeFile(temporary);
    return false;
}

std::optional<std::string> AppendFile::readAll() const { return readFromStart(handle_); }

AppendFile::~AppendFile() { close(); }

AppendFile::AppendFile(AppendFile&& other) noexcept
    : handle_(other.handle_), open_(std::exchange(other.open_, false))
{
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = other.handle_;
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

} // namespace tokoroya::platform::files
