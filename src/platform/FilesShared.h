#pragma once
// What each platform's file operations (FilesWin32.cpp, FilesPosix.cpp) give
// the parts that are the same on every platform (Files.cpp); not for the
// other folders.
#include <string_view>

namespace tokoroya::platform::files {

// A new file (or an old one emptied) holding `bytes`, on the disk.
bool writeNewFile(std::string_view path, std::string_view bytes);
// Gives `from` the name `to`, replacing a file of that name.
bool renameOver(std::string_view from, std::string_view to);

} // namespace tokoroya::platform::files
