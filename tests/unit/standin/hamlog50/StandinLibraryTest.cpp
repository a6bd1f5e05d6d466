// The binding and the record access against the log library stand-in, on
// logs made from the fixture CSV files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/Csv.h"
#include "files/LogFiles.h"
#include "loglib/Blocks.h"
#include "loglib/LogLibrary.h"
#include "loglib/LogRecord.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

using namespace tokoroya;
using namespace tokoroya::loglib;
using test::TempDir;

namespace {

// Parses the same CSV that SetUp turns into the log, so contacts[i] is stored as record i + 1.
std::vector<hamlog::LogContact> fixtureContacts()
{
    return hamlog::contactsFromCsv(test::readFile(test::fixturesDir() / "log-small.csv"));
}

// Builds the LogFields that readLogRecord should return for a contact. qthMaxLength is included
// because reads report the log's QTH width, and equality compares it too.
LogFields fieldsOf(const hamlog::LogContact& contact, unsigned qthWidth)
{
    LogFields fields;
    fields.call = contact.call;
    fields.date = contact.date;
    fields.time = contact.time;
    fields.code = contact.code;
    fields.gl = contact.gl;
    fields.qsl = contact.qsl;
    fields.his = contact.his;
    fields.my = contact.my;
    fields.freq = contact.freq;
    fields.mode = contact.mode;
    fields.name = contact.name;
    fields.qth = contact.qth;
    fields.remarks1 = contact.remarks1;
    fields.remarks2 = contact.remarks2;
    fields.qthMaxLength = qthWidth;
    return fields;
}

// The index key of a "yy/mm/dd" date and a time: century, year in century,
// month and day as binary numbers, then the time's bytes.
std::string dateTimeKey(const std::string& date, const std::string& time)
{
    const int year = std::stoi(date.substr(0, 2));
    std::string key;
    // Years above 49 count as the 1900s. For example, "51" gives the bytes 19,51 and "24" gives
    // 20,24.
    key += static_cast<char>(year > 49 ? 19 : 20);
    key += static_cast<char>(year);
    // Month and day sit at offsets 3 and 6 of "yy/mm/dd". So "24/06/03" gives the key bytes
    // 20,24,6,3, followed by the time string unchanged.
    key += static_cast<char>(std::stoi(date.substr(3, 2)));
    key += static_cast<char>(std::stoi(date.substr(6, 2)));
    return key + time;
}

// Builds a key from small integers, so binary key bytes can be written as numbers instead of
// escaped characters.
std::string bytes(std::initializer_list<int> values)
{
    std::string key;
    for (const int value : values)
        key += static_cast<char>(value);
    return key;
}

struct IndexEntry {
    std::string key;
    // A 1-based record number, matching the numbering THW_readv and the index use.
    std::int32_t record;
};

// The live contacts in date and time order, equal keys by record number.
std::vector<IndexEntry> dateTimeOrder(const std::vector<hamlog::LogContact>& contacts)
{
    std::vector<IndexEntry> entries;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        if (!contacts[i].deleted)
            entries.push_back({dateTimeKey(contacts[i].date, contacts[i].time), static_cast<std::int32_t>(i + 1)});
    }
    // Entries are pushed in ascending record order and stable_sort keeps that order for equal
    // keys. Contacts sharing date and time therefore stay ordered by record number, as the index
    // walk is expected to return them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
    return entries;
}

// A log opened for as long as the object lives.
class OpenLog {
public:
    OpenLog(const EntryPoints& api, const std::string& baseName)
        : api_(api), block_(std::make_unique<DatabaseBlock>())
    {
        // A result of 0 means the log is open. The other arguments are passed as the library's
        // callers pass them.
        result_ = api_.HamlogOpen(0, block_->data(), baseName.c_str(), 1);
    }
    ~OpenLog()
    {
        // Closes only a block that opened, so tests expecting a failed open never hand HamlogClose
        // a block that was never opened.
        if (result_ == 0)
            api_.HamlogClose(block_->data(), 0);
    }
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;

    std::int32_t result() const { return result_; }
    unsigned char* block() { return block_->data(); }

    // The record read into `buffer`, or nullopt when the library refused or
    // the image is unreadable.
    std::optional<LogFields> read(std::int32_t record, unsigned char* buffer)
    {
        // A nonzero result means the library refused the record: deleted, out of range, or on a
        // closed block. Otherwise the buffer is decoded, and readLogRecord may still give nullopt
        // for an unreadable image.
        if (api_.THW_readv(block(), record, buffer) != 0)
            return std::nullopt;
        return readLogRecord(buffer);
    }

private:
    const EntryPoints& api_;
    std::unique_ptr<DatabaseBlock> block_;
    std::int32_t result_;
};

