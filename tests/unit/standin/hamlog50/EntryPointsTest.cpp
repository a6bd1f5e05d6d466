// The stand-in library through its eleven entry points, loaded as the
// program loads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "files/Dbf.h"
#include "files/Encoding.h"
#include "files/LogFiles.h"
#include "files/Csv.h"
#include "support/TestSupport.h"
#include "unit/standin/hamlog50/StandinLibrary.h"

using namespace hamlog;
using hamlog::test::StandinLibrary;
using tokoroya::test::readFile;
using tokoroya::test::setEnvironment;
using tokoroya::test::sjis;
using tokoroya::test::TempDir;
using tokoroya::test::writeFile;

namespace {

// Exercises each entry point of the library that StandinLibrary loads, against a temporary log
// folder built from CSV fixtures. The entry points cover opening a database into a caller-owned
// block, reading record images whose address fields point back into the caller's buffer, and
// reading master records and walking the code index embedded in the block. They also cover
// building, opening and walking index files, and writing changes through THW_update. The helpers
// decode images by reading little-endian 32-bit addresses and subtracting the buffer's own low 32
// address bits. StandinTest clears the failure and version settings before and after each test,
// and UpdateTest opens the database and snapshots the log file before each test.
constexpr std::size_t kRecordSize = 857;
constexpr std::size_t kBlockSize = 3927;
constexpr std::size_t kIndexBlockSize = 272;
constexpr std::size_t kMasterTable = 2023;
constexpr std::size_t kMasterCodeIndex = 2845;
constexpr std::size_t kTextArea = 57;
constexpr std::size_t kTextAreaEnd = 821;

// Offsets of the in-place texts and of the seven address fields.
constexpr std::array<std::size_t, 7> kInPlace{0, 21, 30, 37, 44, 51, 57};
// Seven consecutive 4-byte fields starting at kTextAreaEnd and ending at 849 (821 + 7 * 4), still
// inside the 857-byte image; texts() reads them in this order after the seven in-place texts.
constexpr std::array<std::size_t, 7> kAddresses{821, 825, 829, 833, 837, 841, 845};
// The fifth address field (821 + 4 * 4), which is the twelfth text in texts() order and matches
// LogContact::qth.
constexpr std::size_t kQthAddress = 837;
// Byte holding the QTH width limit: 60 for the fixture log, 20 for the log made with width 20 in
// NarrowQthFieldIsReportedAndEnforced.
constexpr std::size_t kQthMaxLength = 854;


// Only the low 32 bits are kept because the images store 4-byte addresses. Subtracting two such
// values wraps modulo 2^32, so an offset still comes out right on a 64-bit host when the text lies
// inside the buffer.
std::uint32_t lowAddress(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Little-endian: bytes 0x10, 0x20, 0x30, 0x40 at `at` give 0x40302010.
std::uint32_t readAddress(const unsigned char* record, std::size_t at)
{
    std::uint32_t value = 0;
    // Counts i from 3 down to 0 so the byte at at + 3 ends up most significant.
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | record[at + i];
    return value;
}

// Inverse of readAddress: writes the least significant byte first.
void writeAddress(unsigned char* record, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        record[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Offset of the text an address field names, checked to lie in the text area.
std::size_t addressed(const unsigned char* record, std::size_t at)
{
    // Unsigned subtraction, so an address below the buffer wraps to a huge offset and fails the
    // upper bound. EXPECT rather than ASSERT lets the caller go on with the bad offset after the
    // failure is recorded.
    const std::uint32_t offset = readAddress(record, at) - lowAddress(record);
    EXPECT_GE(offset, kTextArea);
    EXPECT_LT(offset, kTextAreaEnd);
    return offset;
}

std::string textAt(const unsigned char* record, std::size_t offset)
{
    // Reads up to the first zero byte, so the text must be terminated inside the buffer.
    return std::string(reinterpret_cast<const char*>(record + offset));
}

// The fourteen texts of an image, in the order of the log's fields.
std::vector<std::string> texts(const unsigned char* record)
{
    // Holds the seven in-place texts followed by the seven addressed ones, fourteen in all.
    std::vector<std::string> all;
    for (const std::size_t at : kInPlace)
        all.push_back(textAt(record, at));
    for (const std::size_t at : kAddresses)
        all.push_back(textAt(record, addressed(record, at)));
    return all;
}

std::vector<std::string> texts(const LogContact& c)
{
    // Same order as texts(const unsigned char*), so the two vectors compare field by field.
    return {c.call, c.date, c.time, c.code, c.gl, c.qsl, c.his, c.my, c.freq, c.mode, c.name, c.qth, c.remarks1, c.remarks2};
}

template <std::size_t Size>
struct Bytes {
    // Value-initialised to zeros and 8-byte aligned; being a plain array, a Block can be copied
    // byte for byte, which ReadingFailsForRecordsThatCannotBeRead relies on.
    alignas(8) std::array<unsigned char, Size> bytes{};
    unsigned char* data() { return bytes.data(); }
};
using Block = Bytes<kBlockSize>;
using IndexBlock = Bytes<kIndexBlockSize>;
using Record = Bytes<kRecordSize>;

// A HAMLOG folder made from the fixtures, with the Shift-JIS paths the
// program would pass.
struct LogFolder {
    // Declared first because the path strings below are initialised from it in declaration order.
    TempDir dir;
    std::string folder = dir.folderWithSeparator();
    // Folder plus base name without extension, which is the form HamlogOpen takes; the log and
    // master files sit beside it.
    std::string base = folder + "HAMLOG";
    std::string log = folder + "HAMLOG.hdb";
    std::string master = folder + "HAMLOG.mst";
    std::string dateIndex = folder + "DateTime.Ndx";
    std::string qthIndex = folder + "Qth.Ndx";

    // Each test gets a fresh log and master made from the same fixtures, so a test that rewrites
    // or damages them cannot affect another.
    LogFolder()
    {
        makeLogFromCsv(tokoroya::test::fixturesDir() / "log-small.csv", dir.path());
        makeMasterFromCsv(tokoroya::test::fixturesDir() / "master-small.csv", dir.path());
    }
};

// Fixture for every entry point except THW_update. Records are numbered from 1, so record r is
// contacts[r - 1].
class StandinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the settings on entry as well, so a value left in the process environment from
        // outside the test has no effect.
        setEnvironment("HAMLOG50_FAIL", "");
        setEnvironment("HAMLOG50_VERSION", "");
    }
    void TearDown() override
    {
        setEnvironment("HAMLOG50_FAIL", "");
        setEnvironment("HAMLOG50_VERSION", "");
        // The journal check is cleared only here because only UpdateTest sets it.
        setEnvironment("HAMLOG50_JOURNAL_CHECK", "");
    }

    // Opens the folder's database into `block`.
    void open(Block& block) { ASSERT_EQ(lib.HamlogOpen(0, block.data(), f.base.c_str(), 1), 0); }

    StandinLibrary lib;
    LogFolder f;
    // Declared after `f`, so the log is read only once LogFolder has built it.
    std::vector<LogContact> contacts = readLog(f.dir.path() / "HAMLOG.hdb");
};

// The 4-byte search key of a date.
std::string dateKey(int century, int year, int month = -1, int day = -1)
{
    // The key is raw byte values, not digits: dateKey(20, 24, 5, 31) gives the four bytes 20, 24,
    // 5, 31, and dateKey(20, 24) gives a 2-byte year prefix.
    std::string key{static_cast<char>(century), static_cast<char>(year)};
    if (month >= 0)
        key += static_cast<char>(month);
    if (day >= 0)
        key += static_cast<char>(day);
    return key;
}

} // namespace

TEST_F(StandinTest, VersionFollowsTheSetting)
{
    // With no setting, the version is at least 0x50300. A setting is read as hexadecimal with or
    // without the 0x prefix, so "50200" gives 0x50200. Text that is not hex falls back to the
    // default, and a forced failure answers 0.
    EXPECT_GE(lib.GetThdllVersion(), 0x50300);
    setEnvironment("HAMLOG50_VERSION", "50200");
    EXPECT_EQ(lib.GetThdllVersion(), 0x50200);
    setEnvironment("HAMLOG50_VERSION", "0x502FF");
    EXPECT_EQ(lib.GetThdllVersion(), 0x502FF);
    setEnvironment("HAMLOG50_VERSION", "not hex");
    EXPECT_GE(lib.GetThdllVersion(), 0x50300);
    setEnvironment("HAMLOG50_VERSION", "");
    setEnvironment("HAMLOG50_FAIL", "GetThdllVersion");
    EXPECT_EQ(lib.GetThdllVersion(), 0);
}

TEST_F(StandinTest, DateIndexWalksEveryLiveContactInDateAndTimeOrder)
{
    ASSERT_EQ(lib.MakeIndex(f.log.c_str(), "DATE+TIME", f.dateIndex.c_str()), 0);
    IndexBlock index;
    ASSERT_EQ(lib.idx_open(f.dateIndex.c_str(), index.data()), 0);

    // Expected: live records by four-digit date, then time, then record.
    std::vector<std::pair<std::string, std::int32_t>> expected;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        if (contacts[i].deleted)
            continue;
        // Two-digit years above 49 count as 19xx and the rest as 20xx: "51/…" sorts as 1951 and
        // "49/03/02" as 2049, after every 20xx date below it.
        const std::string century = contacts[i].date.substr(0, 2) > "49" ? "19" : "20";
        // Pairs sort by the date and time text first and by record number second, so equal keys
        // keep record order.
        expected.emplace_back(century + contacts[i].date + contacts[i].time, static_cast<std::int32_t>(i + 1));
    }
    std::sort(expected.begin(), expected.end());

