#pragma once
// A file opened by path, read and written at explicit offsets. Other
// processes may read, write and delete the file while it is open, as
// HAMLOG's tools share their files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace hamlog {

class File {
public:
    enum class Mode {
        Read,          // existing file, read only
        ReadWrite,     // existing file
        Create,        // created or emptied, read and write
        CreateNew,     // created; fails when the file exists
    };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // An unopened File when the file cannot be opened in that mode.
    static File open(const std::filesystem::path& path, Mode mode);

    bool isOpen() const;
    explicit operator bool() const { return isOpen(); }

    // Number of bytes read; fewer than `size` only at the end of the file
    // or on an error.
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t size) const;
    // True when all bytes were written.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t size() const;
    // Pushes written bytes down to the disk.
    bool flush();
    void close();

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Small whole-file helpers; they throw std::runtime_error on failure.
std::string readWholeFile(const std::filesystem::path& path);
// Writes to a temporary file beside `path` and then puts it in its place,
// so a reader never sees half a file.
void replaceFile(const std::filesystem::path& path, const std::string& bytes);

// Renames `from` to `to`, replacing a file of that name; false when it cannot.
bool renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace hamlog
