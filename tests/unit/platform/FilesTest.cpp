// Files read and replaced whole: every byte or nothing, never half a file,
// no temporary file left behind; the program's folder from its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "support/TestSupport.h"
#include "text/Codec.h"
#include "unit/platform/FilesTest.h"

namespace tokoroya::platform::files {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// readWholeFile gives nullopt both for a missing path and for a folder. An empty file gives an
// empty string, which is not the same as nothing. kBytes must come back exactly, byte for byte.
TEST_F(FilesTest, ReadingGivesEveryByteOrNothing)
{
    EXPECT_EQ(readWholeFile(path), std::nullopt) << "missing";

    // The folder is removed afterwards so that a plain file can be written at the same name.
    fs::create_directory(file);
    EXPECT_EQ(readWholeFile(path), std::nullopt) << "a folder";
    fs::remove(file);

    writeFile(file, "");
    EXPECT_EQ(readWholeFile(path), std::string());
    writeFile(file, kBytes);
    EXPECT_EQ(readWholeFile(path), kBytes);
}

// Each case removes the file at its end, so every case starts from a folder with no file. The old
// file and the leftover temporary are both longer than kBytes, so the exact comparison would catch
// their tail bytes if they were overwritten in place rather than truncated.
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
        // ASSERT ends the loop on failure, because the checks that follow would otherwise read a
        // file that was never written.
        ASSERT_TRUE(replaceWholeFile(path, kBytes));
        EXPECT_EQ(readFile(file), kBytes);
        EXPECT_FALSE(fs::exists(temporary));
        fs::remove(file);
    }
}

TEST_F(FilesTest, PathsAreShiftJisText)
{
    // The folder is created through a UTF-8 path, and the next line names the same folder as
    // Shift-JIS bytes, including a full-width space. Reading the file back through the UTF-8 path
    // shows that both spellings reach one folder.
    const fs::path folder = dir.path() / fs::path(u8"ハムログ　データ");
    fs::create_directory(folder);
    const std::string inFolder = dir.folderWithSeparator() + text::wideToSjis(L"ハムログ　データ") + kSeparator + "a.csv";
    ASSERT_TRUE(replaceWholeFile(inFolder, kBytes));
    EXPECT_EQ(readFile(folder / "a.csv"), kBytes);
    EXPECT_EQ(readWholeFile(inFolder), kBytes);
}

TEST_F(FilesTest, AFailedReplaceLeavesWhatWasThereAndNoTemporaryFile)
{
    // A folder standing at the file's name makes the replace fail. The folder must survive, and no
    // temporary may remain next to it.
    fs::create_directory(file);
    EXPECT_FALSE(replaceWholeFile(path, kBytes)) << "a folder in the file's place";
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(temporary));
    fs::remove(file);

    // With the parent folder missing, even the temporary cannot be written. The test folder being
    // empty shows that nothing was created at all.
    const std::string nowhere = dir.folderWithSeparator() + "gone" + kSeparator + "Tokoroya-licence.csv";
    EXPECT_FALSE(replaceWholeFile(nowhere, kBytes)) << "a missing folder";
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The program's folder, from the path Windows names it by: either
// separator, a name whose Shift-JIS bytes hold a backslash ("ソ" is 83 5C),
// and no folder at all.
TEST(FolderOfTest, IsThePathUpToItsLastSeparatorInShiftJis)
{
    // A bare file name yields just the separator. On Windows, the last case cuts at a slash yet
    // its folder ends in a backslash, so folderOf appends its own separator instead of keeping the
    // one it found.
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
