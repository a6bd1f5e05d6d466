// Reading a whole file and replacing one whole, on either platform's File
// (FileWin32.cpp or FilePosix.cpp, as the build chooses).
#include "files/File.h"

#include <stdexcept>
#include <system_error>

namespace hamlog {

// Sizes the buffer from the file's size and reads once from offset 0; a short read, for instance
// after another process shrank the file, throws instead of returning part of it.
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
    // The temporary is the path with ".tmp" appended, e.g. "HAMLOG.hdb.tmp", in the same folder as
    // the target.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        File file = File::open(temporary, File::Mode::Create);
        if (!file || !file.writeAt(0, bytes.data(), bytes.size())) {
            // The file is closed before the temporary is removed and the error is thrown.
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    // If the rename fails the temporary is deleted and the target is left as it was.
    if (!renameReplacing(temporary, path)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("cannot replace " + path.string());
    }
}

} // namespace hamlog
