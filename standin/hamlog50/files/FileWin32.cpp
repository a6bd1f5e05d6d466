// The stand-in's files on Windows: Win32 file handles, shared for reading,
// writing and deleting as HAMLOG's tools share their files.
#include "files/File.h"

#include <algorithm>
#include <utility>

#include <windows.h>

namespace hamlog {
namespace {

// Where a positioned read or write of the file starts.
OVERLAPPED at(std::uint64_t position)
{
    // Splits the 64-bit position into two DWORDs; 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(position);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    return where;
}

// One call moves at most a DWORD's worth; 1 GiB keeps well inside it.
DWORD chunkOf(std::size_t left) { return static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30)); }

} // namespace

File::~File() { close(); }

// The source is left null, which isOpen and close treat as unopened.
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
    // Read access is always requested; Create truncates through CREATE_ALWAYS, and CreateNew fails
    // when the file exists.
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case Mode::Read: break;
    case Mode::ReadWrite: access |= GENERIC_WRITE; break;
    case Mode::Create: access |= GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    case Mode::CreateNew: access |= GENERIC_WRITE; disposition = CREATE_NEW; break;
    }
    // Other processes may read, write, rename or delete the file while this handle is open.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    File file;
    // Failure is INVALID_HANDLE_VALUE, not null, so it is translated to a null handle_, the only
    // state that isOpen treats as unopened.
    if (handle != INVALID_HANDLE_VALUE)
        file.handle_ = handle;
    return file;
}

bool File::isOpen() const { return handle_ != nullptr; }

std::size_t File::readAt(std::uint64_t offset, void* buffer, std::size_t size) const
{
    std::size_t done = 0;
    while (isOpen() && done < size) {
        // Each chunk gets its own OVERLAPPED with its absolute offset; a success that reads zero
        // bytes means the end of the file.
        OVERLAPPED where = at(offset + done);
        DWORD got = 0;
        if (!ReadFile(handle_, static_cast<char*>(buffer) + done, chunkOf(size - done), &got, &where) || got == 0)
            break;
        done += got;
    }
    return done;
}

bool File::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    std::size_t done = 0;
    while (isOpen() && done < size) {
        OVERLAPPED where = at(offset + done);
        DWORD put = 0;
        // A failed or zero-byte write returns false at once, even if earlier chunks are already
        // written.
        if (!WriteFile(handle_, static_cast<const char*>(data) + done, chunkOf(size - done), &put, &where) || put == 0)
            return false;
        done += put;
    }
    return done == size;
}

std::uint64_t File::size() const
{
    LARGE_INTEGER size{};
    // A failed size query returns 0, as for an unopened file, so readWholeFile would then read
    // nothing.
    if (!isOpen() || !GetFileSizeEx(handle_, &size))
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

// FlushFileBuffers writes the handle's buffered data to the device.
bool File::flush() { return isOpen() && FlushFileBuffers(handle_); }

void File::close()
{
    if (handle_)
        CloseHandle(std::exchange(handle_, nullptr));
}

bool renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // MOVEFILE_REPLACE_EXISTING lets the rename overwrite the target, which replaceFile relies on.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

} // namespace hamlog