    std::vector<std::int32_t> walked;
    // An empty key of length 0 matches everything, so the search returns the first entry and
    // idx_next walks the rest until it answers 0.
    for (std::int32_t r = lib.idx_search(index.data(), "", 0); r != 0; r = lib.idx_next(index.data()))
        walked.push_back(r);
    std::vector<std::int32_t> wanted;
    for (const auto& entry : expected)
        wanted.push_back(entry.second);
    EXPECT_EQ(walked, wanted);
    // Once the walk is past the end, idx_next keeps answering 0.
    EXPECT_EQ(lib.idx_next(index.data()), 0);
    EXPECT_EQ(lib.idx_close(index.data()), 0);
    // A second close of the same index block is refused.
    EXPECT_NE(lib.idx_close(index.data()), 0);
}

TEST_F(StandinTest, DatePrefixSearchesAnswerTheFirstContactAndPositionTheWalk)
{
    ASSERT_EQ(lib.MakeIndex(f.log.c_str(), "DATE+TIME", f.dateIndex.c_str()), 0);
    IndexBlock index;
    ASSERT_EQ(lib.idx_open(f.dateIndex.c_str(), index.data()), 0);
    const auto search = [&](const std::string& key) {
        return lib.idx_search(index.data(), key.data(), static_cast<std::int32_t>(key.size()));
    };
    const auto callOf = [&](std::int32_t r) { return r > 0 ? contacts[static_cast<std::size_t>(r - 1)].call : "-"; };

    // A 4-byte date search answers the earliest time on that day and leaves the walk there, so
    // idx_next continues in index order across the day, month and year boundaries.
    EXPECT_EQ(callOf(search(dateKey(20, 24, 5, 31))), "JA4EEE");  // 00:30, entered late
    EXPECT_EQ(callOf(lib.idx_next(index.data())), "JH1XYZ");
    EXPECT_EQ(callOf(lib.idx_next(index.data())), "JE1DEF");
    EXPECT_EQ(callOf(lib.idx_next(index.data())), "JF2GHI");  // over the month boundary
    EXPECT_EQ(callOf(search(dateKey(20, 24, 6))), "JF2GHI");
    EXPECT_EQ(callOf(search(dateKey(20, 24, 12, 31))), "JA2AAA");
    EXPECT_EQ(callOf(lib.idx_next(index.data())), "JA2BBB");  // same key: record order
    EXPECT_EQ(callOf(lib.idx_next(index.data())), "JA3CCC");  // over the year boundary
    EXPECT_EQ(callOf(search(dateKey(20, 25))), "JA3CCC");
    EXPECT_EQ(callOf(search(dateKey(19, 51))), "JA1OLD");
    EXPECT_EQ(callOf(search(dateKey(19, 50, 1, 1))), "JA1OLE");
    EXPECT_EQ(callOf(search(dateKey(20, 49, 3, 2))), "JA1FUT");
    EXPECT_EQ(lib.idx_next(index.data()), 0);  // 2049 is the last

    // The date bytes followed by the time text make a key matching one whole entry.
    EXPECT_EQ(search(dateKey(20, 24, 6, 3) + "09:30J"), 16);
    EXPECT_EQ(search(dateKey(20, 24, 6, 3) + "10:00J"), 0);  // only the deleted record
    EXPECT_EQ(search(dateKey(20, 24, 5, 1)), 0);
    EXPECT_EQ(lib.idx_next(index.data()), 0);  // a failed search leaves the walk at the end
    // A key one byte longer than the index key matches nothing, even when its prefix would.
    EXPECT_EQ(search(dateKey(20, 24, 6, 3) + "09:30J" + "x"), 0);  // longer than the key
    // A negative key length is refused and answers 0.
    EXPECT_EQ(lib.idx_search(index.data(), "x", -1), 0);
    EXPECT_EQ(lib.idx_close(index.data()), 0);
}

