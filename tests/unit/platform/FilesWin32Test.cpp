// What other programs holding one of the program's files allow: Windows
// lets a program open a file without sharing it, and the program's reads,
// replacements and appends must respect that and lose nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "support/TestSupport.h"
#include "unit/platform/FilesTest.h"

namespace tokoroya::platform::files {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

HANDLE openAsAnotherProgram(const fs::path& path, DWORD access, DWORD share)
{
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Another program holding the file open without sharing it (as a
// spreadsheet may): nothing can be read and nothing replaced; once it lets
// go, the file is as it was.
TEST_F(FilesTest, ALockedFileIsNeitherReadNorReplacedAndStaysAsItWas)
{
    writeFile(file, kBytes);
    const HANDLE lock = openAsAnotherProgram(file, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const auto read = readWholeFile(path);
    const bool replaced = replaceWholeFile(path, "new");
    CloseHandle(lock);

    EXPECT_EQ(read, std::nullopt);
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(readFile(file), kBytes);
}

// Programs that share the file (Notepad reading it, one that writes it and
// lets others read) do not keep it from being read.
TEST_F(FilesTest, AFileOthersHoldButShareIsRead)
{
    writeFile(file, kBytes);
    for (const DWORD access : {GENERIC_READ, GENERIC_READ | GENERIC_WRITE}) {
        SCOPED_TRACE(access);
        const HANDLE other = openAsAnotherProgram(file, access, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        const auto read = readWholeFile(path);
        CloseHandle(other);
        EXPECT_EQ(read, kBytes);
    }
}

// A file held for appending lets others read it, but no other writer in,
// and it reads from the start whatever was appended.
TEST_F(FilesTest, AFileHeldForAppendingIsReadByOthersButWrittenByNone)
{
    writeFile(file, kBytes);
    auto held = AppendFile::open(path);
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->append("more"));
    EXPECT_EQ(held->readAll(), kBytes + "more");
    EXPECT_EQ(readWholeFile(path), kBytes + "more");
    EXPECT_FALSE(AppendFile::open(path));
    EXPECT_EQ(openAsAnotherProgram(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
}

} // namespace
} // namespace tokoroya::platform::files
