#pragma once
// A copy of the log taken before the write-back or the take-back changes
// it, so that every change can also be undone by putting the copy back in
// place of the log.
//
// The copies go into a folder beside the log, "Tokoroya-backup", named
// "HAMLOG-yyyymmdd-hhmmss.hdb" after the local time they were taken (a
// second copy within the same second gets "-2", "-3", ... before ".hdb").
// The copy is made before the log library opens the log, on a thread of its
// own while the window keeps answering, under a temporary name that becomes
// the copy's only once it is whole and on the disk.
//
// The newest kBackupsKept copies stay. Which copies this program made, and
// in which order, the journal tells (every line names the copy made before
// its run): older copies it names are removed, never the one just made,
// whatever the clock or the names say; nothing else in the folder is ever
// touched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/OperationHost.h"
#include "writeback/LocalTime.h"
#include "writeback/Messages.h"  // its status lines

namespace tokoroya::writeback {

inline constexpr std::string_view kBackupFolderName = "Tokoroya-backup";
inline constexpr int kBackupsKept = 20;

// The backup folder of the log in `programFolder` (Shift-JIS, with its
// trailing separator), with its own trailing separator.
std::string backupFolder(std::string_view programFolder);

// The name of the `sequence`-th copy taken within the second `time`
// (sequence 1 is the first and carries no number).
std::string backupFileName(const LocalTime& time, int sequence = 1);

// True for the names backupFileName makes, and only for them.
bool isBackupFileName(std::string_view name);

// Of the copies present in the folder, those the rotation removes: the
// oldest of `copiesMade` (oldest first, as the journal names them) beyond
// the newest `kept`, counting the copy `justMade`, which always stays.
// Names present that `copiesMade` does not hold are never chosen.
std::vector<std::string> copiesToRemove(const std::vector<std::string>& copiesMade,
                                        const std::vector<std::string>& present, std::string_view justMade,
                                        int kept = kBackupsKept);

enum class BackupEnd { Made, Failed, Stopped };

struct Backup {
    BackupEnd end = BackupEnd::Failed;
    std::string copy;  // the copy's file name, when made
};

// Whether ESC stops the copy: the take-back's does, the write-back's runs on.
enum class EscapeStops { No, Yes };

// Copies programFolder + "HAMLOG.hdb" into the backup folder (made when
// missing), showing its progress. Failed when the log is missing or the
// copy could not be written whole (no rights, disk full); Stopped when the
// window was asked to close, or with EscapeStops::Yes ESC was pressed,
// meanwhile. No partial copy is left behind then.
Backup backUpLog(std::string_view programFolder, const LocalTime& now, host::OperationHost& host,
                 EscapeStops escape);

// After a run that changed the log: removes what the rotation chooses among
// `copiesMade`, keeping `justMade`.
void removeOldCopies(std::string_view programFolder, const std::vector<std::string>& copiesMade,
                     std::string_view justMade);

// Removes what a copy cut short by a crash left in the backup folder: the
// partial copies under their temporary names. Nothing else is touched.
void removeLeftovers(std::string_view programFolder);

// Removes a copy this run made but turned out not to need (it changed
// nothing); the older copies stay as they were.
void removeCopy(std::string_view programFolder, std::string_view copy);

} // namespace tokoroya::writeback
