// One program per HAMLOG folder, in the real windows under Wine: a second
// start on a folder brings the first program's window forward and ends; a
// start on another folder is a program of its own.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "ProgramUnderTest.h"
#include "RemoteControl.h"

using namespace tokoroya::e2e;

namespace {

// Starts the folder's tokoroya.exe as a user does and waits until that
// process ends; its exit code, or nothing when it did not end in time.
std::optional<DWORD> startAndWaitForEnd(const HamlogFolder& folder, DWORD patienceMs)
{
    const std::wstring program = (folder.path() / "tokoroya.exe").wstring();
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.path().wstring().c_str(), &startup, &info))
        throw std::runtime_error("cannot start tokoroya.exe");
    const UniqueHandle process(info.hProcess);
    const UniqueHandle thread(info.hThread);
    if (WaitForSingleObject(process.get(), patienceMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 99);
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

} // namespace

TEST(OneProgramPerFolderTest, ASecondStartOnTheSameFolderBringsTheFirstWindowForwardAndEnds)
{
    HamlogFolder first;
    first.prepare(todaysLog({"JA1AAA"}));
    HamlogFolder other;
    other.prepare(todaysLog({"JE3EEE"}));

    ProgramUnderTest running(first);
    // Another folder's program starts as its own and comes to the front.
    ProgramUnderTest beside(other);
    ASSERT_NE(beside.window(), running.window());
    ASSERT_TRUE(beside.waitUntil([&] { return GetForegroundWindow() == beside.window(); }, std::chrono::seconds(10)));

    const auto code = startAndWaitForEnd(first, 30000);
    ASSERT_TRUE(code.has_value()) << "the second start on the same folder ends";
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(running.waitUntil([&] { return GetForegroundWindow() == running.window(); }, std::chrono::seconds(5)))
        << "the first window is brought forward";
    EXPECT_TRUE(running.windowOpen());
    EXPECT_TRUE(beside.windowOpen());
    EXPECT_EQ(running.close(), 0u);
}