TEST_F(StandinTest, ReadRecordImageHoldsTheContactWithAddressesIntoTheBuffer)
{
    Block block;
    open(block);
    Record first;
    Record second;
    ASSERT_EQ(lib.THW_readv(block.data(), 2, first.data()), 0);
    ASSERT_EQ(lib.THW_readv(block.data(), 13, second.data()), 0);
    // contacts[1] is record 2 and contacts[12] is record 13.
    EXPECT_EQ(texts(first.data()), texts(contacts[1]));
    EXPECT_EQ(texts(second.data()), texts(contacts[12]));
    EXPECT_EQ(textAt(first.data(), addressed(first.data(), kQthAddress)), sjis("東京都千代田区"));
    // The image also carries the QTH width limit, 60 for this fixture.
    EXPECT_EQ(first.bytes[kQthMaxLength], 60);
    // The same offsets in every image, the block's included.
    for (const std::size_t at : kAddresses) {
        EXPECT_EQ(addressed(first.data(), at), addressed(second.data(), at));
        // The block itself carries the same address fields, pointing into the block at the same
        // offsets.
        EXPECT_EQ(addressed(first.data(), at), addressed(block.data(), at));
    }
    // After opening, the block's texts are all empty; only read images hold a contact.
    EXPECT_EQ(texts(block.data()), std::vector<std::string>(14));
    EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
}

TEST_F(StandinTest, ReadingFailsForRecordsThatCannotBeRead)
{
    Block block;
    open(block);
    Record record;
    // Record 0 and negative numbers are below the first record, 17 is deleted in the fixture, and
    // 31 and 1000000 lie past the last record.
    for (const std::int32_t bad : {0, -1, 17 /* deleted */, 31, 1000000})
        EXPECT_NE(lib.THW_readv(block.data(), bad, record.data()), 0) << bad;
    EXPECT_NE(lib.THW_readv(block.data(), 1, nullptr), 0);
    EXPECT_NE(lib.THW_readv(nullptr, 1, record.data()), 0);
    // A block that was never opened, filled with a byte pattern, is not taken for an open
    // database.
    Block garbage;
    garbage.bytes.fill(0xA5);
    EXPECT_NE(lib.THW_readv(garbage.data(), 1, record.data()), 0);

    // A copy of the block works while the database is open, not after.
    Block copy = block;
    // The copy reads because the library identifies the database by the block's contents, not by
    // its address. After closing, both copies are refused, and closing an already closed database
    // fails.
    EXPECT_EQ(lib.THW_readv(copy.data(), 1, record.data()), 0);
    EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
    EXPECT_NE(lib.THW_readv(copy.data(), 1, record.data()), 0);
    EXPECT_NE(lib.THW_readv(block.data(), 1, record.data()), 0);
    EXPECT_NE(lib.HamlogClose(copy.data(), 0), 0);
    EXPECT_NE(lib.HamlogClose(garbage.data(), 0), 0);
}

