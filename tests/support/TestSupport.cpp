/*
 * Shared helpers for the tests: build-time paths mapped for Wine, the library copy, environment
 * settings, unique scratch folders, binary file reads and writes, and the cut points that split
 * journal lines mid-field.
 */
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text/Codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace tokoroya::test {

namespace {

// Under Windows, a path starting with '/' gains the drive prefix; for example, "/src" becomes
// "Z:/src".
std::filesystem::path hostPath(std::string path)
{
#ifdef _WIN32
    // Under Wine the Unix root is drive Z:.
    if (!path.empty() && path.front() == '/')
        return std::filesystem::path("Z:" + path);
#endif
    return std::filesystem::path(path);
}

} // namespace

std::filesystem::path sourceDir() { return hostPath(TOKOROYA_SOURCE_DIR); }

std::filesystem::path standinLibraryPath() { return hostPath(TOKOROYA_STANDIN_LIBRARY); }

void installStandin(const std::filesystem::path& folder)
{
    std::filesystem::copy_file(standinLibraryPath(), folder / "hamlog50.dll",
                               std::filesystem::copy_options::overwrite_existing);
}

void setEnvironment(const std::string& name, const std::string& value)
{
#ifdef _WIN32
    // Sets both the Win32 environment block, which the tracing library reads through
    // GetEnvironmentVariableA, and the C runtime's copy read by getenv; in both, an empty value
    // removes the variable.
    SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
    _putenv_s(name.c_str(), value.c_str());
#else
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
#endif
}

std::filesystem::path fixturesDir() { return sourceDir() / "tests" / "fixtures"; }

TempDir::TempDir()
{
    // The counter is shared by every TempDir in the process and the stamp differs between runs;
    // create_directory returns false when the name exists, so the next attempt takes a new counter
    // value, and after 100 attempts the constructor throws.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "tokoroya-test-" << stamp << '-' << counter++;
        auto candidate = std::filesystem::temp_directory_path() / name.str();
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::folderWithSeparator() const
{
    // Shift-JIS, with the platform's separator appended to match the program folder's written
    // form.
    std::string folder = text::wideToSjis(path_.wstring());
#ifdef _WIN32
    folder += '\\';
#else
    folder += '/';
#endif
    return folder;
}

std::string sjis(std::string_view utf8) { return text::utf8ToSjis(utf8); }

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::size_t> cutsInEachField(const std::string& line)
{
    std::vector<std::size_t> cuts;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        // A field ends at the end of the line, at a '\r', or at a comma outside quotes; each '"'
        // flips the quoted state, so a doubled quote leaves it unchanged.
        const bool ends = i == line.size() || line[i] == '\r' || (line[i] == ',' && !quoted);
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (!ends)
            continue;
        // The cut falls at the field's midpoint, rounded up; for example, "abcd," from 0 cuts at
        // 2, while an empty field, with its comma at start, cuts right at start.
        cuts.push_back(start + (i - start + 1) / 2);
        // Stops at the line end, so the '\r' and what follows it get no cut.
        if (i == line.size() || line[i] == '\r')
            break;
        start = i + 1;
    }
    return cuts;
}

} // namespace tokoroya::test
