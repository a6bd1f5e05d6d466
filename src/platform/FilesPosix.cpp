// The file operations elsewhere (the native tests): their POSIX
// counterparts, on paths converted from Shift-JIS to UTF-8.
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/FilesShared.h"
#include "text/Codec.h"

namespace tokoroya::platform::files {

namespace {

// Every path passes through here: the program's Shift-JIS becomes UTF-8 for the POSIX calls.
std::string native(std::string_view path) { return text::sjisToUtf8(path); }

// Closes the descriptor when the scope ends. Setting fd to -1 takes the close over, which
// writeNewFile does so that it can read close's result.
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

// Loops because write may take fewer bytes than asked. An interrupted call is retried, while a
// zero count or any other error returns false, possibly after some bytes were written.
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

// pread reads from byte 0 at its own offset without moving the descriptor's position, so it also
// works on an append descriptor. It reads 64 KiB per call and stops when a read returns 0.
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

} // namespace

// A new file (or an old one emptied) holding `bytes`, on the disk.
bool writeNewFile(std::string_view path, std::string_view bytes)
{
    // O_TRUNC empties a file already standing at the path, such as a leftover temporary.
    Descriptor file(::open(native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.fd < 0)
        return false;
    const bool written = writeAll(file.fd, bytes) && ::fsync(file.fd) == 0;
    // The close's own result counts too, since a write error can surface only at close. Setting fd
    // to -1 keeps the destructor from closing it again.
    return ::close(std::exchange(file.fd, -1)) == 0 && written;
}

bool renameOver(std::string_view from, std::string_view to)
{
    // rename replaces an existing `to` in one step, which replaceWholeFile relies on.
    return ::rename(native(from).c_str(), native(to).c_str()) == 0;
}


bool isFile(std::string_view path)
{
    struct stat info {};
    return statOf(path, info) && S_ISREG(info.st_mode);
}

// mkdir's result is not checked, since it fails for an existing folder. Success is judged by what
// stat finds afterwards.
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
        // stat follows links, so a link to a plain file is listed. "." and ".." are folders and
        // are skipped.
        if (::stat((where + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        std::string sjis = text::utf8ToSjis(name);
        // A name is kept only when it converts back to the same UTF-8. A name with characters that
        // Shift-JIS lacks is therefore left out rather than listed under a changed name.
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
    // The old name is removed after the link, and true is returned once the link exists.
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

CopyEnd copyToNewFile(std::string_view source, std::string_view target, CopyProgress& progress,
                      std::stop_token stop)
{
    const Descriptor from(::open(native(source).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (from.fd < 0 || ::fstat(from.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return CopyEnd::Failed;
    const Descriptor to(::open(native(target).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (to.fd < 0)
        return CopyEnd::Failed;
    // The total is set only once both files are open, so it stays 0 after an early failure.
    progress.total = static_cast<std::uint64_t>(info.st_size);
    std::string chunk(1 << 20, '\0');
    CopyEnd end = CopyEnd::Copied;
    for (;;) {
        // The stop is checked before each 1 MiB read, so a cancellation waits for at most one
        // chunk.
        if (stop.stop_requested()) {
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
        // A read of 0 is the end of the source file.
        if (read == 0)
            break;
        progress.copied += static_cast<std::uint64_t>(read);
    }
    if (end == CopyEnd::Copied && ::fsync(to.fd) != 0)
        end = CopyEnd::Failed;
    // Removing the target is sound here because O_EXCL made sure this call created it.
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
    // A folder or any other non-regular file at the path is refused, and its descriptor closed.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return AppendFile(fd);
}

void AppendFile::close() noexcept
{
    // The exchange makes closing happen once: a later call, as from the destructor after a move,
    // does nothing.
    if (std::exchange(open_, false))
        ::close(handle_);
}

bool AppendFile::append(std::string_view bytes, bool flush)
{
    // With O_APPEND, each write lands at the file's current end, even after another writer grew
    // it.
    return writeAll(handle_, bytes) && (!flush || ::fsync(handle_) == 0);
}


// Reads through the held descriptor from offset 0, leaving the append position as it was.
std::optional<std::string> AppendFile::readAll() const { return readFromStart(handle_); }

} // namespace tokoroya::platform::files
