/*
 * Runs a command while holding a folder's lock file. runLocked blocks the handled signals, takes
 * the lock through LockFile, forks the command and then waits for signals synchronously. SIGCHLD
 * ends the wait once the child has exited, and the other signals are passed on to the child.
 * LockFile's destructor removes the file as runLocked returns.
 */
#include "tool/Lock.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "files/File.h"
#include "files/LogFiles.h"

namespace hamlog {
namespace {

// Removes the lock file when the holder goes, whichever way it leaves.
class LockFile {
public:
    explicit LockFile(std::filesystem::path path) : path_(std::move(path))
    {
        File file = File::open(path_, File::Mode::CreateNew);
        // The destructor removes only a lock file this object created, never one another holder
        // made.
        held_ = file.isOpen();
        if (held_) {
            const std::string owner = "hamlogtool " + std::to_string(getpid()) + "\n";
            file.writeAt(0, owner.data(), owner.size());
        }
    }
    ~LockFile()
    {
        if (held_) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool held() const { return held_; }

private:
    std::filesystem::path path_;
    bool held_ = false;
};

sigset_t handledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&set, signal);
    return set;
}

int exitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

} // namespace

int runLocked(const std::filesystem::path& folder, const std::vector<std::string>& command)
{
    if (command.empty()) {
        std::fprintf(stderr, "hamlogtool lock: no command given\n");
        return 1;
    }
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "hamlogtool lock: %s is no folder\n", folder.c_str());
        return 1;
    }
    // The signals are taken synchronously below, so that the lock file is
    // removed by ordinary code, not by a signal handler.
    const sigset_t signals = handledSignals();
    sigset_t previous;
    // The signals are blocked before locking and forking, so a signal arriving in between stays
    // pending for sigwaitinfo. Otherwise it could end the process with the lock file left behind.
    sigprocmask(SIG_BLOCK, &signals, &previous);

    const LockFile lock(lockPath(folder));
    if (!lock.held()) {
        std::fprintf(stderr, "hamlogtool lock: %s is already locked\n", lockPath(folder).c_str());
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        return 1;
    }

    const pid_t child = fork();
    if (child < 0) {
        std::perror("hamlogtool lock: fork");
        return 1;
    }
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        std::vector<char*> arguments;
        for (const auto& argument : command)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        std::perror(("hamlogtool lock: " + command.front()).c_str());
        // _exit skips destructors. Returning instead would run the child's copy of LockFile and
        // remove the lock the parent still holds.
        _exit(127);
    }

    int status = 0;
    while (true) {
        siginfo_t info{};
        const int signal = sigwaitinfo(&signals, &info);
        if (signal == SIGCHLD) {
            // A SIGCHLD that does not report this child's exit keeps the loop waiting.
            if (waitpid(child, &status, WNOHANG) == child)
                break;
        } else if (signal > 0) {
            kill(child, signal);
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return exitStatus(status);
}

} // namespace hamlog