TEST_F(StandinTest, MasterRecordsAndTheCodeIndexOfTheBlock)
{
    Block block;
    open(block);
    // A master record is 56 bytes: a 6-byte code, the place name padded with spaces to 34 bytes,
    // and a 16-byte romanised name padded with spaces.
    std::array<char, 56> place{};
    ASSERT_EQ(lib.dbf_read(block.data() + kMasterTable, 1, place.data()), 0);
    const std::string qth = sjis("東京都千代田区");
    EXPECT_EQ(std::string(place.data(), 56),
              "100101" + qth + std::string(34 - qth.size(), ' ') + "CHIYODA" + std::string(9, ' '));
    ASSERT_EQ(lib.dbf_read(block.data() + kMasterTable, 24, place.data()), 0);
    // Shorter codes are padded with spaces to 6 bytes.
    EXPECT_EQ(std::string(place.data(), 6), "1001  ");
    for (const std::int32_t bad : {0, 25 /* deleted */, 26})
        EXPECT_NE(lib.dbf_read(block.data() + kMasterTable, bad, place.data()), 0) << bad;
    // dbf_read needs the master table at kMasterTable inside the block; the block's start is
    // refused.
    EXPECT_NE(lib.dbf_read(block.data(), 1, place.data()), 0);

    // The code index lives inside the open block at kMasterCodeIndex and is searched like an
    // opened index file.
    void* codes = block.data() + kMasterCodeIndex;
    EXPECT_EQ(lib.idx_search(codes, "1001", 4), 24);  // "1001  " before "100101"
    EXPECT_EQ(lib.idx_next(codes), 1);
    EXPECT_EQ(lib.idx_next(codes), 2);
    EXPECT_EQ(lib.idx_search(codes, "100116", 6), 7);
    // A 5-byte prefix search also works: "01039" finds record 20.
    EXPECT_EQ(lib.idx_search(codes, "01039", 5), 20);
    EXPECT_EQ(lib.idx_search(codes, "100199", 6), 0);  // deleted
    EXPECT_EQ(lib.idx_search(codes, "999999", 6), 0);
    // Closing the embedded index is refused. It stops answering only when the database is closed,
    // after which searches give 0 and dbf_read fails.
    EXPECT_NE(lib.idx_close(codes), 0);  // belongs to the database
    EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
    EXPECT_EQ(lib.idx_search(codes, "1001", 4), 0);
    EXPECT_NE(lib.dbf_read(block.data() + kMasterTable, 1, place.data()), 0);
}

TEST_F(StandinTest, QthIndexOverTheMaster)
{
    ASSERT_EQ(lib.MakeIndex(f.master.c_str(), "QTH", f.qthIndex.c_str()), 0);
    IndexBlock index;
    ASSERT_EQ(lib.idx_open(f.qthIndex.c_str(), index.data()), 0);
    const auto search = [&](const std::string& key) {
        return lib.idx_search(index.data(), key.data(), static_cast<std::int32_t>(key.size()));
    };
    EXPECT_EQ(search(sjis("東京都千代田区")), 1);
    EXPECT_EQ(search(sjis("茨城県龍ヶ崎市")), 10);
    // Keys compare byte by byte, so ヶ and ケ, which look alike, are different keys.
    EXPECT_EQ(search(sjis("茨城県龍ケ崎市")), 0);
    EXPECT_EQ(search(sjis("堺市堺区")), 16);
    EXPECT_EQ(search(sjis("東京都廃止区")), 0);

    // The district walk: both towns of 虻田郡, in key order.
    const std::int32_t firstTown = search(sjis("北海道虻田郡"));
    const std::int32_t secondTown = lib.idx_next(index.data());
    const auto places = readMaster(f.dir.path() / "HAMLOG.mst");
    ASSERT_GT(firstTown, 0);
    ASSERT_GT(secondTown, 0);
    // The two towns are records 20 and 21 in either order, and the walk visits them by ascending
    // QTH text.
    EXPECT_EQ((std::array{std::min(firstTown, secondTown), std::max(firstTown, secondTown)}), (std::array{20, 21}));
    EXPECT_LT(places[static_cast<std::size_t>(firstTown - 1)].qth, places[static_cast<std::size_t>(secondTown - 1)].qth);

    // 35 bytes is longer than the 34-byte QTH key, so nothing matches.
    EXPECT_EQ(search(std::string(35, 'x')), 0);
    const std::string whole = sjis("北海道虻田郡(胆振)洞爺湖町");
    // The whole name padded with spaces to 34 bytes is a full-length key and still matches.
    EXPECT_EQ(search(whole + std::string(34 - whole.size(), ' ')), 20);
    EXPECT_EQ(lib.idx_close(index.data()), 0);
}

TEST_F(StandinTest, MakeIndexAndOpenRefuseBadArguments)
{
    // Refused: an unknown field, a field the master does not have, a missing log, a null path, and
    // an index path in a folder that does not exist.
    EXPECT_NE(lib.MakeIndex(f.log.c_str(), "NOFIELD", f.dateIndex.c_str()), 0);
    EXPECT_NE(lib.MakeIndex(f.master.c_str(), "DATE+TIME", f.dateIndex.c_str()), 0);
    EXPECT_NE(lib.MakeIndex((f.folder + "none.hdb").c_str(), "DATE+TIME", f.dateIndex.c_str()), 0);
    EXPECT_NE(lib.MakeIndex(nullptr, "DATE+TIME", f.dateIndex.c_str()), 0);
    EXPECT_NE(lib.MakeIndex(f.log.c_str(), "DATE+TIME", (f.folder + "no/such/folder/x.ndx").c_str()), 0);
    // No failed MakeIndex call leaves an index file behind.
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "DateTime.Ndx"));

    Block block;
    // Only 0 as the first argument and 1 as the last are accepted; null block or base path and a
    // base name with no files are refused.
    EXPECT_NE(lib.HamlogOpen(1, block.data(), f.base.c_str(), 1), 0);
    EXPECT_NE(lib.HamlogOpen(0, block.data(), f.base.c_str(), 0), 0);
    EXPECT_NE(lib.HamlogOpen(0, nullptr, f.base.c_str(), 1), 0);
    EXPECT_NE(lib.HamlogOpen(0, block.data(), nullptr, 1), 0);
    EXPECT_NE(lib.HamlogOpen(0, block.data(), (f.folder + "OTHER").c_str(), 1), 0);

    IndexBlock index;
    EXPECT_NE(lib.idx_open((f.folder + "none.ndx").c_str(), index.data()), 0);
    // A log file is not an index, so opening it as one fails.
    EXPECT_NE(lib.idx_open(f.log.c_str(), index.data()), 0);
    EXPECT_NE(lib.idx_open(f.dateIndex.c_str(), nullptr), 0);
    // A zeroed index block that never opened answers 0 to search and next, and a null one is
    // handled the same.
    EXPECT_EQ(lib.idx_search(index.data(), "x", 1), 0);
    EXPECT_EQ(lib.idx_next(index.data()), 0);
    EXPECT_EQ(lib.idx_next(nullptr), 0);
    EXPECT_NE(lib.idx_close(nullptr), 0);
}

