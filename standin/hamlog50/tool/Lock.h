#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace hamlog {

// Holds `folder` as HAMLOG does while it runs: creates its lock file (and
// fails when one exists), runs `command`, removes the lock file when the
// command ends, also after SIGINT, SIGTERM or SIGHUP, which are passed on to
// the command. Answers the command's exit status (128 + signal when a signal
// ended it), or 1 when the folder could not be locked, 127 when the command
// could not be started.
int runLocked(const std::filesystem::path& folder, const std::vector<std::string>& command);

} // namespace hamlog
