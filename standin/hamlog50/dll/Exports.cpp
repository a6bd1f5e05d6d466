// The eleven entry points of the log library. Each one checks its arguments,
// works under the handle table's lock and turns every failure, expected or
// not, into a non-zero result: no exception leaves the library.
#include <cstdint>
#include <cstring>
#include <string>

#include "dll/Handles.h"
#include "dll/JournalCheck.h"
#include "dll/RecordImage.h"
#include "dll/Settings.h"
#include "files/Encoding.h"
#include "files/IndexFile.h"
#include "files/LogFiles.h"

#if defined(_WIN32)
// On Windows the entry points are exported with C names. Elsewhere they are given default
// visibility, so that the caller can find them by their plain names.
#define HAMLOG_EXPORT extern "C" __declspec(dllexport)
#else
#define HAMLOG_EXPORT extern "C" __attribute__((visibility("default")))
#endif
#if defined(_WIN32) && !defined(_WIN64)
// Only 32-bit Windows uses __stdcall. On 64-bit builds and on other systems the calling convention
// is left as the platform's default.
#define HAMLOG_STDCALL __stdcall
#else
#define HAMLOG_STDCALL
#endif

namespace hamlog {
namespace {

// Results; every one but kOk is a failure.
enum Result : std::int32_t {
    kOk = 0,
    kBadArgument = 1,    // null pointer, wrong constant, record number below 1
    kNotOpen = 2,        // the block names nothing open
    kCannotOpen = 3,     // a file is missing or unreadable
    kLocked = 4,         // HAMLOG.lck marks the folder as in use
    kDamaged = 5,        // a table, index or record is damaged
    kOutOfRange = 6,     // no such record
    kDeleted = 7,        // the record is deleted
    kChanged = 8,        // the stored record differs from the copy as read
    kTooLong = 9,        // a text does not fit its field
    kUnknownKey = 10,    // MakeIndex: unknown key expression
    kWriteFailed = 11,   // the record could not be written
    kNotJournaled = 12,  // HAMLOG50_JOURNAL_CHECK: the caller's journal does not name the change
    kForced = 99,        // HAMLOG50_FAIL asked for it
    kUnexpected = 100,   // anything else
};

// Where the library keeps its tags in a DatabaseBlock.
constexpr std::size_t kDatabaseTagOffset = 900;
// The offsets in the caller's database block where openDatabase stores the master table's tag and
// the master code index's tag. dbf_read is handed the address at kMasterTableOffset and finds its
// tag at offset 0 from there. kMasterRecordSize is the size of the buffer dbf_read fills.
constexpr std::size_t kMasterTableOffset = 2023;
constexpr std::size_t kMasterCodeIndexOffset = 2845;
constexpr std::size_t kMasterRecordSize = 56;

struct MasterSlot {
    const char* field;
    std::size_t offset;
    std::size_t width;
};
// Where each master field goes in dbf_read's fixed buffer. checkMasterFields makes sure no stored
// field is wider than its slot here, so the copy in dbf_read never runs into the next slot.
constexpr MasterSlot kMasterSlots[] = {{"CODE", 0, 6}, {"QTH", 6, 34}, {"KANA", 40, 16}};

unsigned char* bytes(void* block) { return static_cast<unsigned char*>(block); }

// Returns the open database only when the tag at `tagOffset` has the expected magic and its id is
// still in the table. A block that was closed, copied from elsewhere or never opened gives
// nullptr.
OpenDatabase* databaseOf(void* block, std::size_t tagOffset, const char (&magic)[4])
{
    if (!block)
        return nullptr;
    const auto id = readTag(bytes(block) + tagOffset, magic);
    return id ? HandleTable::instance().database(*id) : nullptr;
}

OpenIndex* indexOf(void* index)
{
    if (!index)
        return nullptr;
    const auto id = readTag(bytes(index), kIndexTag);
    return id ? HandleTable::instance().index(*id) : nullptr;
}

// Runs `work` under the table's lock; a damaged file becomes kDamaged, any
// other exception kUnexpected.
template <typename Work>
std::int32_t guarded(Work work)
{
    // The lock is taken inside the try, so that it is released before any result is returned,
    // thrown errors included. DbfMissingError is caught before DbfError, so a missing file reads
    // as kCannotOpen and not as kDamaged.
    try {
        const auto lock = HandleTable::instance().lock();
        return work();
    } catch (const DbfMissingError&) {
        return kCannotOpen;
    } catch (const DbfError&) {
        return kDamaged;
    } catch (const IndexError&) {
        return kDamaged;
    } catch (...) {
        return kUnexpected;
    }
}

// The same for the index walk, whose results are record numbers: every
// failure answers 0, "no entry".
template <typename Work>
std::int32_t guardedRecord(Work work)
{
    // Record numbers start at 1, so 0 can stand for every failure, a thrown exception included.
    try {
        const auto lock = HandleTable::instance().lock();
        return work();
    } catch (...) {
        return 0;
    }
}

// Checks the number before reading. A number below 1 is kBadArgument and one above recordCount()
// is kOutOfRange; for example, record 5 of a 4-record table is kOutOfRange. Only a read record
// whose first byte is the live flag gives kOk.
std::int32_t readRecordOf(const DbfTable& table, std::int32_t record, std::string& bytesRead)
{
    if (record < 1)
        return kBadArgument;
    if (static_cast<std::uint32_t>(record) > table.recordCount())
        return kOutOfRange;
    if (!table.readRecord(static_cast<std::uint32_t>(record), bytesRead))
        return kDamaged;
    if (bytesRead[0] == kDeletedRecord)
        return kDeleted;
    if (bytesRead[0] != kLiveRecord)
        return kDamaged;
    return kOk;
}

// Compares every text field listed in logFieldSpecs(). THW_update uses it to refuse an update when
// the stored record no longer matches the caller's copy as read.
bool sameTexts(const LogContact& a, const LogContact& b)
{
    for (const auto& spec : logFieldSpecs()) {
        if (a.*spec.member != b.*spec.member)
            return false;
    }
    return true;
}

bool fitsSchema(const LogContact& contact, const LogSchema& schema)
{
    const auto& specs = logFieldSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // The field specs and the schema's fields are matched by position: spec i is checked
        // against schema.field(i).
        if ((contact.*specs[i].member).size() > schema.field(static_cast<int>(i)).width)
            return false;
    }
    return true;
}

void checkMasterFields(const DbfTable& master)
{
    for (const auto& slot : kMasterSlots) {
        const DbfField* field = master.field(slot.field);
        // A field that is present but wider than its slot throws, and so does a missing field,
        // except KANA, which may be absent. dbf_read then leaves KANA's slot filled with spaces.
        if (field ? field->width > slot.width : std::string_view(slot.field) != "KANA")
            throw DbfError(std::string("the master's field ") + slot.field + " is missing or too wide");
    }
}

std::int32_t openDatabase(void* block, const char* baseName)
{
    const std::string base(baseName);
    const auto folder = sjisPath(base).parent_path();
    // A folder marked as in use is refused before any file is opened.
    if (folderLocked(folder))
        return kLocked;

    // A log the user made read-only can still be listed.
    const auto logFile = sjisPath(base + ".hdb");
    // Tries to open the log for writing first and falls back to read-only when that throws a
    // DbfError. A read-only log can still be read, but a later THW_update on it fails when it
    // tries to write.
    DbfTable log = [&] {
        try {
            return DbfTable::open(logFile, File::Mode::ReadWrite);
        } catch (const DbfError&) {
            return DbfTable::open(logFile, File::Mode::Read);
        }
    }();
    LogSchema schema(log);
    DbfTable master = DbfTable::open(sjisPath(base + ".mst"));
    auto database = std::make_unique<OpenDatabase>(OpenDatabase{std::move(log), std::move(schema), std::move(master), 0, folder});
    // This runs before anything is added to the table. If it throws, the unique_ptrs free the
    // files and no entry is left in the table.
    checkMasterFields(database->master);
    const auto codeKey = KeyExpression::parse("CODE", database->master.fields());
    auto codeIndex = std::make_unique<OpenIndex>(OpenIndex{buildIndex(database->master, *codeKey)});
    // Marks the index so that idx_close refuses it; it is removed only together with its database.
    codeIndex->ownedByDatabase = true;

    auto& table = HandleTable::instance();
    database->codeIndexId = table.addIndex(std::move(codeIndex));
    // The id is copied out before `database` is moved into the table, because the pointer is empty
    // after the move.
    const std::uint32_t codeIndexId = database->codeIndexId;
    const std::uint32_t id = table.addDatabase(std::move(database));

    // The block starts with an empty contact whose addresses point into it.
    unsigned char* out = bytes(block);
    // The empty contact image is written first and the three tags after it, each at its own fixed
    // offset.
    image::write(out, LogContact{}, table.database(id)->schema);
    putTag(out + kDatabaseTagOffset, kDatabaseTag, id);
    putTag(out + kMasterTableOffset, kMasterTag, id);
    putTag(out + kMasterCodeIndexOffset, kIndexTag, codeIndexId);
    return kOk;
}

} // namespace
} // namespace hamlog

