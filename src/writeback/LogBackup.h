#pragma once
// A copy of the log taken before the write-back changes it, so that every
// write can be undone by putting the copy back in place of the log.
//
// The copies go into a folder beside the log, "Tokoroya-backup", named
// "HAMLOG-yyyymmdd-hhmmss.hdb" after the local time they were taken (a
// second copy within the same second gets "-2", "-3", ... before ".hdb").
// The newest kBackupsKept copies stay; older ones that this module made are
// removed. Nothing else in that folder is ever touched.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "writeback/LocalTime.h"

namespace tokoroya::writeback {

inline constexpr std::string_view kBackupFolderName = "Tokoroya-backup";
inline constexpr int kBackupsKept = 20;

// The status line when no backup could be made; the write-back then writes
// nothing.
inline constexpr std::wstring_view kBackupFailedStatus =
    L" ログのバックアップが作成できないため、ログを更新しませんでした。 （ ディスクの空き容量と書き込み権限を確認してください ）";

// A path given as Shift-JIS text, as the platform's file functions take it.
std::filesystem::path nativePath(std::string_view sjisPath);

// The backup folder of the log in `programFolder` (Shift-JIS, with its
// trailing separator).
std::filesystem::path backupFolder(std::string_view programFolder);

// The name of the `sequence`-th copy taken within the second `time`
// (sequence 1 is the first and carries no number).
std::string backupFileName(const LocalTime& time, int sequence = 1);

// True for the names backupFileName makes, and only for them.
bool isBackupFileName(std::string_view name);

// Copies programFolder + "HAMLOG.hdb" into the backup folder (made when
// missing), then removes the copies beyond the newest kBackupsKept. Returns
// the copy, or nullopt when the log is missing or the copy could not be
// written whole (no rights, disk full); no partial copy is left behind then.
std::optional<std::filesystem::path> backUpLog(std::string_view programFolder, const LocalTime& now);

} // namespace tokoroya::writeback