// An index opened for as long as the object lives.
class OpenIndex {
public:
    OpenIndex(const EntryPoints& api, const std::string& file) : api_(api)
    {
        result_ = api_.idx_open(file.c_str(), index_.data());
    }
    ~OpenIndex()
    {
        // As in OpenLog, only an index that opened is closed.
        if (result_ == 0)
            api_.idx_close(index_.data());
    }
    OpenIndex(const OpenIndex&) = delete;
    OpenIndex& operator=(const OpenIndex&) = delete;

    std::int32_t result() const { return result_; }
    // Only the first `length` bytes of `key` are matched, so a shorter length is a prefix search.
    // The result is a record number, or 0 for no match.
    std::int32_t search(const std::string& key, std::size_t length)
    {
        return api_.idx_search(index_.data(), key.data(), static_cast<std::int32_t>(length));
    }
    // Moves to the next entry in key order, giving 0 once the walk has passed the last one.
    std::int32_t next() { return api_.idx_next(index_.data()); }

private:
    const EntryPoints& api_;
    IndexBlock index_;
    std::int32_t result_;
};

class StandinLibrary : public ::testing::Test {
protected:
    // Each test gets a fresh folder with the library installed and the log and master built from
    // the small fixtures. The ASSERT ends the test before any entry point is used unbound.
    void SetUp() override
    {
        test::installStandin(dir.path());
        hamlog::makeLogFromCsv(test::fixturesDir() / "log-small.csv", dir.path());
        hamlog::makeMasterFromCsv(test::fixturesDir() / "master-small.csv", dir.path());
        ASSERT_TRUE(library.bind(folder + "hamlog50.dll"));
    }

    const EntryPoints& api() const { return library.api(); }
    std::int32_t makeDateTimeIndex()
    {
        return api().MakeIndex((folder + "HAMLOG.hdb").c_str(), "DATE+TIME", (folder + "DateTime.Ndx").c_str());
    }
    std::vector<hamlog::LogContact> storedContacts() const { return hamlog::readLog(hamlog::logPath(dir.path())); }

    TempDir dir;
    // Initialised from `dir`, which is declared above it. Members are initialised in declaration
    // order, so moving this line above `dir` would read an unconstructed TempDir.
    const std::string folder = dir.folderWithSeparator();
    const std::vector<hamlog::LogContact> contacts = fixtureContacts();
    LogLibrary library;
};

} // namespace

TEST_F(StandinLibrary, BindsAllElevenEntryPointsAndUnbinds)
{
    EXPECT_TRUE(library.bound());
    // The library must report at least kMinimumVersion. After unbind, bound() must turn false.
    EXPECT_GE(api().GetThdllVersion(), kMinimumVersion);
    library.unbind();
    EXPECT_FALSE(library.bound());
}

TEST_F(StandinLibrary, ReadsEveryContactAsStored)
{
    OpenLog log(api(), folder + "HAMLOG");
    ASSERT_EQ(log.result(), 0);
    LogRecordBuffer buffer;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const auto record = static_cast<std::int32_t>(i + 1);
        if (contacts[i].deleted) {
            // Deleted contacts keep their record numbers but must be refused.
            EXPECT_NE(api().THW_readv(log.block(), record, buffer.data()), 0) << record;
        } else {
            EXPECT_EQ(log.read(record, buffer.data()), fieldsOf(contacts[i], hamlog::kDefaultQthWidth)) << record;
        }
    }
    const auto beyond = static_cast<std::int32_t>(contacts.size() + 1);
    // Record numbers start at 1, so both 0 and one past the last record must be refused.
    EXPECT_NE(api().THW_readv(log.block(), beyond, buffer.data()), 0);
    EXPECT_NE(api().THW_readv(log.block(), 0, buffer.data()), 0);
}

TEST_F(StandinLibrary, QthLengthFollowsTheLogsQthWidth)
{
    // Rewrites the log with QTH width 80 before opening. Record 2 is contacts[1].
    hamlog::writeLog(hamlog::logPath(dir.path()), contacts, 80);
    OpenLog log(api(), folder + "HAMLOG");
    ASSERT_EQ(log.result(), 0);
    LogRecordBuffer buffer;
    const auto read = log.read(2, buffer.data());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->qthMaxLength, 80u);
    EXPECT_EQ(*read, fieldsOf(contacts[1], 80));
}