using namespace hamlog;

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL GetThdllVersion()
{
    // settings::failing lets a named entry point be made to fail on purpose. Here the failure
    // answers 0, where the other entry points return kForced.
    if (settings::failing("GetThdllVersion"))
        return 0;
    return settings::version();
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL MakeIndex(const char* dataFile, const char* keyExpression,
                                                    const char* indexFile)
{
    if (settings::failing("MakeIndex"))
        return kForced;
    if (!dataFile || !keyExpression || !indexFile)
        return kBadArgument;
    return guarded([&]() -> std::int32_t {
        const auto data = sjisPath(dataFile);
        if (folderLocked(data.parent_path()))
            return kLocked;
        const DbfTable table = DbfTable::open(data);
        const auto key = KeyExpression::parse(keyExpression, table.fields());
        if (!key)
            return kUnknownKey;
        // The whole index file is replaced with the serialized index built from the data file.
        replaceFile(sjisPath(indexFile), buildIndex(table, *key).serialize());
        return kOk;
    });
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL HamlogOpen(std::int32_t zero, void* block, const char* baseName,
                                                     std::int32_t one)
{
    if (settings::failing("HamlogOpen"))
        return kForced;
    // The two constant arguments must be exactly 0 and 1; any other value is kBadArgument.
    if (zero != 0 || one != 1 || !block || !baseName)
        return kBadArgument;
    return guarded([&] { return openDatabase(block, baseName); });
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL HamlogClose(void* block, std::int32_t zero)
{
    if (settings::failing("HamlogClose"))
        return kForced;
    if (zero != 0)
        return kBadArgument;
    return guarded([&]() -> std::int32_t {
        // A null block or a block without a database tag reads as not open. So does a tag whose id
        // was already removed, so closing twice returns kNotOpen the second time.
        const auto id = block ? readTag(bytes(block) + kDatabaseTagOffset, kDatabaseTag) : std::nullopt;
        if (!id || !HandleTable::instance().removeDatabase(*id))
            return kNotOpen;
        // All three tags are cleared, because removeDatabase also dropped the code index that the
        // third tag names.
        clearTag(bytes(block) + kDatabaseTagOffset);
        clearTag(bytes(block) + kMasterTableOffset);
        clearTag(bytes(block) + kMasterCodeIndexOffset);
        return kOk;
    });
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL idx_open(const char* indexFile, void* index)
{
    if (settings::failing("idx_open"))
        return kForced;
    if (!indexFile || !index)
        return kBadArgument;
    return guarded([&]() -> std::int32_t {
        const auto path = sjisPath(indexFile);
        if (!File::open(path, File::Mode::Read))
            return kCannotOpen;
        auto open = std::make_unique<OpenIndex>(OpenIndex{readIndexFile(path)});
        const std::uint32_t id = HandleTable::instance().addIndex(std::move(open));
        std::memset(index, 0, kTagSize);
        putTag(bytes(index), kIndexTag, id);
        return kOk;
    });
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL idx_close(void* index)
{
    if (settings::failing("idx_close"))
        return kForced;
    return guarded([&]() -> std::int32_t {
        const auto id = index ? readTag(bytes(index), kIndexTag) : std::nullopt;
        OpenIndex* open = id ? HandleTable::instance().index(*id) : nullptr;
        // A code index owned by a database cannot be closed here; the caller gets kNotOpen, as for
        // a tag that names nothing.
        if (!open || open->ownedByDatabase)
            return kNotOpen;
        HandleTable::instance().removeIndex(*id);
        clearTag(bytes(index));
        return kOk;
    });
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL idx_search(void* index, const char* key, std::int32_t keyLength)
{
    if (settings::failing("idx_search"))
        return 0;
    const std::int32_t found = guardedRecord([&]() -> std::int32_t {
        OpenIndex* open = indexOf(index);
        if (!open || keyLength < 0 || (keyLength > 0 && !key))
            return 0;
        // A zero length searches with the empty prefix. A null key is allowed only in that case,
        // because the pointer is then never read.
        const std::string_view prefix(keyLength > 0 ? key : "", static_cast<std::size_t>(keyLength));
        const std::size_t position = open->index.findPrefix(prefix);
        // When nothing matches, the cursor is moved to the end, so a following idx_next answers 0
        // and does not walk on from an old position.
        open->cursor = position == SortedIndex::npos ? open->index.size() : position;
        return position == SortedIndex::npos ? 0 : static_cast<std::int32_t>(open->index.record(position));
    });
    // The forced-failure check runs only after a record was found and is passed that record
    // number, so a single record can be made to fail.
    return found && settings::failing("idx_search", found) ? 0 : found;
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL idx_next(void* index)
{
    if (settings::failing("idx_next"))
        return 0;
    const std::int32_t found = guardedRecord([&]() -> std::int32_t {
        OpenIndex* open = indexOf(index);
        if (!open)
            return 0;
        const std::size_t size = open->index.size();
        // Before any answer the walk starts at entry 0. Otherwise it moves one past the last
        // answer, and once at index.size() it stays there.
        const std::size_t next = open->cursor == OpenIndex::kBeforeFirst ? 0 : open->cursor + 1;
        open->cursor = next < size ? next : size;
        return next < size ? static_cast<std::int32_t>(open->index.record(next)) : 0;
    });
    return found && settings::failing("idx_next", found) ? 0 : found;
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL THW_readv(void* block, std::int32_t record, void* buffer)
{
    if (settings::failing("THW_readv", record))
        return kForced;
    if (!block || !buffer)
        return kBadArgument;
    return guarded([&]() -> std::int32_t {
        OpenDatabase* database = databaseOf(block, kDatabaseTagOffset, kDatabaseTag);
        if (!database)
            return kNotOpen;
        std::string stored;
        if (const std::int32_t result = readRecordOf(database->log, record, stored); result != kOk)
            return result;
        // The caller's buffer gets the contact as an image built by the schema, not the record's
        // raw bytes.
        image::write(bytes(buffer), database->schema.contact(stored), database->schema);
        return kOk;
    });
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL THW_update(void* block, void* asRead, std::int32_t record,
                                                     std::int32_t sixteen, std::int32_t* seventeen)
{
    if (settings::failing("THW_update", record))
        return kForced;
    // Both constants must be exact, and the seventeen is read through its pointer.
    if (!block || !asRead || sixteen != 16 || !seventeen || *seventeen != 17)
        return kBadArgument;
    return guarded([&]() -> std::int32_t {
        OpenDatabase* database = databaseOf(block, kDatabaseTagOffset, kDatabaseTag);
        if (!database)
            return kNotOpen;
        // The block holds the contact as changed by the caller, and `asRead` holds the copy that
        // THW_readv filled before the change.
        const auto changed = image::read(bytes(block));
        const auto before = image::read(bytes(asRead));
        if (!changed || !before)
            return kDamaged;
        // Length is checked before the record is read, so a text that is too long is reported as
        // kTooLong even when the record is missing or deleted.
        if (!fitsSchema(*changed, database->schema))
            return kTooLong;
        std::string stored;
        if (const std::int32_t result = readRecordOf(database->log, record, stored); result != kOk)
            return result;
        const LogContact storedContact = database->schema.contact(stored);
        // Any text that differs from the caller's copy means the record changed after it was read;
        // nothing is written then.
        if (!sameTexts(storedContact, *before))
            return kChanged;
        // This check runs only when a report file is configured, and only when QTH, Code or QSL
        // actually change. The change is refused unless the newest journal line about this contact
        // names exactly this before and after.
        if (const auto report = settings::journalCheckReport();
            report && journal::changesFields(storedContact, *changed)
            && !journal::namesChange(database->folder, storedContact, *changed)) {
            journal::reportUnnamed(*report, record, storedContact, *changed);
            return kNotJournaled;
        }
        // The new record is built from the changed contact over the stored bytes.
        const std::string rewritten = database->schema.record(*changed, stored);
        if (!database->log.rewriteRecord(static_cast<std::uint32_t>(record), rewritten))
            return kWriteFailed;
        return kOk;
    });
}

HAMLOG_EXPORT std::int32_t HAMLOG_STDCALL dbf_read(void* masterTable, std::int32_t record, void* buffer)
{
    if (settings::failing("dbf_read", record))
        return kForced;
    if (!masterTable || !buffer)
        return kBadArgument;
    return guarded([&]() -> std::int32_t {
        // The master part starts at a fixed offset of the database block.
        OpenDatabase* database = databaseOf(masterTable, 0, kMasterTag);
        if (!database)
            return kNotOpen;
        std::string stored;
        if (const std::int32_t result = readRecordOf(database->master, record, stored); result != kOk)
            return result;
        unsigned char* out = bytes(buffer);
        // The buffer is filled with spaces first, so a missing KANA slot and any part of a slot
        // that a narrower field leaves unfilled read as blanks.
        std::memset(out, ' ', kMasterRecordSize);
        for (const auto& slot : kMasterSlots) {
            if (const DbfField* field = database->master.field(slot.field))
                std::memcpy(out + slot.offset, stored.data() + field->offset, field->width);
        }
        return kOk;
    });
}