TEST_F(StandinTest, DamagedFilesFailWithoutHarm)
{
    const std::string log = readFile(f.dir.path() / "HAMLOG.hdb");
    const std::string master = readFile(f.dir.path() / "HAMLOG.mst");
    struct Case {
        const char* what;
        std::string log, master;
        bool indexBuilt, opened;
    };
    // A log cut inside its records still opens, and its early records stay readable, yet no index
    // over it is built. A log cut inside its header, an empty log or a garbage log neither opens
    // nor indexes. A bad master leaves the log index buildable but makes HamlogOpen fail.
    const Case cases[] = {
        {"log cut inside its records", log.substr(0, log.size() / 2), master, false, true},
        {"log cut inside its header", log.substr(0, 40), master, false, false},
        {"empty log", "", master, false, false},
        {"garbage log", std::string(5000, '\xA5'), master, false, false},
        {"garbage master", log, std::string(300, '\x03'), true, false},
        {"master cut inside its records", log, master.substr(0, master.size() - 100), true, false},
    };
    for (const auto& c : cases) {
        writeFile(f.dir.path() / "HAMLOG.hdb", c.log);
        writeFile(f.dir.path() / "HAMLOG.mst", c.master);
        EXPECT_EQ(lib.MakeIndex(f.log.c_str(), "DATE+TIME", f.dateIndex.c_str()) == 0, c.indexBuilt) << c.what;
        Block block;
        const bool opened = lib.HamlogOpen(0, block.data(), f.base.c_str(), 1) == 0;
        EXPECT_EQ(opened, c.opened) << c.what;
        if (opened) {
            Record record;
            EXPECT_EQ(lib.THW_readv(block.data(), 1, record.data()), 0) << c.what;
            // Record 30 lies in the cut-off half of the log.
            EXPECT_NE(lib.THW_readv(block.data(), 30, record.data()), 0) << c.what;
            EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
        }
    }
    // HamlogOpen needs the master as well as the log.
    std::filesystem::remove(f.dir.path() / "HAMLOG.mst");
    writeFile(f.dir.path() / "HAMLOG.hdb", log);
    Block block;
    EXPECT_NE(lib.HamlogOpen(0, block.data(), f.base.c_str(), 1), 0);

    IndexBlock index;
    // Empty, 12 bytes long and 100 bytes of 'x': each is refused by idx_open.
    for (const std::string& damaged : {std::string(), std::string("HLNX\x0a\0\0\0\x09\0\0\0", 12), std::string(100, 'x')}) {
        writeFile(f.dir.path() / "DateTime.Ndx", damaged);
        EXPECT_NE(lib.idx_open(f.dateIndex.c_str(), index.data()), 0) << damaged.size();
    }
}

TEST_F(StandinTest, LockFileMakesIndexAndOpenFail)
{
    // While the lock file exists, both MakeIndex and HamlogOpen fail; removing it restores both.
    writeFile(f.dir.path() / "HAMLOG.lck", "");
    Block block;
    EXPECT_NE(lib.MakeIndex(f.log.c_str(), "DATE+TIME", f.dateIndex.c_str()), 0);
    EXPECT_NE(lib.MakeIndex(f.master.c_str(), "QTH", f.qthIndex.c_str()), 0);
    EXPECT_NE(lib.HamlogOpen(0, block.data(), f.base.c_str(), 1), 0);
    std::filesystem::remove(f.dir.path() / "HAMLOG.lck");
    EXPECT_EQ(lib.MakeIndex(f.log.c_str(), "DATE+TIME", f.dateIndex.c_str()), 0);
    EXPECT_EQ(lib.HamlogOpen(0, block.data(), f.base.c_str(), 1), 0);
    EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
}

TEST_F(StandinTest, FolderNamesInShiftJisWork)
{
    // 表 ends in the byte of a backslash; ソ likewise.
    const std::string name = sjis("ログ表ソ");
    std::filesystem::create_directory(sjisPath(f.folder + name));
    const std::filesystem::path folder = sjisPath(f.folder + name);
    makeLogFromCsv(tokoroya::test::fixturesDir() / "log-small.csv", folder);
    makeMasterFromCsv(tokoroya::test::fixturesDir() / "master-small.csv", folder);
#ifdef _WIN32
    // The path is built with the platform's native separator after the Shift-JIS folder name.
    const std::string inner = f.folder + name + "\\";
#else
    const std::string inner = f.folder + name + "/";
#endif
    EXPECT_EQ(lib.MakeIndex((inner + "HAMLOG.hdb").c_str(), "DATE+TIME", (inner + "DateTime.Ndx").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "DateTime.Ndx"));
    Block block;
    ASSERT_EQ(lib.HamlogOpen(0, block.data(), (inner + "HAMLOG").c_str(), 1), 0);
    EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
    // The lock file is looked for in that folder too.
    writeFile(folder / "HAMLOG.lck", "");
    EXPECT_NE(lib.HamlogOpen(0, block.data(), (inner + "HAMLOG").c_str(), 1), 0);
}