TEST_F(StandinLibrary, WalksTheWholeLogInDateAndTimeOrder)
{
    ASSERT_EQ(makeDateTimeIndex(), 0);
    OpenLog log(api(), folder + "HAMLOG");
    ASSERT_EQ(log.result(), 0);
    OpenIndex index(api(), folder + "DateTime.Ndx");
    ASSERT_EQ(index.result(), 0);

    const auto expected = dateTimeOrder(contacts);
    std::vector<std::int32_t> expectedRecords;
    for (const auto& entry : expected)
        expectedRecords.push_back(entry.record);

    std::vector<std::int32_t> walked;
    LogRecordBuffer buffer;
    // The walk starts with a 4-byte prefix search on the earliest date, then follows next() until
    // it gives 0.
    for (std::int32_t r = index.search(expected.front().key, 4); r != 0; r = index.next()) {
        walked.push_back(r);
        // Guards against an index whose walk never ends: more records than contacts means a cycle,
        // and the ASSERT stops the loop.
        ASSERT_LE(walked.size(), contacts.size()) << "the walk does not end";
        const auto read = log.read(r, buffer.data());
        ASSERT_TRUE(read) << r;
        EXPECT_EQ(read->call, contacts[static_cast<std::size_t>(r - 1)].call);
    }
    EXPECT_EQ(walked, expectedRecords);
    // next() must keep giving 0 after the end rather than wrap around.
    EXPECT_EQ(index.next(), 0);
}

TEST_F(StandinLibrary, PrefixSearchFindsTheFirstContactAndPositionsTheWalk)
{
    ASSERT_EQ(makeDateTimeIndex(), 0);
    OpenIndex index(api(), folder + "DateTime.Ndx");
    ASSERT_EQ(index.result(), 0);
    const auto order = dateTimeOrder(contacts);

    struct Case { std::string key; std::size_t length; };
    const Case cases[] = {
        {bytes({20, 24, 6, 1}), 4},   // first contact of a day
        {bytes({20, 24, 5, 31}), 4},  // a day whose first contact was entered late
        {bytes({20, 24, 6}), 3},      // first contact of a month
        {bytes({20, 24, 12}), 3},     // a month whose first contacts share date and time
        {bytes({20, 25}), 2},         // first contact of a year
        {bytes({19, 51, 3, 2}), 4},   // year 51 is 1951
        {bytes({20, 49}), 2},         // year 49 is 2049
        {bytes({19}), 1},
        {bytes({20, 24, 5, 29}), 4},  // no contact that day
        {bytes({20, 24, 7}), 3},      // none that month
        {bytes({20, 30}), 2},         // none that year
        {bytes({21}), 1},
    };
    for (const auto& c : cases) {
        // Because `order` is sorted by key, the first entry with the prefix is the one search
        // should find. For example, {20,24,6} with length 3 matches any June 2024 date and takes
        // its earliest contact.
        const auto first = std::find_if(order.begin(), order.end(), [&](const IndexEntry& entry) {
            return entry.key.compare(0, c.length, c.key, 0, c.length) == 0;
        });
        const std::int32_t found = index.search(c.key, c.length);
        if (first == order.end()) {
            EXPECT_EQ(found, 0) << c.length;
            continue;
        }
        EXPECT_EQ(found, first->record) << c.length;
        const std::int32_t following = std::next(first) == order.end() ? 0 : std::next(first)->record;
        // The walk continues through the whole order, not just the matching prefix, so next() must
        // give the entry after the one found, or 0 if it was the last.
        EXPECT_EQ(index.next(), following) << c.length;
    }
}

TEST_F(StandinLibrary, WrittenRecordReadsBackAfterReopening)
{
    // Stored text is Shift JIS, so the QTH is converted before writing.
    const std::string qth = text::utf8ToSjis("東京都千代田区");
    LogFields expected = fieldsOf(contacts[0], hamlog::kDefaultQthWidth);
    {
        OpenLog log(api(), folder + "HAMLOG");
        ASSERT_EQ(log.result(), 0);
        LogRecordBuffer read;
        ASSERT_EQ(api().THW_readv(log.block(), 1, read.data()), 0);
        DatabaseBlock savedCopy;
        // Fills the open block with the record just read and keeps a saved copy. THW_update
        // compares that copy with the stored record before writing, and both images must still
        // decode to the record as read.
        prepareUpdateBuffers(log.block(), savedCopy.data(), read.data());
        EXPECT_EQ(readLogRecord(log.block()), expected);
        EXPECT_EQ(readLogRecord(savedCopy.data()), expected);

        // writeQth returns the value it stored, and .value() throws if nothing was written. The
        // code and QSL calls likewise return what they stored.
        expected.qth = writeQth(log.block(), qth).value();
        expected.code = writeCode(log.block(), "1001011");
        expected.qsl = writeQsl(log.block(), "N");
        std::int32_t seventeen = 17;
        // Record 1 is updated from the modified block against the copy as read. The remaining
        // arguments are passed as the program passes them, and the update must return 0.
        ASSERT_EQ(api().THW_update(log.block(), savedCopy.data(), 1, 16, &seventeen), 0);
    }
    EXPECT_EQ(expected.qth, qth);
    // The seven-character code "1001011" is stored as its first six characters.
    EXPECT_EQ(expected.code, "100101");

    OpenLog reopened(api(), folder + "HAMLOG");
    ASSERT_EQ(reopened.result(), 0);
    LogRecordBuffer buffer;
    EXPECT_EQ(reopened.read(1, buffer.data()), expected);
    auto stored = storedContacts();
    ASSERT_EQ(stored.size(), contacts.size());
    // Only record 1 changed; every other stored contact must equal the fixture.
    EXPECT_TRUE(std::equal(stored.begin() + 1, stored.end(), contacts.begin() + 1));
}

