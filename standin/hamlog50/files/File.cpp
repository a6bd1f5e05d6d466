#include "files/File.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hamlog {

#ifdef _WIN32

File::~File() { close(); }

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

File File::open(const std::filesystem::path& path, Mode mode)
{
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case Mode::Read: break;
    case Mode::ReadWrite: access |= GENERIC_WRITE; break;
    case Mode::Create: access |= GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    case Mode::CreateNew: access |= GENERIC_WRITE; disposition = CREATE_NEW; break;
    }
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    File file;
    if (handle != INVALID_HANDLE_VALUE)
        file.handle_ = handle;
    return file;
}

bool File::isOpen() const { return handle_ != nullptr; }

std::size_t File::readAt(std::uint64_t offset, void* buffer, std::size_t size) const
{
    std::size_t done = 0;
    while (isOpen() && done < size) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, static_cast<char*>(buffer) + done, chunk, &got, &at) || got == 0)
            break;
        done += got;
    }
    return done;
}

bool File::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    std::size_t done = 0;
    while (isOpen() && done < size) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(handle_, static_cast<const char*>(data) + done, chunk, &put, &at) || put == 0)
            return false;
        done += put;
    }
    return done == size;
}

std::uint64_t File::size() const
{
    LARGE_INTEGER size{};
    if (!isOpen() || !GetFileSizeEx(handle_, &size))
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::flush() { return isOpen() && FlushFileBuffers(handle_); }

void File::close()
{
    if (handle_)
        CloseHandle(std::exchange(handle_, nullptr));
}

#else

File::~File() { close(); }

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File File::open(const std::filesystem::path& path, Mode mode)
{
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
    return static_cast<std::uint64_t>(status.st_size);
}

bool File::flush() { return isOpen() && fsync(fd_) == 0; }

void File::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

#endif

std::string readWholeFile(const std::filesystem::path& path)
{
    const File file = File::open(path, File::Mode::Read);
    if (!file)
        throw std::runtime_error("cannot open " + path.string());
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    if (file.readAt(0, bytes.data(), bytes.size()) != bytes.size())
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void replaceFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        File file = File::open(temporary, File::Mode::Create);
        if (!file || !file.writeAt(0, bytes.data(), bytes.size())) {
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
#ifdef _WIN32
    const bool moved = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    const bool moved = std::rename(temporary.c_str(), path.c_str()) == 0;
#endif
    if (!moved) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("cannot replace " + path.string());
    }
}

} // namespace hamlog
