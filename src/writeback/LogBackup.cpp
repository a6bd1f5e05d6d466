#include "writeback/LogBackup.h"

#include "loglib/LogSession.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <vector>

#include "text/Codec.h"

namespace tokoroya::writeback {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNamePrefix = "HAMLOG-";
constexpr std::string_view kNameSuffix = ".hdb";
constexpr std::string_view kPartialSuffix = ".part";
constexpr int kMostCopiesInOneSecond = 1000;

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// When copies were taken and in which order: the stamp "yyyymmdd-hhmmss",
// then the sequence within its second.
struct CopyOrder {
    std::string stamp;
    int sequence = 1;
    auto operator<=>(const CopyOrder&) const = default;
};

std::optional<CopyOrder> copyOrderOf(std::string_view name)
{
    if (!name.starts_with(kNamePrefix) || !name.ends_with(kNameSuffix))
        return std::nullopt;
    name.remove_prefix(kNamePrefix.size());
    name.remove_suffix(kNameSuffix.size());
    constexpr std::size_t kStampLength = 15;  // yyyymmdd-hhmmss
    if (name.size() < kStampLength || name[8] != '-' || !allDigits(name.substr(0, 8)) ||
        !allDigits(name.substr(9, 6)))
        return std::nullopt;
    CopyOrder order{std::string(name.substr(0, kStampLength))};
    const std::string_view rest = name.substr(kStampLength);
    if (rest.empty())
        return order;
    const std::string_view number = rest.substr(1);
    if (rest[0] != '-' || !allDigits(number) || number[0] == '0' || number.size() > 9)
        return std::nullopt;
    std::from_chars(number.data(), number.data() + number.size(), order.sequence);
    if (order.sequence < 2)
        return std::nullopt;
    return order;
}

// A file's name as the platform gives it; the names looked for are ASCII.
std::string fileNameOf(const fs::path& path)
{
#ifdef _WIN32
    return text::wideToSjis(path.filename().wstring());
#else
    return path.filename().string();
#endif
}

// The first name of this second that no file has yet.
std::optional<fs::path> freeCopyPath(const fs::path& folder, const LocalTime& now)
{
    for (int sequence = 1; sequence <= kMostCopiesInOneSecond; ++sequence) {
        fs::path candidate = folder / backupFileName(now, sequence);
        std::error_code error;
        if (!fs::exists(candidate, error) && !error)
            return candidate;
    }
    return std::nullopt;
}

// Copies under a temporary name first, so that a copy cut short (a full
// disk) never looks like a backup.
bool copyWhole(const fs::path& source, const fs::path& target)
{
    fs::path partial = target;
    partial += kPartialSuffix.data();
    std::error_code error;
    const bool copied = fs::copy_file(source, partial, fs::copy_options::overwrite_existing, error) && !error;
    const auto sourceSize = fs::file_size(source, error);
    const bool whole = copied && !error && fs::file_size(partial, error) == sourceSize && !error;
    if (whole) {
        fs::rename(partial, target, error);
        if (!error)
            return true;
    }
    fs::remove(partial, error);
    return false;
}

// Removes the oldest copies this module made beyond the newest kBackupsKept.
// A copy that cannot be removed stays; the backup just made is good all the
// same.
void removeOldCopies(const fs::path& folder)
{
    std::vector<std::pair<CopyOrder, fs::path>> copies;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code kindError;
        if (!entry->is_regular_file(kindError) || kindError)
            continue;
        if (auto order = copyOrderOf(fileNameOf(entry->path())))
            copies.emplace_back(std::move(*order), entry->path());
    }
    if (copies.size() <= static_cast<std::size_t>(kBackupsKept))
        return;
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto surplus = copies.size() - static_cast<std::size_t>(kBackupsKept);
    for (std::size_t index = 0; index < surplus; ++index)
        fs::remove(copies[index].second, error);
}

} // namespace

fs::path nativePath(std::string_view sjisPath)
{
#ifdef _WIN32
    return fs::path(text::sjisToWide(sjisPath));
#else
    return fs::path(text::sjisToUtf8(sjisPath));
#endif
}

fs::path backupFolder(std::string_view programFolder)
{
    return nativePath(programFolder) / std::string(kBackupFolderName);
}

std::string backupFileName(const LocalTime& time, int sequence)
{
    std::string name(kNamePrefix);
    name.append(compactStamp(time));
    if (sequence > 1) {
        name.push_back('-');
        name.append(std::to_string(sequence));
    }
    name.append(kNameSuffix);
    return name;
}

bool isBackupFileName(std::string_view name)
{
    return copyOrderOf(name).has_value();
}

std::optional<fs::path> backUpLog(std::string_view programFolder, const LocalTime& now)
{
    const fs::path log = nativePath(programFolder) / std::string(loglib::kLogFile);
    std::error_code error;
    if (!fs::is_regular_file(log, error) || error)
        return std::nullopt;
    const fs::path folder = backupFolder(programFolder);
    fs::create_directories(folder, error);
    if (error)
        return std::nullopt;
    const auto target = freeCopyPath(folder, now);
    if (!target || !copyWhole(log, *target))
        return std::nullopt;
    removeOldCopies(folder);
    return target;
}

} // namespace tokoroya::writeback
