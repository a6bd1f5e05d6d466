#pragma once
// Helpers shared by the tests: fixture paths and scratch folders that work
// the same natively and under Wine.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tokoroya::test {

// The project's source folder and its tests/fixtures folder.
std::filesystem::path sourceDir();
std::filesystem::path fixturesDir();

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as the program's folder is written: Shift-JIS with a
    // trailing path separator.
    std::string folderWithSeparator() const;

private:
    std::filesystem::path path_;
};

// The log library stand-in as built (a shared object natively, hamlog50.dll
// on Windows), and a copy of it named hamlog50.dll in `folder`, where the
// program looks for it.
std::filesystem::path standinLibraryPath();
void installStandin(const std::filesystem::path& folder);

// Sets (or, with an empty value, removes) an environment variable so that
// both this process and a library loaded into it see it.
void setEnvironment(const std::string& name, const std::string& value);

// Shift-JIS text from UTF-8 source text.
std::string sjis(std::string_view utf8);

// Where to cut `line` (a journal line with its line end) so that it stops
// inside each of its fields: after the first half of the field's bytes, or
// right after the comma before an empty one.
std::vector<std::size_t> cutsInEachField(const std::string& line);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace tokoroya::test
