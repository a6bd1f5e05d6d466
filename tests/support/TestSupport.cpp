#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text/Codec.h"

namespace tokoroya::test {

std::filesystem::path sourceDir()
{
#ifdef _WIN32
    // Under Wine the Unix root is drive Z:.
    std::string unixPath = TOKOROYA_SOURCE_DIR;
    if (!unixPath.empty() && unixPath.front() == '/')
        return std::filesystem::path("Z:" + unixPath);
#endif
    return std::filesystem::path(TOKOROYA_SOURCE_DIR);
}

std::filesystem::path fixturesDir() { return sourceDir() / "tests" / "fixtures"; }

TempDir::TempDir()
{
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
    std::string folder = text::wideToSjis(path_.wstring());
#ifdef _WIN32
    folder += '\\';
#else
    folder += '/';
#endif
    return folder;
}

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

} // namespace tokoroya::test