TEST_F(StandinTest, ForcedFailuresFollowTheSetting)
{
    ASSERT_EQ(lib.MakeIndex(f.log.c_str(), "DATE+TIME", f.dateIndex.c_str()), 0);
    Block block;
    open(block);
    Record record;
    IndexBlock index;

    // "name:N" forces a failure only for record N; other records still read.
    setEnvironment("HAMLOG50_FAIL", "THW_readv:3");
    EXPECT_NE(lib.THW_readv(block.data(), 3, record.data()), 0);
    EXPECT_EQ(lib.THW_readv(block.data(), 2, record.data()), 0);
    // Entries are comma-separated with spaces around them ignored, and a bare name fails every
    // call. Once THW_readv is no longer listed, record 3 reads again.
    setEnvironment("HAMLOG50_FAIL", " MakeIndex , idx_open,dbf_read:1");
    EXPECT_NE(lib.MakeIndex(f.log.c_str(), "DATE+TIME", f.dateIndex.c_str()), 0);
    EXPECT_NE(lib.idx_open(f.dateIndex.c_str(), index.data()), 0);
    std::array<char, 56> place{};
    EXPECT_NE(lib.dbf_read(block.data() + kMasterTable, 1, place.data()), 0);
    EXPECT_EQ(lib.dbf_read(block.data() + kMasterTable, 2, place.data()), 0);
    EXPECT_EQ(lib.THW_readv(block.data(), 3, record.data()), 0);

    setEnvironment("HAMLOG50_FAIL", "idx_next:3");
    ASSERT_EQ(lib.idx_open(f.dateIndex.c_str(), index.data()), 0);
    // The date search answers record 24 and the next entry is 2. The third entry would be record
    // 3, and idx_next:3 turns that answer into 0.
    EXPECT_EQ(lib.idx_search(index.data(), dateKey(20, 24, 5, 31).data(), 4), 24);
    EXPECT_EQ(lib.idx_next(index.data()), 2);
    EXPECT_EQ(lib.idx_next(index.data()), 0);  // would answer 3
    setEnvironment("HAMLOG50_FAIL", "idx_search");
    EXPECT_EQ(lib.idx_search(index.data(), dateKey(20, 24, 5, 31).data(), 4), 0);
    // Forced close failures leave the database and index open, so both close normally once the
    // setting is cleared.
    setEnvironment("HAMLOG50_FAIL", "HamlogOpen,idx_close,HamlogClose");
    Block other;
    EXPECT_NE(lib.HamlogOpen(0, other.data(), f.base.c_str(), 1), 0);
    EXPECT_NE(lib.idx_close(index.data()), 0);
    EXPECT_NE(lib.HamlogClose(block.data(), 0), 0);
    setEnvironment("HAMLOG50_FAIL", "");
    EXPECT_EQ(lib.idx_close(index.data()), 0);
    EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
}

// THW_update takes the block holding the changed contact and a copy of the
// block holding the contact as read, each with addresses into itself.
class UpdateTest : public StandinTest {
protected:
    // Each update test starts with the database open and the log bytes saved in `before`, for
    // logUnchanged() and for restoring the file.
    void SetUp() override
    {
        StandinTest::SetUp();
        open(block);
        before = readFile(f.dir.path() / "HAMLOG.hdb");
    }
    void TearDown() override
    {
        // The result is ignored because some tests close or reopen `block` themselves.
        lib.HamlogClose(block.data(), 0);
        StandinTest::TearDown();
    }

    // Reads `record` and prepares both buffers from it.
    void prepare(std::int32_t record)
    {
        // Reads the record, copies the whole open block into asRead, then overwrites the first
        // kRecordSize bytes of each buffer with the image. Bytes past the image, such as the
        // master table and code index, stay as they were in the block.
        Record read;
        ASSERT_EQ(lib.THW_readv(block.data(), record, read.data()), 0);
        asRead = std::make_unique<Block>(block);
        for (Block* target : {&block, asRead.get()}) {
            std::array<unsigned char, 28> addresses{};
            std::memcpy(addresses.data(), target->data() + 821, addresses.size());
            std::memcpy(target->data(), read.data(), kRecordSize);
            for (std::size_t i = 0; i < 7; ++i) {
                // Rebases each address: a text 120 bytes into `read` gets an address 120 bytes
                // past the target buffer's own low address.
                const std::uint32_t offset = readAddress(read.data(), 821 + 4 * i) - lowAddress(read.data());
                writeAddress(target->data(), 821 + 4 * i, lowAddress(target->data()) + offset);
            }
        }
    }

    // `block` carries the changed contact and asRead carries it as read; the tests show only 16
    // and 17 are accepted for the last two arguments.
    std::int32_t update(std::int32_t record, std::int32_t sixteen = 16, std::int32_t seventeen = 17)
    {
        return lib.THW_update(block.data(), asRead->data(), record, sixteen, &seventeen);
    }

    void setQth(const std::string& qth)
    {
        // Writes into `block` only, including the terminator, so asRead keeps the QTH as read.
        std::memcpy(block.data() + addressed(block.data(), kQthAddress), qth.c_str(), qth.size() + 1);
    }
    // The code is an in-place text at offset 37, the fourth text in texts() order.
    void setCode(const std::string& code) { std::memcpy(block.data() + 37, code.c_str(), code.size() + 1); }

    std::vector<LogContact> stored() { return readLog(f.dir.path() / "HAMLOG.hdb"); }
    bool logUnchanged() { return readFile(f.dir.path() / "HAMLOG.hdb") == before; }

    Block block;
    std::unique_ptr<Block> asRead;
    std::string before;
};

