#include "lookup/KeptAnswersFile.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/KernelHandles.h"
#else
#include <cstdio>
#include <memory>
#endif

#include "text/Codec.h"

namespace tokoroya::lookup {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

#ifdef _WIN32

// CreateFileW gives INVALID_HANDLE_VALUE for none; the owner knows null.
platform::KernelHandle openFile(const std::string& path, DWORD access, DWORD share, DWORD disposition)
{
    const HANDLE file = CreateFileW(text::sjisToWide(path).c_str(), access, share, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    return platform::KernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

std::optional<std::string> readAll(HANDLE file)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr))
            return std::nullopt;
        if (read == 0)
            break;
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

bool writeAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return FlushFileBuffers(file) != FALSE;
}

bool writeNewFile(const std::string& path, std::string_view bytes)
{
    platform::KernelHandle file = openFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file)
        return false;
    const bool written = writeAll(file.get(), bytes);
    return CloseHandle(file.release()) != FALSE && written;
}

bool renameOver(const std::string& from, const std::string& to)
{
    return MoveFileExW(text::sjisToWide(from).c_str(), text::sjisToWide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

void removeFile(const std::string& path) { DeleteFileW(text::sjisToWide(path).c_str()); }

#else

struct StreamCloser {
    void operator()(std::FILE* stream) const noexcept { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

std::string nativePath(const std::string& path) { return text::sjisToUtf8(path); }

bool writeNewFile(const std::string& path, std::string_view bytes)
{
    Stream stream(std::fopen(nativePath(path).c_str(), "wb"));
    if (!stream)
        return false;
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), stream.get()) == bytes.size() && std::fflush(stream.get()) == 0;
    return std::fclose(stream.release()) == 0 && written;
}

bool renameOver(const std::string& from, const std::string& to)
{
    return std::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0;
}

void removeFile(const std::string& path) { std::remove(nativePath(path).c_str()); }

#endif

} // namespace

std::optional<std::string> readWholeFile(const std::string& path)
{
#ifdef _WIN32
    // Another program that has the file open (a spreadsheet showing it)
    // does not keep the answers from being read.
    const platform::KernelHandle file =
        openFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file)
        return std::nullopt;
    return readAll(file.get());
#else
    Stream stream(std::fopen(nativePath(path).c_str(), "rb"));
    if (!stream)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0)
        bytes.append(buffer, read);
    if (std::ferror(stream.get()))
        return std::nullopt;
    return bytes;
#endif
}

bool replaceWholeFile(const std::string& path, std::string_view bytes)
{
    const std::string temporary = path + std::string(kTemporarySuffix);
    if (writeNewFile(temporary, bytes) && renameOver(temporary, path))
        return true;
    removeFile(temporary);
    return false;
}

KeptAnswersFile::KeptAnswersFile(const std::string& programFolder)
    : path_(programFolder + std::string(kKeptAnswersFileName))
{
}

KeptAnswers KeptAnswersFile::load(const CalendarDay& today)
{
    loaded_ = readWholeFile(path_);
    return KeptAnswers::fromText(loaded_.value_or(std::string{}), today);
}

bool KeptAnswersFile::save(const KeptAnswers& answers)
{
    // No file is made for nothing.
    if (!loaded_ && answers.size() == 0)
        return true;
    std::string text = answers.text();
    if (loaded_ == text)
        return true;
    if (!replaceWholeFile(path_, text))
        return false;
    loaded_ = std::move(text);
    return true;
}

} // namespace tokoroya::lookup