// `log` takes its saved copy of record 2 before another opener updates that record. The later
// update from `log` must then be refused because the stored record no longer matches the copy, and
// storage must stay exactly as the other writer left it.
TEST_F(StandinLibrary, UpdateIsRefusedWhenTheStoredRecordChanged)
{
    OpenLog log(api(), folder + "HAMLOG");
    ASSERT_EQ(log.result(), 0);
    LogRecordBuffer read;
    ASSERT_EQ(api().THW_readv(log.block(), 2, read.data()), 0);
    DatabaseBlock savedCopy;
    prepareUpdateBuffers(log.block(), savedCopy.data(), read.data());

    // Meanwhile another writer changes the same contact's QSL.
    {
        OpenLog other(api(), folder + "HAMLOG");
        ASSERT_EQ(other.result(), 0);
        LogRecordBuffer otherRead;
        ASSERT_EQ(api().THW_readv(other.block(), 2, otherRead.data()), 0);
        DatabaseBlock otherCopy;
        prepareUpdateBuffers(other.block(), otherCopy.data(), otherRead.data());
        writeQsl(other.block(), "JE");
        std::int32_t seventeen = 17;
        ASSERT_EQ(api().THW_update(other.block(), otherCopy.data(), 2, 16, &seventeen), 0);
    }
    auto afterOther = storedContacts();
    ASSERT_EQ(afterOther[1].qsl, "JE");

    ASSERT_TRUE(writeQth(log.block(), "X"));
    writeCode(log.block(), "110101");
    std::int32_t seventeen = 17;
    EXPECT_NE(api().THW_update(log.block(), savedCopy.data(), 2, 16, &seventeen), 0);
    EXPECT_EQ(storedContacts(), afterOther);
}

TEST_F(StandinLibrary, UpdateIsRefusedWhenTheCopyAsReadDiffers)
{
    struct Case { const char* what; void (*change)(unsigned char*); };
    // Each case alters the saved copy in one field only, to show that a difference in Code, QSL or
    // QTH alone is enough for the update to be refused.
    const Case cases[] = {
        {"Code", [](unsigned char* copy) { writeCode(copy, "999999"); }},
        {"QSL", [](unsigned char* copy) { writeQsl(copy, "Z"); }},
        {"QTH", [](unsigned char* copy) { writeQth(copy, "Y"); }},
    };
    for (const auto& c : cases) {
        OpenLog log(api(), folder + "HAMLOG");
        ASSERT_EQ(log.result(), 0);
        LogRecordBuffer read;
        ASSERT_EQ(api().THW_readv(log.block(), 2, read.data()), 0);
        DatabaseBlock savedCopy;
        prepareUpdateBuffers(log.block(), savedCopy.data(), read.data());
        c.change(savedCopy.data());
        writeCode(log.block(), "110101");
        std::int32_t seventeen = 17;
        EXPECT_NE(api().THW_update(log.block(), savedCopy.data(), 2, 16, &seventeen), 0) << c.what;
        // A refused update must leave every stored contact as it came from the fixture.
        EXPECT_EQ(storedContacts(), contacts) << c.what;
    }
}

TEST_F(StandinLibrary, LockedFolderCannotBeIndexedOrOpened)
{
    // An empty file at the lock path counts as a lock: while it exists, both MakeIndex and
    // HamlogOpen must fail.
    test::writeFile(hamlog::lockPath(dir.path()), "");
    EXPECT_NE(makeDateTimeIndex(), 0);
    {
        // Scoped so the failed OpenLog is destroyed before the lock is removed and the same calls
        // are retried.
        OpenLog log(api(), folder + "HAMLOG");
        EXPECT_NE(log.result(), 0);
    }
    std::filesystem::remove(hamlog::lockPath(dir.path()));
    EXPECT_EQ(makeDateTimeIndex(), 0);
    OpenLog log(api(), folder + "HAMLOG");
    EXPECT_EQ(log.result(), 0);
}