TEST_F(UpdateTest, ChangedFieldsAreWrittenIntoThatRecordOnly)
{
    prepare(1);
    setQth(sjis("東京都千代田区"));
    setCode("100101");
    // Two bytes: "N" and its terminator, at the QSL offset.
    std::memcpy(block.data() + 51, "N", 2);
    ASSERT_EQ(update(1), 0);

    std::vector<LogContact> expected = contacts;
    expected[0].qth = sjis("東京都千代田区");
    expected[0].code = "100101";
    expected[0].qsl = "N";
    EXPECT_EQ(stored(), expected);
    const std::string after = readFile(f.dir.path() / "HAMLOG.hdb");
    ASSERT_EQ(after.size(), before.size());
    // The size is unchanged and the leading 481 bytes are byte-identical, so the write touched
    // only the rest of the file.
    EXPECT_EQ(after.substr(0, 481), before.substr(0, 481));

    // Written records read back through the library after reopening.
    EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
    open(block);
    Record read;
    ASSERT_EQ(lib.THW_readv(block.data(), 1, read.data()), 0);
    EXPECT_EQ(texts(read.data()), texts(expected[0]));
}

// The journal line the program writes before a change: its last field names
// Call, Date, Time and QTH, Code, QSL before and after, in hexadecimal, and
// may end in the digest of the other fields.
std::string journalLine(const LogContact& contact, const std::string& qth, const std::string& code,
                        const std::string& qsl, const std::string& digest = {})
{
    // Each byte becomes two uppercase hex digits, so 'J' gives "4A".
    auto hex = [](const std::string& bytes) {
        std::string digits;
        for (const char c : bytes) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
            digits += pair;
        }
        return digits;
    };
    // The last field is nine slash-separated hex groups: call, date, time, QTH, code and QSL as
    // stored, then QTH, code and QSL after the change. The optional digest follows, and the line
    // ends with CRLF.
    return "2026/12/17 09:00:00,1," + contact.call + ",,,,,,,,,ログ更新,1,,HEX:" + hex(contact.call) + "/" +
           hex(contact.date) + "/" + hex(contact.time) + "/" + hex(contact.qth) + "/" + hex(contact.code) + "/" +
           hex(contact.qsl) + "/" + hex(qth) + "/" + hex(code) + "/" + hex(qsl) + digest + "\r\n";
}

TEST_F(UpdateTest, WithTheJournalCheckOnAChangeIsMadeOnlyOnceTheJournalNamesIt)
{
    const auto report = f.dir.path() / "unjournaled.txt";
    const auto journal = f.dir.path() / "Tokoroya-backup" / "Tokoroya-journal.csv";
    // The setting names the report file; while it is set, THW_update refuses any change the
    // journal does not name.
    setEnvironment("HAMLOG50_JOURNAL_CHECK", report.string());
    const std::string qth = sjis("東京都千代田区");

    // Not named: refused, changed nothing, reported.
    prepare(1);
    setQth(qth);
    setCode("100101");
    // Result 12 means refused for want of a journal line, and the report names the record.
    EXPECT_EQ(update(1), 12);
    EXPECT_TRUE(logUnchanged());
    EXPECT_NE(readFile(report).find("record 1 "), std::string::npos);

    // Named with other values, or only by a line cut short: still refused.
    std::filesystem::create_directories(journal.parent_path());
    const std::string named = journalLine(contacts[0], qth, "100101", contacts[0].qsl);
    // The first line names a different code and the second lacks its last byte, so neither names
    // this change.
    writeFile(journal, journalLine(contacts[0], qth, "100102", contacts[0].qsl) + named.substr(0, named.size() - 1));
    EXPECT_EQ(update(1), 12);
    EXPECT_TRUE(logUnchanged());

    // Named by the newest whole line about the contact: made.
    writeFile(journal, named);
    EXPECT_EQ(update(1), 0);
    EXPECT_EQ(stored()[0].qth, qth);

    // A line that ends in the digest names its change as well.
    writeFile(f.dir.path() / "HAMLOG.hdb", before);
    prepare(1);
    setQth(qth);
    // Here only the QTH changes; the digest suffix after the last hex group still counts as naming
    // the change.
    writeFile(journal, journalLine(contacts[0], qth, contacts[0].code, contacts[0].qsl, "/#0123456789ABCDEF"));
    EXPECT_EQ(update(1), 0);
    EXPECT_EQ(stored()[0].qth, qth);

    // Writing what a record holds already is no change to name.
    prepare(2);
    // Writing the record back unchanged needs no journal line.
    EXPECT_EQ(update(2), 0);
    setEnvironment("HAMLOG50_JOURNAL_CHECK", "");
}

TEST_F(UpdateTest, RefusedWhenTheStoredRecordChangedSinceReading)
{
    for (std::size_t field = 0; field < kLogFieldCount; ++field) {
        prepare(2);
        setQth(sjis("東京都港区"));
        LogContact changed = contacts[1];
        const auto& member = logFieldSpecs()[field].member;
        // Empty fields become "X" and others lose their first character, so each field differs
        // from what was read.
        changed.*member = (changed.*member).empty() ? "X" : (changed.*member).substr(1);
        {
            DbfTable table = DbfTable::open(f.dir.path() / "HAMLOG.hdb", File::Mode::ReadWrite);
            std::string record;
            ASSERT_TRUE(table.readRecord(2, record));
            ASSERT_TRUE(table.rewriteRecord(2, LogSchema(table).record(changed, record)));
        }
        const std::string behind = readFile(f.dir.path() / "HAMLOG.hdb");
        EXPECT_NE(update(2), 0) << logFieldSpecs()[field].name;
        // A refused update leaves the file exactly as the out-of-band rewrite left it; the file is
        // then restored for the next field.
        EXPECT_EQ(readFile(f.dir.path() / "HAMLOG.hdb"), behind);
        writeFile(f.dir.path() / "HAMLOG.hdb", before);
    }
}

