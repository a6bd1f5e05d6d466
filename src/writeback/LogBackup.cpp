/*
 * Copies the log file into the backup folder under a name stamped with the local time, and
 * recognizes and rotates those copies. The copy first goes to a ".part" file on a worker thread
 * while the window keeps being served. Only a copy that finished, has the log's size and could be
 * renamed keeps its final name; anything else is removed. Names have the form prefix, stamp, an
 * optional "-n" from 2 up, and suffix. Every removal except removeOldCopies's checks the name with
 * isBackupFileName first.
 */
#include "writeback/LogBackup.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <set>
#include <stop_token>
#include <thread>

#include "host/ServingWait.h"
#include "loglib/LogSession.h"
#include "platform/Files.h"
#include "platform/WakeSignal.h"

namespace tokoroya::writeback {
namespace {

namespace files = platform::files;

constexpr std::string_view kNamePrefix = "HAMLOG-";
constexpr std::string_view kNameSuffix = ".hdb";
constexpr std::string_view kPartialSuffix = ".part";
// When this many names of one second are taken, freeCopyName gives up and no backup is made.
constexpr int kMostCopiesInOneSecond = 1000;

bool allDigits(std::string_view text)
{
    // An empty text is not all digits, so an empty stamp part fails the name check.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first name of this second that no file (whole or partial) has yet.
std::optional<std::string> freeCopyName(const std::string& folder, const LocalTime& now)
{
    // A name counts as free only when neither it nor its ".part" form is listed, and the file
    // itself does not exist.
    const std::vector<std::string> names = files::fileNamesIn(folder);
    const std::set<std::string> taken(names.begin(), names.end());
    // Sequence 1 adds no suffix, so the plain stamp is tried first, then "-2", "-3" and so on.
    for (int sequence = 1; sequence <= kMostCopiesInOneSecond; ++sequence) {
        std::string candidate = backupFileName(now, sequence);
        if (!taken.contains(candidate) && !taken.contains(candidate + std::string(kPartialSuffix))
            && !files::isFile(folder + candidate))
            return candidate;
    }
    return std::nullopt;
}

// Gives -1 while the total is unknown (zero), and caps the result at 100. For example, 512 of 2048
// bytes gives 25.
int percentOf(const files::CopyProgress& progress)
{
    const std::uint64_t total = progress.total;
    if (total == 0)
        return -1;
    return static_cast<int>(std::min<std::uint64_t>(100, progress.copied * 100 / total));
}

// Runs the copy on a thread of its own and serves the window meanwhile:
// the status line and the task-bar button show how far it is, from before
// the first wait on. A close, or ESC where it stops the copy, stops it.
files::CopyEnd copyWhileServingWindow(const std::string& source, const std::string& target, host::OperationHost& host,
                                      EscapeStops escape)
{
    files::CopyProgress progress;
    platform::WakeSignal finished;
    std::atomic<bool> done{false};
    // Written only by the copier before it sets done, and read here only after join, so it is
    // final when read.
    files::CopyEnd end = files::CopyEnd::Failed;
    std::jthread copier([&](std::stop_token stop) {
        end = files::copyToNewFile(source, target, progress, stop);
        done = true;
        finished.notify();
    });
    // Starts at -2, a value percentOf never returns, so the first call always shows something,
    // even an unknown -1.
    int shown = -2;
    const auto showProgress = [&] {
        const int percent = percentOf(progress);
        if (percent == shown)
            return;
        shown = percent;
        host.showStatus(backupRunningStatus(percent));
        // The task-bar bar cannot show -1, so an unknown percentage shows as an empty bar.
        host.showProgress(std::max(percent, 0), 100);
    };
    showProgress();
    host.processMessages();
    // The wait gets the copier's stop source, so a close, or ESC when it stops the copy, can stop
    // the copy. The done predicate ends the wait, and showProgress refreshes the display while it
    // lasts.
    const host::WaitEnd waited = host::waitServingWindow(
        host, finished, copier.get_stop_source(), [&] { return done.load(); },
        [&] { return host.closeRequested() || (escape == EscapeStops::Yes && host.abortRequested()); },
        showProgress);
    // Joining before reading end makes sure the thread's result is in.
    copier.join();
    // A copy that ended before it heard the stop is not wanted either.
    if (waited == host::WaitEnd::Stopped && end == files::CopyEnd::Copied) {
        files::removeFile(target);
        return files::CopyEnd::Cancelled;
    }
    return end;
}

} // namespace

// The folder name is appended directly, so programFolder must already end in a separator. The
// result ends in one too, so file names can be appended to it.
std::string backupFolder(std::string_view programFolder)
{
    std::string folder(programFolder);
    folder.append(kBackupFolderName);
    folder += files::kSeparator;
    return folder;
}

// For example, sequence 1 gives prefix, stamp and ".hdb", and sequence 3 gives prefix, stamp, "-3"
// and ".hdb".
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
    if (!name.starts_with(kNamePrefix) || !name.ends_with(kNameSuffix))
        return false;
    name.remove_prefix(kNamePrefix.size());
    name.remove_suffix(kNameSuffix.size());
    // The stamp needs eight digits, a '-' at index 8 and six digits from index 9.
    constexpr std::size_t kStampLength = 15;  // yyyymmdd-hhmmss
    if (name.size() < kStampLength || name[8] != '-' || !allDigits(name.substr(0, 8)) ||
        !allDigits(name.substr(9, 6)))
        return false;
    const std::string_view rest = name.substr(kStampLength);
    if (rest.empty())
        return true;
    const std::string_view number = rest.substr(1);
    // The number must not start with '0', and its nine-digit limit keeps it within int. The check
    // below rejects "-1", which backupFileName never writes.
    if (rest[0] != '-' || !allDigits(number) || number[0] == '0' || number.size() > 9)
        return false;
    int sequence = 0;
    std::from_chars(number.data(), number.data() + number.size(), sequence);
    return sequence >= 2;
}

// Keeps the order of copiesMade (oldest first) and drops the oldest. For example, with A, B, C and
// D made and present, D just made and kept 3, older is A, B, C. Two of them are kept, so only A is
// returned. With kept at or below 1, every older copy goes.
std::vector<std::string> copiesToRemove(const std::vector<std::string>& copiesMade,
                                        const std::vector<std::string>& present, std::string_view justMade, int kept)
{
    const std::set<std::string> there(present.begin(), present.end());
    std::vector<std::string> older;
    for (const std::string& copy : copiesMade) {
        if (copy != justMade && there.contains(copy))
            older.push_back(copy);
    }
    // The copy just made is one of the kept.
    const auto olderKept = static_cast<std::size_t>(std::max(kept - 1, 0));
    if (older.size() <= olderKept)
        return {};
    older.resize(older.size() - olderKept);
    return older;
}

// Returns a default Backup with no name when there is no log, the folder cannot be made, no name
// is free, or the copy fails.
Backup backUpLog(std::string_view programFolder, const LocalTime& now, host::OperationHost& host,
                 EscapeStops escape)
{
    const std::string log = std::string(programFolder) + std::string(loglib::kLogFile);
    const std::string folder = backupFolder(programFolder);
    if (!files::isFile(log) || !files::makeFolder(folder))
        return {};
    const auto name = freeCopyName(folder, now);
    if (!name)
        return {};
    const std::string partial = folder + *name + std::string(kPartialSuffix);
    const files::CopyEnd end = copyWhileServingWindow(log, partial, host, escape);
    if (end == files::CopyEnd::Cancelled)
        return {BackupEnd::Stopped, {}};
    const auto copiedSize = files::fileSize(partial);
    // A missing size or a size that differs from the log's counts as a failed copy. The ".part"
    // file is removed, so no partial file ever gets a backup name.
    if (end != files::CopyEnd::Copied || !copiedSize || copiedSize != files::fileSize(log)
        || !files::renameToNew(partial, folder + *name)) {
        files::removeFile(partial);
        return {};
    }
    return {BackupEnd::Made, *name};
}

void removeOldCopies(std::string_view programFolder, const std::vector<std::string>& copiesMade,
                     std::string_view justMade)
{
    const std::string folder = backupFolder(programFolder);
    // Uses copiesToRemove's default count of kept copies. Names not present in the folder are
    // never returned.
    for (const std::string& name : copiesToRemove(copiesMade, files::fileNamesIn(folder), justMade))
        files::removeFile(folder + name);
}

// Removes only ".part" files whose stem is a backup name, which are left behind when a copy is
// interrupted. Other files in the folder stay.
void removeLeftovers(std::string_view programFolder)
{
    const std::string folder = backupFolder(programFolder);
    for (const std::string& name : files::fileNamesIn(folder)) {
        const std::string_view partial(name);
        if (partial.ends_with(kPartialSuffix)
            && isBackupFileName(partial.substr(0, partial.size() - kPartialSuffix.size())))
            files::removeFile(folder + name);
    }
}

// The name check keeps a name taken from the journal from removing any file other than a backup
// copy.
void removeCopy(std::string_view programFolder, std::string_view copy)
{
    if (isBackupFileName(copy))
        files::removeFile(backupFolder(programFolder) + std::string(copy));
}

} // namespace tokoroya::writeback