TEST_F(StandinLibrary, DamagedOrMissingFilesGiveNonZero)
{
    const auto logFile = hamlog::logPath(dir.path());
    const auto masterFile = hamlog::masterPath(dir.path());
    const std::string log = test::readFile(logFile);
    const std::string master = test::readFile(masterFile);

    struct Case { const char* what; std::filesystem::path file; std::string bytes; bool indexFails; };
    // indexFails is false for the master cases: MakeIndex is given only the log file, while
    // HamlogOpen must still refuse a damaged master.
    const Case cases[] = {
        {"empty log", logFile, "", true},
        {"log cut inside its header", logFile, log.substr(0, 40), true},
        {"log of garbage", logFile, std::string(4096, '\x7F'), true},
        {"empty master", masterFile, "", false},
        {"master cut inside its header", masterFile, master.substr(0, 40), false},
    };
    for (const auto& c : cases) {
        test::writeFile(c.file, c.bytes);
        if (c.indexFails) {
            EXPECT_NE(makeDateTimeIndex(), 0) << c.what;
        }
        OpenLog opened(api(), folder + "HAMLOG");
        EXPECT_NE(opened.result(), 0) << c.what;
        // Both files are restored after each case, so each damage is tested alone.
        test::writeFile(logFile, log);
        test::writeFile(masterFile, master);
    }

    std::filesystem::remove(logFile);
    EXPECT_NE(makeDateTimeIndex(), 0);
    {
        OpenLog opened(api(), folder + "HAMLOG");
        EXPECT_NE(opened.result(), 0);
    }
    test::writeFile(logFile, log);

    // A log that ends inside its records: opening may succeed, the lost
    // records cannot be read.
    test::writeFile(logFile, log.substr(0, log.size() - 200));
    {
        OpenLog opened(api(), folder + "HAMLOG");
        if (opened.result() == 0) {
            LogRecordBuffer buffer;
            EXPECT_NE(api().THW_readv(opened.block(), static_cast<std::int32_t>(contacts.size()), buffer.data()), 0);
        }
    }
}

TEST_F(StandinLibrary, DamagedOrMissingIndexFilesCannotBeOpened)
{
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", std::string(64, 'x')},
        {"header only", "HLNX"},
    };
    for (const auto& c : cases) {
        test::writeFile(dir.path() / "DateTime.Ndx", c.bytes);
        OpenIndex index(api(), folder + "DateTime.Ndx");
        EXPECT_NE(index.result(), 0) << c.what;
    }
    ASSERT_EQ(makeDateTimeIndex(), 0);
    const std::string good = test::readFile(dir.path() / "DateTime.Ndx");
    // An index file three bytes short of a good one must be refused.
    test::writeFile(dir.path() / "DateTime.Ndx", good.substr(0, good.size() - 3));
    OpenIndex cut(api(), folder + "DateTime.Ndx");
    EXPECT_NE(cut.result(), 0);
    OpenIndex missing(api(), folder + "Missing.Ndx");
    EXPECT_NE(missing.result(), 0);
    // A field expression the library does not know must make MakeIndex fail.
    EXPECT_NE(api().MakeIndex((folder + "HAMLOG.hdb").c_str(), "NOSUCHFIELD", (folder + "x.Ndx").c_str()), 0);
}

TEST_F(StandinLibrary, ClosedBlocksAreRefused)
{
    auto block = std::make_unique<DatabaseBlock>();
    ASSERT_EQ(api().HamlogOpen(0, block->data(), (folder + "HAMLOG").c_str(), 1), 0);
    api().HamlogClose(block->data(), 0);
    LogRecordBuffer buffer;
    // A block must be refused after HamlogClose, even though it once held an open log.
    EXPECT_NE(api().THW_readv(block->data(), 1, buffer.data()), 0);

    ASSERT_EQ(makeDateTimeIndex(), 0);
    IndexBlock index;
    ASSERT_EQ(api().idx_open((folder + "DateTime.Ndx").c_str(), index.data()), 0);
    api().idx_close(index.data());
    EXPECT_EQ(api().idx_next(index.data()), 0);
    // After idx_close, next and search give 0. The one-byte key 0x14, the century byte 20, would
    // match every 2000s contact in an open index.
    EXPECT_EQ(api().idx_search(index.data(), "\x14", 1), 0);
}
