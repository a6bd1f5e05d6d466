/*
 * Checks that LogLibrary binds a library file named by a Shift-JIS path, resolves all eleven entry
 * points, and on any failure leaves nothing bound and the module unloaded. It also checks that
 * unbind, the destructor, a second bind and moves free or hand over the module. Each test copies a
 * built fake library into a temporary folder as hamlog50.dll, binds it, and asks the operating
 * system through isLoaded whether the module is still mapped. The last test replaces the entry
 * points with recording functions and checks that makeIndex, LogSession::open and openIndex refuse
 * a folder whose paths would not fit the library's buffer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loglib/LogLibrary.h"
#include "loglib/LogSession.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace tokoroya;
using loglib::LogLibrary;
using test::TempDir;

namespace {

// Build paths are Unix paths; under Wine the Unix root is drive Z:.
std::filesystem::path builtLibrary(const std::string& path)
{
#ifdef _WIN32
    // Only absolute Unix paths get the drive prefix, so "/tmp/a" becomes "Z:/tmp/a"; relative
    // paths and other platforms pass through unchanged.
    if (!path.empty() && path.front() == '/')
        return std::filesystem::path("Z:" + path);
#endif
    return std::filesystem::path(path);
}

// Copies `library` as hamlog50.dll into `folder` (created if need be) and
// answers the path as the program writes it: Shift-JIS.
std::string install(const std::filesystem::path& library, const std::filesystem::path& folder)
{
    // overwrite_existing lets two installs into one folder succeed instead of throwing.
    std::filesystem::create_directories(folder);
    const auto target = folder / "hamlog50.dll";
    std::filesystem::copy_file(library, target, std::filesystem::copy_options::overwrite_existing);
    // u8string yields char8_t bytes; they are copied byte for byte into a std::string so that the
    // UTF-8 to Shift-JIS codec can take them.
    const std::u8string utf8 = target.u8string();
    return text::utf8ToSjis(std::string(utf8.begin(), utf8.end()));
}

// Answers whether the module at `path` is mapped now, without mapping it: GetModuleHandleW adds no
// reference, and dlopen with RTLD_NOLOAD returns a handle only for a module already loaded.
bool isLoaded(const std::string& path)
{
#ifdef _WIN32
    return GetModuleHandleW(text::sjisToWide(path).c_str()) != nullptr;
#else
    // A successful RTLD_NOLOAD dlopen still raises the reference count, so the dlclose below is
    // needed to leave the count as it was; otherwise a later "freed" check would fail.
    void* module = dlopen(text::sjisToUtf8(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr)
        dlclose(module);
    return module != nullptr;
#endif
}

// The fake built with no entry point left out; LOGLIB_FAKE_COMPLETE is the path the build passes
// in.
const std::filesystem::path kComplete = builtLibrary(LOGLIB_FAKE_COMPLETE);

// Each entry point of the fake answers its place in the look-up list.
std::vector<int> answersOfEveryEntryPoint(const loglib::EntryPoints& api)
{
    // THW_update takes a pointer to an int32, so it gets the address of a local that outlives the
    // call. The calls follow the look-up order, so a correct binding yields 1 to 11 in sequence.
    std::int32_t seventeen = 17;
    return {
        api.GetThdllVersion(),
        api.dbf_read(nullptr, 1, nullptr),
        api.THW_readv(nullptr, 1, nullptr),
        api.THW_update(nullptr, nullptr, 1, 16, &seventeen),
        api.idx_open("x", nullptr),
        api.idx_close(nullptr),
        api.idx_search(nullptr, "x", 1),
        api.idx_next(nullptr),
        api.MakeIndex("a", "b", "c"),
        api.HamlogOpen(0, nullptr, "x", 1),
        api.HamlogClose(nullptr, 0),
    };
}

// True only when every entry point in EntryPoints is null.
bool allEntryPointsNull(const loglib::EntryPoints& api)
{
    bool allNull = true;
// TOKOROYA_HAMLOG_ENTRY_POINTS expands this macro once per entry point, so the check covers each
// member without listing them and picks up any entry point added to that list.
#define TOKOROYA_CHECK_NULL(name, result, params) allNull = allNull && api.name == nullptr;
    TOKOROYA_HAMLOG_ENTRY_POINTS(TOKOROYA_CHECK_NULL)
#undef TOKOROYA_CHECK_NULL
    return allNull;
}

} // namespace

// The order here must match both the fake's return values and the order answersOfEveryEntryPoint
// calls them in.
TEST(LogLibraryNames, ElevenInLookUpOrder)
{
    const std::vector<std::string> expected = {
        "GetThdllVersion", "dbf_read", "THW_readv", "THW_update", "idx_open", "idx_close",
        "idx_search", "idx_next", "MakeIndex", "HamlogOpen", "HamlogClose",
    };
    const char* const* names = loglib::entryPointNames();
    ASSERT_EQ(loglib::kEntryPointCount, 11);
    EXPECT_EQ(std::vector<std::string>(names, names + loglib::kEntryPointCount), expected);
}

TEST(LogLibraryBind, MissingFileOrNoLibraryLeavesItUnbound)
{
    // An empty optional means no file is written at all.
    struct Case { const char* what; std::optional<std::string> bytes; };
    const Case cases[] = {
        {"missing file", std::nullopt},
        {"empty file", ""},
        {"text file", "This is not a library.\r\n"},
        {"cut executable header", "MZ\x90"},
    };
    for (const auto& c : cases) {
        // A fresh folder per case, so no case sees another's file.
        TempDir dir;
        if (c.bytes)
            test::writeFile(dir.path() / "hamlog50.dll", *c.bytes);
        LogLibrary library;
        EXPECT_FALSE(library.bind(dir.folderWithSeparator() + "hamlog50.dll")) << c.what;
        EXPECT_FALSE(library.bound()) << c.what;
        EXPECT_TRUE(allEntryPointsNull(library.api())) << c.what;
    }
}

// isLoaded after bind shows that the module stays mapped for as long as the library is bound.
TEST(LogLibraryBind, EveryEntryPointReachesTheFunctionOfItsName)
{
    TempDir dir;
    const std::string path = install(kComplete, dir.path());
    LogLibrary library;
    ASSERT_TRUE(library.bind(path));
    EXPECT_TRUE(library.bound());
    EXPECT_TRUE(isLoaded(path));
    EXPECT_EQ(answersOfEveryEntryPoint(library.api()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// The missing name sits first, in the middle or last, so some entry points may already be resolved
// when resolution fails. The bind must still null every pointer and release the module, which
// isLoaded confirms.
TEST(LogLibraryBind, ALibraryLackingAnEntryPointIsFreedAgain)
{
    struct Case { const char* missing; const char* built; };
    const Case cases[] = {
        {"GetThdllVersion", LOGLIB_FAKE_WITHOUT_FIRST},
        {"THW_update", LOGLIB_FAKE_WITHOUT_MIDDLE},
        {"HamlogClose", LOGLIB_FAKE_WITHOUT_LAST},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = install(builtLibrary(c.built), dir.path());
        LogLibrary library;
        EXPECT_FALSE(library.bind(path)) << c.missing;
        EXPECT_FALSE(library.bound()) << c.missing;
        EXPECT_TRUE(allEntryPointsNull(library.api())) << c.missing;
        EXPECT_FALSE(isLoaded(path)) << c.missing;
    }
}

TEST(LogLibraryBind, UnbindFreesTheModule)
{
    TempDir dir;
    const std::string path = install(kComplete, dir.path());
    LogLibrary library;
    ASSERT_TRUE(library.bind(path));
    library.unbind();
    EXPECT_FALSE(library.bound());
    EXPECT_TRUE(allEntryPointsNull(library.api()));
    EXPECT_FALSE(isLoaded(path));
    // A second unbind on an unbound library must be harmless.
    library.unbind();
    EXPECT_FALSE(library.bound());
}

TEST(LogLibraryBind, DestructorFreesTheModule)
{
    TempDir dir;
    const std::string path = install(kComplete, dir.path());
    {
        LogLibrary library;
        ASSERT_TRUE(library.bind(path));
    }
    EXPECT_FALSE(isLoaded(path));
}

TEST(LogLibraryBind, FolderWithJapaneseNameIsReachedThroughItsShiftJisPath)
{
    TempDir dir;
    // ハムログ 入門: katakana, a kanji and a space in one folder name.
    const auto folder = dir.path() / std::filesystem::path(u8"ハムログ 入門");
    const std::string path = install(kComplete, folder);
    // Makes sure the Shift-JIS bytes of the folder name really are in the path, so the bind below
    // is exercised with a non-ASCII path.
    ASSERT_NE(path.find(text::utf8ToSjis("ハムログ 入門")), std::string::npos);
    LogLibrary library;
    ASSERT_TRUE(library.bind(path));
    EXPECT_EQ(library.api().idx_next(nullptr), 8);
}

// A failed bind after a successful one leaves nothing bound and frees the module held before, not
// only the one tried.
TEST(LogLibraryBind, BindingAgainReleasesTheEarlierModule)
{
    TempDir first;
    TempDir second;
    const std::string firstPath = install(kComplete, first.path());
    const std::string secondPath = install(kComplete, second.path());
    LogLibrary library;
    ASSERT_TRUE(library.bind(firstPath));
    ASSERT_TRUE(library.bind(secondPath));
    EXPECT_FALSE(isLoaded(firstPath));
    EXPECT_TRUE(isLoaded(secondPath));

    EXPECT_FALSE(library.bind(first.folderWithSeparator() + "missing.dll"));
    EXPECT_FALSE(library.bound());
    EXPECT_FALSE(isLoaded(secondPath));
}

// The move constructor empties the source. Move assignment first frees the target's own module
// (secondPath) and then takes over firstPath, which is freed once when the scope ends.
TEST(LogLibraryBind, MovingHandsTheModuleOver)
{
    TempDir first;
    TempDir second;
    const std::string firstPath = install(kComplete, first.path());
    const std::string secondPath = install(kComplete, second.path());
    {
        LogLibrary original;
        ASSERT_TRUE(original.bind(firstPath));
        LogLibrary moved(std::move(original));
        EXPECT_FALSE(original.bound());
        EXPECT_TRUE(allEntryPointsNull(original.api()));
        ASSERT_TRUE(moved.bound());
        EXPECT_EQ(moved.api().HamlogClose(nullptr, 0), 11);

        LogLibrary other;
        ASSERT_TRUE(other.bind(secondPath));
        other = std::move(moved);
        EXPECT_FALSE(moved.bound());
        EXPECT_FALSE(isLoaded(secondPath));
        EXPECT_TRUE(isLoaded(firstPath));
        EXPECT_EQ(other.api().GetThdllVersion(), 1);
    }
    EXPECT_FALSE(isLoaded(firstPath));
}

// --- paths handed to the library ----------------------------------------------

namespace {

// Every path the recording entry points were handed since the last clear.
std::vector<std::string> handedPaths;

std::int32_t HAMLOG_CALL recordMakeIndex(const char* dataFile, const char*, const char* indexFile)
{
    handedPaths.emplace_back(dataFile);
    handedPaths.emplace_back(indexFile);
    return 0;
}

std::int32_t HAMLOG_CALL recordHamlogOpen(std::int32_t, void*, const char* baseName, std::int32_t)
{
    handedPaths.emplace_back(baseName);
    return 0;
}

std::int32_t HAMLOG_CALL recordIdxOpen(const char* indexFile, void*)
{
    handedPaths.emplace_back(indexFile);
    return 0;
}

std::int32_t HAMLOG_CALL closeIndex(void*) { return 0; }
std::int32_t HAMLOG_CALL closeDatabase(void*, std::int32_t) { return 0; }

// EntryPoints filled with stubs and no library loaded; only the five members the path checks reach
// are set.
loglib::EntryPoints recordingEntryPoints()
{
    loglib::EntryPoints api;
    api.MakeIndex = recordMakeIndex;
    api.HamlogOpen = recordHamlogOpen;
    api.idx_open = recordIdxOpen;
    api.idx_close = closeIndex;
    api.HamlogClose = closeDatabase;
    return api;
}

// A folder as the program holds it, Shift-JIS with a trailing separator, of
// exactly `bytes` bytes: Japanese folder names, two bytes a character, so
// that it is far shorter in UTF-16 than in Shift-JIS.
std::string japaneseFolder(std::size_t bytes)
{
    // The name encodes to 26 Shift-JIS bytes plus "/" = 27. For bytes = 100 the loop stops at 81,
    // because 81 + 27 is not below 100, and the padding adds 18 'x' and "/" to reach exactly 100.
    const std::string name = text::utf8ToSjis("無線局免許状保管用フォルダ") + "/";
    std::string folder;
    while (folder.size() + name.size() < bytes)
        folder += name;
    return folder + std::string(bytes - folder.size() - 1, 'x') + "/";
}

} // namespace

// The library copies every path into a 260-byte buffer: a folder that makes
// any path of a call longer is refused before the library sees any of them.
TEST(LibraryPaths, AFolderTooLongForTheLibrarysBufferIsNeverHandedToIt)
{
    // longestFile is the longest file name the call appends to the folder, which sets how long the
    // folder may be.
    const loglib::EntryPoints api = recordingEntryPoints();
    struct Case {
        const char* call;
        std::string_view longestFile;
        std::function<bool(const std::string& folder)> run;
    };
    const Case cases[] = {
        {"MakeIndex", loglib::kDateTimeIndexFile,
         [&](const std::string& folder) {
             return loglib::makeIndex(api, folder, loglib::kLogFile, loglib::kDateTimeKey, loglib::kDateTimeIndexFile);
         }},
        {"HamlogOpen", loglib::kDatabaseName,
         [&](const std::string& folder) { return loglib::LogSession::open(api, folder).has_value(); }},
        {"idx_open", loglib::kDateTimeIndexFile,
         [&](const std::string& folder) {
             // The session is opened on "/" and the list cleared afterwards, so only the paths
             // idx_open is handed are judged.
             auto session = loglib::LogSession::open(api, "/");
             handedPaths.clear();
             return session && session->openIndex(folder, loglib::kDateTimeIndexFile);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The longest path fills the buffer up to its terminator.
        const std::size_t fitting = loglib::kPathBufferSize - 1 - c.longestFile.size();
        handedPaths.clear();
        EXPECT_TRUE(c.run(japaneseFolder(fitting)));
        ASSERT_FALSE(handedPaths.empty());
        for (const std::string& path : handedPaths)
            EXPECT_LT(path.size(), loglib::kPathBufferSize);

        const std::string tooLong = japaneseFolder(fitting + 1);
        // The refused folder is under 200 UTF-16 units, so only a check that counts Shift-JIS
        // bytes rejects it.
        ASSERT_LT(text::sjisToWide(tooLong).size(), 200u);
        handedPaths.clear();
        EXPECT_FALSE(c.run(tooLong));
        // Nothing is recorded, not even the first of MakeIndex's two paths, so the length check
        // comes before any entry point is called.
        EXPECT_EQ(handedPaths, std::vector<std::string>{});
    }
}
