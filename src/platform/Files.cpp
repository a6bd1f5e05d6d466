// The parts of the file operations that are the same on every platform;
// FilesWin32.cpp and FilesPosix.cpp hold the rest, one of them per build.
#include "platform/Files.h"

#include <utility>

#include "platform/FilesShared.h"
#include "text/Codec.h"

namespace tokoroya::platform::files {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

} // namespace

// The last separator of either kind ends the folder. For example, "C:\log\a.adi" gives "C:\log\"
// on Windows, and a bare "a.adi" gives just the separator.
std::string folderOf(std::wstring_view path)
{
    const wchar_t separators[] = {static_cast<wchar_t>(kSeparator), L'/', L'\0'};
    const std::size_t lastSeparator = path.find_last_of(separators);
    const std::wstring_view folder = lastSeparator == std::wstring_view::npos ? std::wstring_view{} : path.substr(0, lastSeparator);
    return text::wideToSjis(folder) + kSeparator;
}

// writeNewFile flushes to the disk before the rename, so the name never points at unwritten bytes.
// On any failure the temporary file is removed, whether or not it was made.
bool replaceWholeFile(std::string_view path, std::string_view bytes)
{
    const std::string temporary = std::string(path) + std::string(kTemporarySuffix);
    if (writeNewFile(temporary, bytes) && renameOver(temporary, path))
        return true;
    removeFile(temporary);
    return false;
}

// This uses the same ".tmp" suffix as replaceWholeFile, so the two must change together.
void removeReplacementLeftover(std::string_view path)
{
    const std::string temporary = std::string(path) + std::string(kTemporarySuffix);
    if (isFile(temporary))
        removeFile(temporary);
}

AppendFile::~AppendFile() { close(); }

// The moved-from object is marked closed, so only one destructor closes the handle.
AppendFile::AppendFile(AppendFile&& other) noexcept
    : handle_(other.handle_), open_(std::exchange(other.open_, false))
{
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept
{
    // Without this check, self-assignment would close the handle it then keeps.
    if (this != &other) {
        close();
        handle_ = other.handle_;
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

} // namespace tokoroya::platform::files
