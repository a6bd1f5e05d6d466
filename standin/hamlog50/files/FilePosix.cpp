// The stand-in's files on Linux, for the native tests and hamlogtool: POSIX
// file descriptors.
#include "files/File.h"

#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hamlog {

File::~File() { close(); }

// The source is left at -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept
{
    // Without the self-check, close would drop the descriptor that is about to be kept.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File File::open(const std::filesystem::path& path, Mode mode)
{
    // O_CLOEXEC keeps the descriptor from programs started with exec; the mode 0644 applies only
    // when the file is created.
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    File file;
    file.fd_ = ::open(path.c_str(), flags, 0644);
    if (file.fd_ >= 0) {
        struct stat status{};
        // A directory, device or other non-regular file, or a failed fstat, closes the descriptor
        // and returns an unopened File.
        if (fstat(file.fd_, &status) != 0 || !S_ISREG(status.st_mode))
            file.close();
    }
    return file;
}

bool File::isOpen() const { return fd_ >= 0; }

std::size_t File::readAt(std::uint64_t offset, void* buffer, std::size_t size) const
{
    std::size_t done = 0;
    while (isOpen() && done < size) {
        // pread reads at an absolute offset without moving the file position, and the loop
        // continues after a partial read; 0 (end of file) or -1 (error) stops it with the count so
        // far.
        const ssize_t got = pread(fd_, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool File::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    std::size_t done = 0;
    while (isOpen() && done < size) {
        const ssize_t put = pwrite(fd_, static_cast<const char*>(data) + done, size - done, static_cast<off_t>(offset + done));
        // A failed or zero-byte write returns false at once, even if part of the data is already
        // written.
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return done == size;
}

std::uint64_t File::size() const
{
    struct stat status{};
    if (!isOpen() || fstat(fd_, &status) != 0)
        return 0;
    // Returns 0 both for an unopened file and when fstat fails.
    return static_cast<std::uint64_t>(status.st_size);
}

// fsync waits until the kernel has sent the file's data to the device.
bool File::flush() { return isOpen() && fsync(fd_) == 0; }

void File::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

// POSIX rename replaces an existing target in one step.
bool renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace hamlog
