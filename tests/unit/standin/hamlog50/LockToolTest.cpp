// hamlogtool lock: the folder is locked exactly while the command runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/wait.h>

#include "files/LogFiles.h"
#include "support/TestSupport.h"

using tokoroya::test::TempDir;

namespace {

// std::system returns a wait status, not an exit code, so WIFEXITED/WEXITSTATUS extract the code
// the shell exited with. A shell ended by a signal gives -1, which no exit code in 0–255 can
// match.
int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// HAMLOGTOOL is a macro naming the tool's path. Returning it as std::string lets the tests build
// whole command lines with +.
std::string tool() { return HAMLOGTOOL; }

} // namespace

TEST(LockTool, LockExistsWhileTheCommandRunsAndItsStatusIsPassedOn)
{
    TempDir dir;
    const std::string lock = hamlog::lockPath(dir.path()).string();
    // The inner shell exits 7 only when the lock file exists while it runs. If the lock were
    // absent, `test -f` fails, `&&` skips the exit, and sh returns 1. Getting 7 therefore shows
    // both that the lock was held and that the command's status is passed on.
    EXPECT_EQ(run(tool() + " lock " + dir.path().string() + " -- sh -c 'test -f " + lock + " && exit 7'"), 7);
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_EQ(run(tool() + " lock " + dir.path().string() + " -- true"), 0);
    // A command that cannot be started is expected to give 127, the shell's code for a command not
    // found, and to leave no lock behind.
    EXPECT_EQ(run(tool() + " lock " + dir.path().string() + " -- /no/such/command 2>/dev/null"), 127);
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(LockTool, SecondLockIsRefusedAndTheFirstStays)
{
    TempDir dir;
    const std::string lock = hamlog::lockPath(dir.path()).string();
    const std::string inner = tool() + " lock " + dir.path().string() + " -- true 2>/dev/null";
    // While the outer lock is held, the inner tool tries to lock the same folder. Its status is
    // saved to the file "inner" because the outer shell's own status comes from echo and is 0.
    EXPECT_EQ(run(tool() + " lock " + dir.path().string() + " -- sh -c '" + inner + "; echo $? > " +
                  (dir.path() / "inner").string() + "'"),
              0);
    EXPECT_EQ(tokoroya::test::readFile(dir.path() / "inner"), "1\n");
    EXPECT_FALSE(std::filesystem::exists(lock));
    // Locking a folder that does not exist must fail rather than create a lock.
    EXPECT_NE(run(tool() + " lock " + (dir.path() / "missing").string() + " -- true 2>/dev/null"), 0);
}

TEST(LockTool, TerminationRemovesTheLock)
{
    TempDir dir;
    const std::string lock = hamlog::lockPath(dir.path()).string();
    const std::string pidFile = (dir.path() / "pid").string();
    std::thread holder([&] {
        // The shell writes its own PID and then execs the tool, so that PID becomes the tool's PID
        // and the later kill reaches the tool itself, not a wrapper shell.
        run("sh -c 'echo $$ > " + pidFile + "; exec " + tool() + " lock " + dir.path().string() + " -- sleep 30'");
    });
    bool locked = false;
    // Polls up to 500 × 10 ms = 5 s until both the lock and the PID file have appeared.
    for (int i = 0; i < 500 && !locked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        locked = std::filesystem::exists(lock) && std::filesystem::exists(pidFile);
    }
    EXPECT_TRUE(locked);
    run("kill -TERM $(cat " + pidFile + ")");
    // join returns only once system() does, that is once the tool has exited after SIGTERM, so the
    // check below sees the state the tool left.
    holder.join();
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(LockTool, MakesAndDumpsLogs)
{
    TempDir dir;
    const std::string fixtures = tokoroya::test::fixturesDir().string();
    ASSERT_EQ(run(tool() + " make-log " + fixtures + "/log-small.csv " + dir.path().string() + " --qth-width 70"), 0);
    ASSERT_EQ(run(tool() + " dump-log " + dir.path().string() + " > " + (dir.path() / "dump.csv").string()), 0);
    const std::string dump = tokoroya::test::readFile(dir.path() / "dump.csv");
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "REC,DEL,CALL,DATE,TIME,CODE,GL,QSL,HIS,MY,FREQ,MODE,NAME,QTH,RMK1,RMK2");
    EXPECT_NE(dump.find("\n17,*,JA9DEL,24/06/03,"), std::string::npos);
    EXPECT_NE(dump.find(",花子,東京都千代田区,QSL via bureau,"), std::string::npos);
    // Usage errors, such as the impossible date 2024/02/30, a per-day count of 0 or an unknown
    // command, give 2. A folder with no log gives 1.
    EXPECT_EQ(run(tool() + " gen-log " + dir.path().string() + " 50 --start 2024/02/30 2>/dev/null"), 2);
    EXPECT_EQ(run(tool() + " gen-log " + dir.path().string() + " 50 --per-day 0 2>/dev/null"), 2);
    EXPECT_EQ(run(tool() + " frobnicate 2>/dev/null"), 2);
    EXPECT_EQ(run(tool() + " dump-log " + (dir.path() / "none").string() + " 2>/dev/null"), 1);
    ASSERT_EQ(run(tool() + " gen-log " + dir.path().string() + " 50 --start 2024/02/28 --per-day 20"), 0);
    // 50 contacts at 20 a day from 2024/02/28 fill 28 Feb and 29 Feb (2024 is a leap year) with
    // 40, and the last 10 fall on 1 March, hence "24/03/01".
    EXPECT_EQ(hamlog::readLog(hamlog::logPath(dir.path())).back().date, "24/03/01");
}