TEST_F(UpdateTest, RefusedForTextsThatDoNotFitAndForBadArguments)
{
    prepare(1);
    // 61 bytes exceeds the 60-byte limit in the image.
    setQth(std::string(61, 'Q'));
    EXPECT_NE(update(1), 0);
    setQth(std::string(60, 'Q'));
    EXPECT_NE(update(1, 15), 0);
    EXPECT_NE(update(1, 16, 18), 0);
    EXPECT_NE(lib.THW_update(block.data(), asRead->data(), 1, 16, nullptr), 0);
    EXPECT_NE(lib.THW_update(block.data(), nullptr, 1, 16, nullptr), 0);
    // The record number must match the record held in asRead.
    EXPECT_NE(update(2), 0);   // asRead holds record 1
    EXPECT_NE(update(0), 0);
    EXPECT_NE(update(31), 0);
    EXPECT_TRUE(logUnchanged());

    // An address outside the text area, in either buffer.
    for (Block* target : {&block, asRead.get()}) {
        const std::uint32_t saved = readAddress(target->data(), kQthAddress);
        // 0 and 56 lie before the text area, 821 at its end, and 900 past the image; 0xFFFFFFF0
        // wraps to just before the buffer.
        for (const std::uint32_t offset : {0u, 56u, 821u, 900u, 0xFFFFFFF0u}) {
            writeAddress(target->data(), kQthAddress, lowAddress(target->data()) + offset);
            EXPECT_NE(update(1), 0) << offset;
        }
        writeAddress(target->data(), kQthAddress, saved);
    }
    // A text without its terminator before the end of the text area.
    const std::size_t remarks = addressed(block.data(), 845);
    std::memset(block.data() + remarks, 'R', kTextAreaEnd - remarks);
    EXPECT_NE(update(1), 0);
    EXPECT_TRUE(logUnchanged());
}

TEST_F(UpdateTest, RefusedForDeletedRecordsAndForcedFailures)
{
    prepare(16);
    // Buffers prepared from record 16 cannot be written to the deleted record 17.
    EXPECT_NE(update(17), 0);  // the deleted record
    setEnvironment("HAMLOG50_FAIL", "THW_update:16");
    EXPECT_NE(update(16), 0);
    EXPECT_TRUE(logUnchanged());
    setEnvironment("HAMLOG50_FAIL", "THW_update:3");
    // A forced failure for record 3 does not affect record 16.
    EXPECT_EQ(update(16), 0);
}

TEST_F(UpdateTest, NarrowQthFieldIsReportedAndEnforced)
{
    // Reuses `block` for a new log whose QTH field is 20 wide, made with width 20 and copied
    // beside the master that HamlogOpen needs. TearDown then closes this database.
    lib.HamlogClose(block.data(), 0);
    TempDir narrow;
    writeFile(narrow.path() / "log.csv", "CALL,DATE,TIME,QTH\nJA1ABC,24/05/30,10:00J,\n");
    makeLogFromCsv(narrow.path() / "log.csv", narrow.path(), 20);
    writeFile(narrow.path() / "HAMLOG.mst", readFile(f.dir.path() / "HAMLOG.mst"));
    ASSERT_EQ(lib.HamlogOpen(0, block.data(), (narrow.folderWithSeparator() + "HAMLOG").c_str(), 1), 0);
    Record read;
    ASSERT_EQ(lib.THW_readv(block.data(), 1, read.data()), 0);
    // The image reports the narrower limit, and THW_update enforces it: 21 bytes are refused and
    // 20 are written.
    EXPECT_EQ(read.bytes[kQthMaxLength], 20);
    prepare(1);
    setQth(std::string(21, 'Q'));
    EXPECT_NE(update(1), 0);
    setQth(std::string(20, 'Q'));
    EXPECT_EQ(update(1), 0);
    EXPECT_EQ(readLog(narrow.path() / "HAMLOG.hdb")[0].qth, std::string(20, 'Q'));
}

TEST_F(StandinTest, FailureResultsTellTheReason)
{
    Block block;
    IndexBlock index;
    Record record;
    // Reason codes: 3 for missing files, 10 for an unknown field, 5 for a file that is not an
    // index, and 2 for an unopened block. Reading gives 1 for record 0, 6 past the end and 7 for a
    // deleted record. A lock file gives 4 and a forced failure 99.
    EXPECT_EQ(lib.HamlogOpen(0, block.data(), (f.folder + "OTHER").c_str(), 1), 3);
    EXPECT_EQ(lib.MakeIndex((f.folder + "none.hdb").c_str(), "DATE+TIME", f.dateIndex.c_str()), 3);
    EXPECT_EQ(lib.idx_open((f.folder + "none.ndx").c_str(), index.data()), 3);
    EXPECT_EQ(lib.MakeIndex(f.log.c_str(), "KANA", f.dateIndex.c_str()), 10);
    EXPECT_EQ(lib.idx_open(f.log.c_str(), index.data()), 5);
    EXPECT_EQ(lib.THW_readv(block.data(), 1, record.data()), 2);
    open(block);
    EXPECT_EQ(lib.THW_readv(block.data(), 0, record.data()), 1);
    EXPECT_EQ(lib.THW_readv(block.data(), 31, record.data()), 6);
    EXPECT_EQ(lib.THW_readv(block.data(), 17, record.data()), 7);
    EXPECT_EQ(lib.HamlogClose(block.data(), 0), 0);
    writeFile(f.dir.path() / "HAMLOG.lck", "");
    EXPECT_EQ(lib.MakeIndex(f.log.c_str(), "DATE+TIME", f.dateIndex.c_str()), 4);
    EXPECT_EQ(lib.HamlogOpen(0, block.data(), f.base.c_str(), 1), 4);
    setEnvironment("HAMLOG50_FAIL", "HamlogOpen");
    EXPECT_EQ(lib.HamlogOpen(0, block.data(), f.base.c_str(), 1), 99);
}
