// Files read and replaced whole: every byte or nothing, never half a file,
// no temporary file left behind, and (on Windows) what other programs
// holding the file allow.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/Files.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

namespace tokoroya::platform::files {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Bytes no text conversion would leave as they are.
const std::string kBytes("\xEF\xBB\xBF" "a,b\r\n\x00\xFF\x81\x40\n", 12);

class FilesTest : public ::testing::Test {
protected:
    TempDir dir;
    const fs::path file = dir.path() / "Tokoroya-licence.csv";
    const fs::path temporary = dir.path() / "Tokoroya-licence.csv.tmp";
    const std::string path = dir.folderWithSeparator() + "Tokoroya-licence.csv";
};

TEST_F(FilesTest, ReadingGivesEveryByteOrNothing)
{
    EXPECT_EQ(readWholeFile(path), std::nullopt) << "missing";

    fs::create_directory(file);
    EXPECT_EQ(readWholeFile(path), std::nullopt) << "a folder";
    fs::remove(file);

    writeFile(file, "");
    EXPECT_EQ(readWholeFile(path), std::string());
    writeFile(file, kBytes);
    EXPECT_EQ(readWholeFile(path), kBytes);
}

TEST_F(FilesTest, ReplacingWritesUnderATemporaryNameAndLeavesNoneBehind)
{
    const struct {
        const char* what;
        std::optional<std::string> old;
        std::optional<std::string> leftOver;
    } cases[] = {
        {"no file yet", std::nullopt, std::nullopt},
        {"a longer old file", "an old file, much longer than the new one", std::nullopt},
        {"a temporary file a crash left behind", "old", "left over from a crash, much longer than the new one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.old)
            writeFile(file, *c.old);
        if (c.leftOver)
            writeFile(temporary, *c.leftOver);
        ASSERT_TRUE(replaceWholeFile(path, kBytes));
        EXPECT_EQ(readFile(file), kBytes);
        EXPECT_FALSE(fs::exists(temporary));
        fs::remove(file);
    }
}

TEST_F(FilesTest, PathsAreShiftJisText)
{
    const fs::path folder = dir.path() / fs::path(u8"ハムログ　データ");
    fs::create_directory(folder);
    const std::string inFolder = dir.folderWithSeparator() + text::wideToSjis(L"ハムログ　データ") + kSeparator + "a.csv";
    ASSERT_TRUE(replaceWholeFile(inFolder, kBytes));
    EXPECT_EQ(readFile(folder / "a.csv"), kBytes);
    EXPECT_EQ(readWholeFile(inFolder), kBytes);
}

TEST_F(FilesTest, AFailedReplaceLeavesWhatWasThereAndNoTemporaryFile)
{
    fs::create_directory(file);
    EXPECT_FALSE(replaceWholeFile(path, kBytes)) << "a folder in the file's place";
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(temporary));
    fs::remove(file);

    const std::string nowhere = dir.folderWithSeparator() + "gone" + kSeparator + "Tokoroya-licence.csv";
    EXPECT_FALSE(replaceWholeFile(nowhere, kBytes)) << "a missing folder";
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

#ifdef _WIN32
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
#endif

// The program's folder, from the path Windows names it by: either
// separator, a name whose Shift-JIS bytes hold a backslash ("ソ" is 83 5C),
// and no folder at all.
TEST(FolderOfTest, IsThePathUpToItsLastSeparatorInShiftJis)
{
    const std::string sep(1, kSeparator);
    struct Case {
        std::wstring path;
        std::string folder;
    };
    const Case cases[] = {
        {L"/ham/log/tokoroya.exe", "/ham/log" + sep},
        {L"tokoroya.exe", sep},
        {L"/ソフト/tokoroya.exe", "/" + text::wideToSjis(L"ソフト") + sep},
#ifdef _WIN32
        {L"C:\\HAMLOG\\tokoroya.exe", "C:\\HAMLOG\\"},
        {L"C:\\ソフト\\ハムログ/tokoroya.exe", "C:\\" + text::wideToSjis(L"ソフト\\ハムログ") + "\\"},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderOf(c.path), c.folder) << text::wideToUtf8(c.path);
}

} // namespace
} // namespace tokoroya::platform::files
