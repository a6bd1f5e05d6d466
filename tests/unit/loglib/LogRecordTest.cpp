/*
 * Tests of reading and writing the library's 857-byte log record. The record holds six texts at
 * fixed places and seven texts reached through 4-byte little-endian address fields. Each address
 * field holds lowAddress(record) plus an offset, and addressedTextOffset accepts only offsets 57
 * to 820, the text area. readLogRecord turns a record into LogFields, or nullopt when an address
 * or terminator is out of bounds. writeCode, writeQsl and writeQth cut a text to its room without
 * splitting a Shift-JIS character, and prepareUpdateBuffers fills a block and its copy from a
 * record read elsewhere. Images come from recordImage and fillRecord.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "loglib/Blocks.h"
#include "loglib/LogRecord.h"
#include "unit/loglib/RecordImage.h"

using namespace tokoroya::loglib;
using tokoroya::loglib::test::fillRecord;
using tokoroya::loglib::test::pointAt;
using tokoroya::loglib::test::recordImage;
using tokoroya::loglib::test::TextLayout;

// Shift-JIS bytes used below:
//   東 93 8C  京 8B 9E  都 93 73  千 90 E7  代 91 E3  田 93 63  区 8B E6
//   山 8E 52  【 81 79  】 81 7A
//   免許情報なし 96 C6 8B 96 8F EE 95 F1 82 C8 82 B5
namespace {

const std::string kTokyoChiyoda = "\x93\x8C\x8B\x9E\x93\x73\x90\xE7\x91\xE3\x93\x63\x8B\xE6";  // 東京都千代田区
const std::string kNoLicence = "\x96\xC6\x8B\x96\x8F\xEE\x95\xF1\x82\xC8\x82\xB5";  // 免許情報なし
// 12 text bytes plus two 2-byte brackets: 16 bytes.
const std::string kNoLicenceMarker = "\x81\x79" + kNoLicence + "\x81\x7A";  // 【免許情報なし】

// Every field is non-empty. The 14-byte QTH stays under its length of 60, so the record reads back
// unchanged.
LogFields sampleFields()
{
    LogFields fields;
    fields.call = "JA1ABC";
    fields.date = "24/05/31";
    fields.time = "1230J";
    fields.code = "100101";
    fields.gl = "PM95";
    fields.qsl = "JE";
    fields.his = "59";
    fields.my = "57";
    fields.freq = "7";
    fields.mode = "SSB";
    fields.name = "\x8E\x52\x93\x63";  // 山田
    fields.qth = kTokyoChiyoda;
    fields.remarks1 = kNoLicence;
    fields.remarks2 = "via bureau";
    fields.qthMaxLength = 60;
    return fields;
}

void setRelativeAddress(unsigned char* record, std::size_t field, std::uint32_t offset)
{
    // The sum is 32-bit unsigned, so it wraps: offset 0xFFFFFFFF lands one byte before the record.
    writeAddress(record, field, lowAddress(record) + offset);
}

// Fills a field's whole room with text and leaves the next field empty, so
// that the first zero byte lies just beyond the room.
void fillRoom(unsigned char* record, std::size_t begin, std::size_t end)
{
    // Writing the zero at `end` empties the next field. The text then runs through the whole room,
    // one byte longer than the field may hold.
    std::memset(record + begin, '7', end - begin);
    record[end] = 0;
}

} // namespace

TEST(LogRecordAddress, LittleEndianRoundTrip)
{
    std::vector<unsigned char> bytes(8, 0);
    writeAddress(bytes.data(), 2, 0x12345678u);
    // Least significant byte first, in bytes 2 to 5 only.
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0}));
    EXPECT_EQ(readAddress(bytes.data(), 2), 0x12345678u);
    writeAddress(bytes.data(), 4, 0xFFFFFFFEu);
    EXPECT_EQ(readAddress(bytes.data(), 4), 0xFFFFFFFEu);
    // The second write at offset 4 overlapped bytes 4 and 5 but left byte 2, so a write touches
    // only its own four bytes.
    EXPECT_EQ(bytes[2], 0x78);
}

TEST(LogRecordAddress, OffsetMustLieInsideTheTextArea)
{
    struct Case { std::uint32_t offset; bool accepted; };
    const Case cases[] = {
        {0, false}, {56, false}, {57, true}, {300, true}, {820, true}, {821, false},
        {848, false}, {857, false}, {4096, false}, {0x80000000u, false}, {0xFFFFFFFFu, false},
    };
    auto record = recordImage(sampleFields());
    for (const auto& c : cases) {
        setRelativeAddress(record.data(), record::kNameAddress, c.offset);
        const auto offset = addressedTextOffset(record.data(), record::kNameAddress);
        const auto expected = c.accepted ? std::optional<std::size_t>(c.offset) : std::nullopt;
        EXPECT_EQ(offset, expected) << c.offset;
    }
}

TEST(LogRecordRead, ReadsAllFourteenTextsAndTheQthLength)
{
    const LogFields fields = sampleFields();
    const auto record = recordImage(fields);
    EXPECT_EQ(readLogRecord(record.data()), fields);
}

TEST(LogRecordRead, AcceptsTextsThatFillTheirRoomExactly)
{
    struct Case { const char* what; std::function<void(LogFields&, TextLayout&)> change; };
    const Case cases[] = {
        {"full in-place texts", [](LogFields& f, TextLayout&) {
             // Each in-place text at its longest: Call 20, Date 8, Time 6, Code 6, G.L 6 and QSL 5
             // bytes.
             f.call = std::string(20, 'C');
             f.date = "51/03/02";
             f.time = std::string(6, 'T');
             f.code = "1001" "\x93\x8C";  // 1001東
             f.gl = std::string(6, 'G');
             f.qsl = std::string(5, 'Q');
         }},
        {"empty texts everywhere", [](LogFields& f, TextLayout&) { f = LogFields{}; }},
        {"text ending on the area's last byte", [](LogFields& f, TextLayout& l) {
             // Ten bytes at 810 to 819 put the terminator on byte 820, the area's last byte.
             l.remarks2 = 810;
             f.remarks2 = std::string(10, 'R');
         }},
        {"empty text on the area's last byte", [](LogFields& f, TextLayout& l) {
             l.remarks2 = 820;
             f.remarks2.clear();
         }},
        {"addressed text at the area's first byte", [](LogFields& f, TextLayout& l) {
             // My is written at the same offset as His, so both must hold the same text.
             l.my = record::kTextArea;
             f.my = f.his;
         }},
        {"QTH length 255", [](LogFields& f, TextLayout&) { f.qthMaxLength = 255; }},
    };
    for (const auto& c : cases) {
        LogFields fields = sampleFields();
        TextLayout layout;
        c.change(fields, layout);
        const auto record = recordImage(fields, layout);
        EXPECT_EQ(readLogRecord(record.data()), fields) << c.what;
    }
}

TEST(LogRecordRead, DamagedRecordsAreUnreadable)
{
    using namespace record;
    struct Case { const char* what; std::function<void(unsigned char*)> damage; };
    const Case cases[] = {
        {"My address just before the text area", [](unsigned char* r) { setRelativeAddress(r, kMyAddress, 56); }},
        {"Freq address at the record's start", [](unsigned char* r) { setRelativeAddress(r, kFreqAddress, 0); }},
        {"Mode address at the text area's end", [](unsigned char* r) { setRelativeAddress(r, kModeAddress, 821); }},
        {"Name address on the address fields", [](unsigned char* r) { setRelativeAddress(r, kNameAddress, 833); }},
        {"QTH address just after the record", [](unsigned char* r) { setRelativeAddress(r, kQthAddress, 857); }},
        {"Remarks1 address far beyond", [](unsigned char* r) { setRelativeAddress(r, kRemarks1Address, 0x7FFFFFFF); }},
        {"Remarks2 address one byte before the record",
         [](unsigned char* r) { setRelativeAddress(r, kRemarks2Address, 0xFFFFFFFFu); }},
        {"QTH address into a record just before this one",
         [](unsigned char* r) { setRelativeAddress(r, kQthAddress, 0u - 857u + 240u); }},
        {"addressed text running to the area's end",
         [](unsigned char* r) {
             setRelativeAddress(r, kRemarks2Address, 800);
             // Bytes 800 to 820 all become 'x', so Remarks2 has no terminator inside the area.
             std::memset(r + 800, 'x', kTextAreaEnd - 800);
         }},
        {"text area without any terminator", [](unsigned char* r) { std::memset(r + kTextArea, 'x', kTextAreaEnd - kTextArea); }},
        {"Call filling its room", [](unsigned char* r) { fillRoom(r, kCall, kDate); }},
        {"Date filling its room", [](unsigned char* r) { fillRoom(r, kDate, kTime); }},
        {"Time filling its room", [](unsigned char* r) { fillRoom(r, kTime, kCode); }},
        {"Code filling its room", [](unsigned char* r) { fillRoom(r, kCode, kGL); }},
        {"G.L filling its room", [](unsigned char* r) { fillRoom(r, kGL, kQsl); }},
        {"QSL filling its room", [](unsigned char* r) { fillRoom(r, kQsl, kTextArea); }},
    };
    for (const auto& c : cases) {
        auto record = recordImage(sampleFields());
        c.damage(record.data());
        EXPECT_EQ(readLogRecord(record.data()), std::nullopt) << c.what;
    }
}

// Code has room for six bytes, QSL for five; a double-byte character that
// would straddle the cut is left out whole, and no other field changes.
TEST(LogRecordWrite, CodeAndQslAreCutAtTheirRoomNeverInsideACharacter)
{
    using Writer = std::string (*)(unsigned char*, std::string_view);
    // The pointer to member lets one table serve both fields. `written` is what the writer returns
    // and what must read back.
    struct Case { const char* field; Writer write; std::string LogFields::*member; std::string text, written; };
    const Case cases[] = {
        {"Code", writeCode, &LogFields::code, "12", "12"},
        {"Code", writeCode, &LogFields::code, "123456", "123456"},
        {"Code", writeCode, &LogFields::code, "1234567", "123456"},
        {"Code", writeCode, &LogFields::code, "1234" "\x93\x8C", "1234" "\x93\x8C"},  // 1234東: 6 bytes
        {"Code", writeCode, &LogFields::code, "12345" "\x93\x8C", "12345"},  // the 東 would straddle the cut
        {"Code", writeCode, &LogFields::code, "\x93\x8C\x8B\x9E\x93\x73\x90\xE7", "\x93\x8C\x8B\x9E\x93\x73"},  // 東京都千 -> 東京都
        {"Code", writeCode, &LogFields::code, "", ""},
        {"QSL", writeQsl, &LogFields::qsl, "NE", "NE"},
        {"QSL", writeQsl, &LogFields::qsl, "ABCDE", "ABCDE"},
        {"QSL", writeQsl, &LogFields::qsl, "ABCDEF", "ABCDE"},
        {"QSL", writeQsl, &LogFields::qsl, "ABC" "\x93\x8C", "ABC" "\x93\x8C"},
        {"QSL", writeQsl, &LogFields::qsl, "ABCD" "\x93\x8C", "ABCD"},
        {"QSL", writeQsl, &LogFields::qsl, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + testing::PrintToString(c.text));
        const LogFields before = sampleFields();
        auto record = recordImage(before);
        EXPECT_EQ(c.write(record.data(), c.text), c.written);
        LogFields expected = before;
        expected.*c.member = c.written;
        // The whole record is compared, so a write that touched any other field would fail here.
        EXPECT_EQ(readLogRecord(record.data()), expected);
    }
}

TEST(LogRecordWrite, QthIsCutAtItsLengthAndAtTheTextAreaEnd)
{
    struct Case { unsigned maxLength; std::size_t offset; std::string qth, written; };
    const std::string tokyo = "\x93\x8C\x8B\x9E\x93\x73";  // 東京都
    const Case cases[] = {
        {60, 240, kTokyoChiyoda, kTokyoChiyoda},
        {14, 240, kTokyoChiyoda, kTokyoChiyoda},
        {10, 240, kTokyoChiyoda, kTokyoChiyoda.substr(0, 10)},
        {9, 240, kTokyoChiyoda, kTokyoChiyoda.substr(0, 8)},
        {0, 240, kTokyoChiyoda, ""},
        {60, 240, "", ""},
        {16, 240, kNoLicenceMarker, kNoLicenceMarker},
        {15, 240, kNoLicenceMarker, kNoLicenceMarker.substr(0, 14)},
        {255, 815, "ABCDEFGH", "ABCDE"},
        {255, 814, tokyo, tokyo},
        {255, 815, tokyo, tokyo.substr(0, 4)},
        {255, 820, "ABC", ""},
    };
    for (const auto& c : cases) {
        LogFields before = sampleFields();
        before.qthMaxLength = c.maxLength;
        // Starts with an empty QTH, so the image stays valid at offsets near the area's end and
        // only the written QTH differs from `before`.
        before.qth.clear();
        TextLayout layout;
        layout.qth = c.offset;
        auto record = recordImage(before, layout);
        EXPECT_EQ(writeQth(record.data(), c.qth), c.written) << c.maxLength << ' ' << c.offset;
        LogFields expected = before;
        expected.qth = c.written;
        EXPECT_EQ(readLogRecord(record.data()), expected) << c.maxLength << ' ' << c.offset;
    }
}

TEST(LogRecordWrite, QthThroughAnUnusableAddressWritesNothing)
{
    const std::uint32_t badOffsets[] = {0, 56, 821, 857, 0xFFFFFFFFu};
    // Each offset lies outside 57 to 820. writeQth must refuse it and leave every byte as it was.
    for (const std::uint32_t offset : badOffsets) {
        auto record = recordImage(sampleFields());
        setRelativeAddress(record.data(), record::kQthAddress, offset);
        const auto before = record;
        EXPECT_EQ(writeQth(record.data(), "JA"), std::nullopt) << offset;
        EXPECT_EQ(record, before) << offset;
    }
}

namespace {

// The block before the update: its record image holds an older contact and
// the bytes after the image are the library's own.
std::vector<unsigned char> openedBlock(const TextLayout& layout)
{
    std::vector<unsigned char> block(kDatabaseBlockSize);
    // The values run from 1 to 251 and are never zero, so surviving bytes can be told from copied
    // ones and no stray terminator appears.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 7 % 251 + 1);
    LogFields older = sampleFields();
    older.call = "JR2XYZ";
    older.qth = "\x8E\x52";  // 山
    older.remarks2 = "older";
    fillRecord(block.data(), older, layout);
    return block;
}

} // namespace

// The parameter is true when the block lies first in the allocation and the copy second.
class PrepareUpdateBuffers : public ::testing::TestWithParam<bool> {};

TEST_P(PrepareUpdateBuffers, BothBuffersHoldTheRecordReadWithTheirOwnAddresses)
{
    TextLayout layout;
    layout.qth = 500;
    layout.remarks2 = 700;

    // Two blocks from one allocation, so that the copy lies before or after
    // the block as the parameter says.
    std::vector<unsigned char> blocks(2 * kDatabaseBlockSize, 0xEE);
    const std::vector<unsigned char> opened = openedBlock(layout);
    unsigned char* block = blocks.data() + (GetParam() ? 0 : kDatabaseBlockSize);
    unsigned char* savedCopy = blocks.data() + (GetParam() ? kDatabaseBlockSize : 0);
    std::copy(opened.begin(), opened.end(), block);
    // The addresses must follow the block to where it now lies.
    fillRecord(block, readLogRecord(opened.data()).value(), layout);
    const std::vector<unsigned char> blockBefore(block, block + kDatabaseBlockSize);

    const LogFields read = sampleFields();
    auto recordRead = recordImage(read, layout);
    // Addresses that came with the record read are of no use to either buffer.
    for (std::size_t field = record::kMyAddress; field < record::kAddressesEnd; field += 4)
        writeAddress(recordRead.data(), field, 0x12345678u);
    const auto recordReadBefore = recordRead;

    // Afterwards both buffers read as `read`, the record read is untouched, the block keeps its
    // own address fields, and the bytes past the 857-byte image keep the library's values in both
    // buffers.
    prepareUpdateBuffers(block, savedCopy, recordRead.data());

    EXPECT_EQ(readLogRecord(block), read);
    EXPECT_EQ(readLogRecord(savedCopy), read);
    EXPECT_EQ(recordRead, recordReadBefore);
    EXPECT_TRUE(std::equal(block + record::kMyAddress, block + record::kAddressesEnd,
                           blockBefore.begin() + record::kMyAddress));
    EXPECT_TRUE(std::equal(block + kLogRecordSize, block + kDatabaseBlockSize, blockBefore.begin() + kLogRecordSize));
    EXPECT_TRUE(std::equal(savedCopy + kLogRecordSize, savedCopy + kDatabaseBlockSize,
                           blockBefore.begin() + kLogRecordSize));
    // Equal offsets mean the copy's addresses point into the copy itself, not into the block.
    for (std::size_t field = record::kMyAddress; field < record::kAddressesEnd; field += 4)
        EXPECT_EQ(addressedTextOffset(savedCopy, field), addressedTextOffset(block, field)) << field;

    // The two are independent from now on: a change to the block leaves the
    // copy as read.
    ASSERT_TRUE(writeQth(block, kNoLicenceMarker));
    writeCode(block, "110101");
    EXPECT_EQ(readLogRecord(block)->qth, kNoLicenceMarker);
    EXPECT_EQ(readLogRecord(savedCopy), read);
}

// Runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(CopyAfterAndBeforeBlock, PrepareUpdateBuffers, ::testing::Bool());
