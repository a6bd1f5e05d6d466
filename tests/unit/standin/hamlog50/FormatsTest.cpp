// The stand-in's file formats: dBASE tables, index files, CSV and the
// synthetic log generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "files/Csv.h"
#include "files/Dbf.h"
#include "files/Encoding.h"
#include "files/Generator.h"
#include "files/IndexFile.h"
#include "files/LogFiles.h"
#include "support/TestSupport.h"

using namespace hamlog;
using tokoroya::test::readFile;
using tokoroya::test::sjis;
using tokoroya::test::TempDir;
using tokoroya::test::writeFile;

namespace {

// Builds a contact with only call, date and time set; every other field keeps the default of a
// value-initialised LogContact.
LogContact contact(std::string call, std::string date, std::string time)
{
    LogContact c;
    c.call = std::move(call);
    c.date = std::move(date);
    c.time = std::move(time);
    return c;
}

// Reads count bytes from position at as an unsigned little-endian number by walking from the
// highest address down, so the last byte ends up most significant. For example, bytes 34 12 with
// count 2 give 0x12, then 0x1234. The cast to unsigned char stops bytes of 0x80 and above from
// sign-extending. The caller must keep at+count inside the string and count at most 4.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Builds a byte string from integer values so keys can hold zero bytes, which a string literal
// would end at.
std::string key(std::initializer_list<int> bytes)
{
    std::string k;
    for (const int b : bytes)
        k += static_cast<char>(b);
    return k;
}

} // namespace

TEST(DbfFormat, LogFileHasTheDbaseLayout)
{
    TempDir dir;
    LogContact first = contact("JA1ABC", "24/05/31", "09:15J");
    first.qth = sjis("東京都千代田区");
    LogContact second = contact("W1AW", "24/06/01", "10:00J");
    second.deleted = true;
    // The third argument sets the QTH width to 40, which is why widths[11] and the QTH check below
    // use 40.
    writeLog(logPath(dir.path()), {first, second}, 40);

    const std::string file = readFile(logPath(dir.path()));
    // 32-byte table header, one 32-byte descriptor for each of the 14 fields, and one terminator
    // byte: 481 bytes.
    const std::size_t headerLength = 32 + 32 * 14 + 1;
    // One deletion-flag byte, then the field widths: 1 + 257 = 258 bytes.
    const std::size_t recordLength = 1 + 20 + 8 + 6 + 6 + 6 + 5 + 6 + 6 + 8 + 6 + 20 + 40 + 60 + 60;
    // The final +1 is the end-of-file byte checked further down, so the file is 481 + 2 * 258 + 1
    // = 998 bytes.
    ASSERT_EQ(file.size(), headerLength + 2 * recordLength + 1);
    EXPECT_EQ(static_cast<unsigned char>(file[0]), 0x03);
    // The record count at bytes 4 to 7 includes the deleted record.
    EXPECT_EQ(littleEndian(file, 4, 4), 2u);
    EXPECT_EQ(littleEndian(file, 8, 2), headerLength);
    EXPECT_EQ(littleEndian(file, 10, 2), recordLength);
    const char* names[] = {"CALL", "DATE", "TIME", "CODE", "GL", "QSL", "HIS", "MY", "FREQ", "MODE", "NAME", "QTH", "RMK1", "RMK2"};
    const int widths[] = {20, 8, 6, 6, 6, 5, 6, 6, 8, 6, 20, 40, 60, 60};
    for (std::size_t i = 0; i < 14; ++i) {
        const std::string descriptor = file.substr(32 + 32 * i, 32);
        // Each name fills an 11-byte slot padded with zero bytes.
        EXPECT_EQ(descriptor.substr(0, 11), std::string(names[i]) + std::string(11 - std::strlen(names[i]), '\0'));
        EXPECT_EQ(descriptor[11], 'C');
        // Byte 11 of a descriptor holds the field type and byte 16 holds the width in bytes.
        EXPECT_EQ(static_cast<unsigned char>(descriptor[16]), widths[i]) << names[i];
    }
    EXPECT_EQ(static_cast<unsigned char>(file[headerLength - 1]), 0x0D);
    // A live record starts with a space flag, then the call padded with spaces to 20 bytes.
    EXPECT_EQ(file.substr(headerLength, 21), " JA1ABC              ");
    // A deleted record stays in the file and is only marked by '*' in its flag byte.
    EXPECT_EQ(file[headerLength + recordLength], '*');
    EXPECT_EQ(file.substr(headerLength + recordLength + 1, 4), "W1AW");
    EXPECT_EQ(static_cast<unsigned char>(file.back()), 0x1A);
    // The QTH field: after the 11 fields before it.
    const std::size_t qthOffset = headerLength + 1 + 20 + 8 + 6 + 6 + 6 + 5 + 6 + 6 + 8 + 6 + 20;
    // The width counts bytes, not characters: the Shift-JIS bytes from sjis are padded with spaces
    // up to 40.
    EXPECT_EQ(file.substr(qthOffset, 40), first.qth + std::string(40 - first.qth.size(), ' '));
}

// Exercises every field at once. A 60-byte QTH must fit the default width, and the leading space
// in remarks2 must survive, so padding is removed only on the right. An all-empty contact must
// also read back unchanged.
TEST(DbfFormat, ContactsReadBackAsWritten)
{
    TempDir dir;
    LogContact full = contact("JA1ABC/QRP/3", "49/03/02", "23:59U");
    full.code = "100101";
    full.gl = "PM95";
    full.qsl = "JE";
    full.his = "599";
    full.my = "579";
    full.freq = "1200.5";
    full.mode = "RTTY";
    full.name = sjis("山田太郎");
    full.qth = std::string(60, 'Q');
    full.remarks1 = sjis("免許情報なし");
    full.remarks2 = " lead space";
    LogContact deleted = contact("JA9DEL", "24/06/03", "10:00J");
    deleted.deleted = true;
    writeLog(logPath(dir.path()), {full, deleted, LogContact{}});
    EXPECT_EQ(readLog(logPath(dir.path())), (std::vector<LogContact>{full, deleted, LogContact{}}));
}

TEST(DbfFormat, ValueLongerThanItsFieldIsRefused)
{
    TempDir dir;
    // A 21-byte call overflows the 20-byte CALL field.
    EXPECT_THROW(writeLog(logPath(dir.path()), {contact(std::string(21, 'J'), "", "")}), DbfError);
    LogContact wideQth;
    wideQth.qth = std::string(11, 'Q');
    EXPECT_THROW(writeLog(logPath(dir.path()), {wideQth}, 10), DbfError);
    // logFields refuses QTH widths 0 and 255.
    EXPECT_THROW(logFields(0), DbfError);
    EXPECT_THROW(logFields(255), DbfError);
}

TEST(DbfFormat, DamagedHeadersAreRejected)
{
    TempDir dir;
    writeLog(logPath(dir.path()), {contact("JA1ABC", "24/05/31", "09:15J")});
    const std::string good = readFile(logPath(dir.path()));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each damaged copy changes one byte of a valid single-record file.
    std::string wrongVersion = good;
    wrongVersion[0] = static_cast<char>(0x83);
    std::string noTerminator = good;
    // Offset 32 + 32 * 14 is the terminator byte after the last descriptor.
    noTerminator[32 + 32 * 14] = ' ';
    std::string wrongRecordLength = good;
    // Byte 10 is the low byte of the record length, so adding one breaks its agreement with the
    // field widths.
    wrongRecordLength[10] = static_cast<char>(wrongRecordLength[10] + 1);
    std::string numericField = good;
    // Byte 11 of the first descriptor is the type byte of CALL.
    numericField[32 + 11] = 'N';
    std::string headerTooLong = good;
    // Byte 9 is the high byte of the header length, so 0x7F makes the header at least 32512 bytes
    // long.
    headerTooLong[9] = 0x7F;
    const Case cases[] = {
        {"empty file", ""},
        {"cut inside the header", good.substr(0, 20)},
        {"cut inside the descriptors", good.substr(0, 100)},
        {"other version", wrongVersion},
        {"no header terminator", noTerminator},
        {"record length not matching the fields", wrongRecordLength},
        {"field that is not a character field", numericField},
        {"header length beyond the file", headerTooLong},
        {"text", "CALL,DATE,TIME\nJA1ABC,24/05/31,09:15J\n"},
    };
    for (const auto& c : cases) {
        writeFile(dir.path() / "damaged.hdb", c.bytes);
        EXPECT_THROW(DbfTable::open(dir.path() / "damaged.hdb"), DbfError) << c.what;
    }
    // A file that does not exist is reported as DbfError, not as some other exception.
    EXPECT_THROW(DbfTable::open(dir.path() / "missing.hdb"), DbfError);
}

TEST(DbfFormat, RecordsBeyondATruncatedFileCannotBeRead)
{
    TempDir dir;
    writeLog(logPath(dir.path()), {contact("JA1A", "24/01/01", ""), contact("JA1B", "24/01/02", "")});
    const std::string good = readFile(logPath(dir.path()));
    // Cutting 10 bytes removes the end-of-file byte and 9 bytes of the second record, while the
    // first record stays whole.
    writeFile(logPath(dir.path()), good.substr(0, good.size() - 10));
    const DbfTable table = DbfTable::open(logPath(dir.path()));
    std::string record;
    // Record numbers start at 1, so 0 is refused like the numbers past the cut.
    EXPECT_TRUE(table.readRecord(1, record));
    EXPECT_FALSE(table.readRecord(2, record));
    EXPECT_FALSE(table.readRecord(3, record));
    EXPECT_FALSE(table.readRecord(0, record));
    // readLog fails as a whole rather than returning the one readable record.
    EXPECT_THROW(readLog(logPath(dir.path())), DbfError);
}

// dateKey gives four bytes: century, two-digit year, month, day. Years 50 to 99 take century 19
// and 00 to 49 take 20. A year that cannot be read counts as 0, so its century is 20. A month with
// only one digit makes both month and day 0.
TEST(IndexFormat, DateKeyUsesTheCenturyPivot)
{
    struct Case {
        const char* date;
        std::array<unsigned char, 4> key;
    };
    const Case cases[] = {
        {"51/03/02", {19, 51, 3, 2}},  {"50/01/01", {19, 50, 1, 1}}, {"49/03/02", {20, 49, 3, 2}},
        {"00/12/31", {20, 0, 12, 31}}, {"99/07/15", {19, 99, 7, 15}}, {"24/05/31", {20, 24, 5, 31}},
        {"xx/01/01", {20, 0, 1, 1}},   {"24/1/01", {20, 24, 0, 0}},   {"", {20, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dateKey(c.date), c.key) << c.date;
}

TEST(IndexFormat, KeyExpressionsNameFieldsOfTheTable)
{
    const auto fields = logFields(45);
    // DATE adds its 4-byte binary key and TIME its 6-byte width, giving 10. CALL+DATE is 20 + 4 =
    // 24, and QTH uses the width 45 chosen for this table.
    EXPECT_EQ(KeyExpression::parse("DATE+TIME", fields)->keyLength(), 10u);
    EXPECT_EQ(KeyExpression::parse("QTH", fields)->keyLength(), 45u);
    EXPECT_EQ(KeyExpression::parse("CALL+DATE", fields)->keyLength(), 24u);
    // Parsing fails on empty or dangling terms, lower-case names, spaces and unknown fields.
    for (const char* unknown : {"", "DATE+", "+TIME", "date+time", "DATE TIME", "NOPE"})
        EXPECT_FALSE(KeyExpression::parse(unknown, fields)) << unknown;
}

TEST(IndexFormat, IndexSortsByKeyThenRecordAndLeavesOutDeletedRecords)
{
    TempDir dir;
    LogContact deleted = contact("JA9DEL", "24/05/31", "00:00J");
    deleted.deleted = true;
    writeLog(logPath(dir.path()), {
        contact("A", "24/06/01", "00:01J"),  // 1
        contact("B", "24/05/31", "23:59J"),  // 2
        contact("C", "51/03/02", "10:00J"),  // 3: 1951
        contact("D", "49/03/02", "12:00J"),  // 4: 2049
        contact("E", "24/05/31", "23:59J"),  // 5: same key as 2
        deleted,                              // 6
        contact("F", "24/05/31", "00:30J"),  // 7
    });
    const DbfTable table = DbfTable::open(logPath(dir.path()));
    const SortedIndex index = buildIndex(table, *KeyExpression::parse("DATE+TIME", table.fields()));
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < index.size(); ++i)
        order.push_back(index.record(i));
    // 1951 comes first. The 2024/05/31 records then follow by time: F at 00:30, then B and E,
    // which share a key and are ordered by record number 2 before 5. After them come 06/01 and
    // then 2049. Deleted record 6 would sort first on 05/31 but is left out.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 7, 2, 5, 1, 4}));
    // The key is the 4 binary date bytes followed by the TIME text.
    EXPECT_EQ(index.key(0), key({19, 51, 3, 2}) + "10:00J");
}

TEST(IndexFormat, PrefixSearchFindsTheFirstEntryInKeyOrder)
{
    // Keys with zero bytes, as dates of the year 2000 have.
    SortedIndex index(3, key({20, 0, 5}) + key({20, 0, 1}) + key({19, 99, 0}) + key({20, 1, 0}) + key({20, 0, 1}),
                      {10, 11, 12, 13, 14});
    struct Case {
        std::string prefix;
        std::size_t position;
    };
    // findPrefix returns the first sorted position whose key starts with the prefix, and npos when
    // none does. An empty prefix matches position 0. A prefix falling between keys, or one longer
    // than the key width, finds nothing.
    const Case cases[] = {
        {"", 0},
        {key({19}), 0},
        {key({20}), 1},
        {key({20, 0}), 1},
        {key({20, 0, 1}), 1},
        {key({20, 0, 5}), 3},
        {key({20, 1}), 4},
        {key({20, 0, 2}), SortedIndex::npos},
        {key({21}), SortedIndex::npos},
        {key({20, 0, 1, 0}), SortedIndex::npos},  // longer than the keys
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.findPrefix(c.prefix), c.position) << c.prefix.size();
    EXPECT_EQ(index.record(1), 11u);
    // The two equal keys {20,0,1} are ordered by record number, 11 before 14.
    EXPECT_EQ(index.record(2), 14u);
}

TEST(IndexFormat, IndexFileRoundTripsAndDamagedFilesAreRejected)
{
    const SortedIndex index(2, "bbaacc", {7, 8, 9});
    const std::string bytes = index.serialize();
    // Header: the magic text HLNX, then the key width and entry count as 4-byte little-endian
    // numbers.
    EXPECT_EQ(bytes.substr(0, 12), std::string("HLNX\x02\x00\x00\x00\x03\x00\x00\x00", 12));
    // The entries come out in key order, not construction order: each key's bytes are followed by
    // its record number as 4 little-endian bytes, 6 bytes per entry.
    EXPECT_EQ(bytes.substr(12), std::string("aa\x08\x00\x00\x00" "bb\x07\x00\x00\x00" "cc\x09\x00\x00\x00", 18));
    const SortedIndex back = SortedIndex::parse(bytes);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back.key(2), "cc");
    EXPECT_EQ(back.record(2), 9u);

    std::string unsorted = bytes;
    // Swapping the first bytes of the first two keys turns aa and bb into ba and ab, which are out
    // of order.
    std::swap(unsorted[12], unsorted[18]);
    std::string countTooHigh = bytes;
    // A count of 4 asks for more entries than the bytes hold.
    countTooHigh[8] = 4;
    std::string zeroKey = bytes;
    // Sets the key width to zero.
    zeroKey[4] = 0;
    // The damaged inputs are: empty, magic only, wrong magic, one byte short and one byte extra,
    // then the three mutations above.
    for (const std::string& damaged : {std::string(), std::string("HLNX"), "XLNX" + bytes.substr(4),
                                       bytes.substr(0, bytes.size() - 1), bytes + "x", unsorted, countTooHigh,
                                       zeroKey})
        EXPECT_THROW(SortedIndex::parse(damaged), IndexError) << damaged.size();
}

TEST(IndexFormat, MakeIndexFileRefusesUnknownExpressionsAndMissingTables)
{
    TempDir dir;
    writeLog(logPath(dir.path()), {contact("JA1ABC", "24/05/31", "09:15J")});
    // The unknown expression gives IndexError, while a missing table gives DbfError.
    EXPECT_THROW(makeIndexFile(logPath(dir.path()), "KANA", dir.path() / "x.ndx"), IndexError);
    EXPECT_THROW(makeIndexFile(dir.path() / "none.hdb", "QTH", dir.path() / "x.ndx"), DbfError);
    // Neither failure leaves an index file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.ndx"));
    makeIndexFile(logPath(dir.path()), "DATE+TIME", dir.path() / "x.ndx");
    EXPECT_EQ(readIndexFile(dir.path() / "x.ndx").size(), 1u);
}

TEST(Encoding, EscapesStandForSingleBytes)
{
    // Inside the UTF-8 text, a backslash with x and two hex digits stands for that raw byte, and a
    // doubled backslash stands for one backslash. The expected value has an explicit length
    // because it ends in a zero byte.
    EXPECT_EQ(utf8ToSjis("A\\x81\\\\B\\x00"), std::string("A\x81\\B\0", 5));
    EXPECT_EQ(utf8ToSjis("東京"), "\x93\x8C\x8B\x9E");
    EXPECT_EQ(utf8ToSjis("ｱ"), "\xB1");
    // The refused inputs are: a lone backslash, one hex digit, non-hex digits, any other escape, a
    // character with no Shift-JIS form and invalid UTF-8.
    for (const char* bad : {"\\", "\\x1", "\\xZZ", "\\n", "😀", "\xFF"})
        EXPECT_THROW(utf8ToSjis(bad), std::runtime_error) << bad;
}

TEST(Encoding, ShiftJisToUtf8IsLossless)
{
    const std::string cases[] = {
        "\x93\x8C\x8B\x9E\x93\x73",        // 東京都
        "\x81\x79\x96\xC6\x8B\x96\x81\x7A",  // 【免許】
        "plain ASCII",
        "back\\slash",
        std::string("\0zero", 5),
        "\r\n\t",
        "\x80",
        "\xFF\xFE",
        "A\x81",       // a lead byte at the end
        "\x81\x20",    // a lead byte before an invalid trail byte
        "\xA1\xDF",    // half-width katakana
        "\x95\x5C",    // 表: its trail byte is a backslash
        "\x87\x40",    // NEC special character ①
    };
    // sjisToUtf8Escaped decodes what it can and escapes every other byte, so utf8ToSjis always
    // restores the exact input. This holds for lead bytes with no valid trail byte and for zero
    // bytes.
    for (const auto& bytes : cases)
        EXPECT_EQ(utf8ToSjis(sjisToUtf8Escaped(bytes)), bytes) << sjisToUtf8Escaped(bytes);
    EXPECT_EQ(sjisToUtf8Escaped("\x93\x8C\x8B\x9E"), "東京");
    // A trail byte equal to a backslash belongs to its character and is not escaped.
    EXPECT_EQ(sjisToUtf8Escaped("\x95\x5C"), "表");
    // A lone backslash is doubled and an undecodable byte becomes a hex escape.
    EXPECT_EQ(sjisToUtf8Escaped("a\\b\x80"), "a\\\\b\\x80");
}

TEST(Csv, ParsesQuotedValuesAndLineEnds)
{
    struct Case {
        const char* text;
        std::vector<CsvRow> rows;
    };
    // The rows cover LF and CRLF line ends, a missing final newline, a skipped UTF-8 BOM, doubled
    // quotes and newlines inside quotes. They also cover kept empty fields, skipped blank lines
    // and untrimmed spaces.
    const Case cases[] = {
        {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"\xEF\xBB\xBF" "a\n", {{"a"}}},
        {"\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
        {"\"two\nlines\",z\n", {{"two\nlines", "z"}}},
        {"a,,\n", {{"a", "", ""}}},
        {"\"\"\n", {{""}}},
        {"a\n\n\nb\n", {{"a"}, {"b"}}},
        {" a , b \n", {{" a ", " b "}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCsv(c.text), c.rows) << c.text;
    // A quote left open at the end of input throws.
    EXPECT_THROW(parseCsv("\"open\n"), CsvError);
}

TEST(Csv, ContactsComeFromNamedColumnsInAnyOrder)
{
    // Header names match regardless of case, unknown columns such as note are ignored and columns
    // may come in any order. A four-digit year is cut to two digits, QTH is converted to
    // Shift-JIS, and del marks a row deleted when it holds '*'.
    const auto contacts = contactsFromCsv(
        "note,Qth,call,DATE,del\n"
        "first,東京都千代田区,JA1ABC,2024/05/31,\n"
        "second,,W1AW,24/06/01,*\n"
        "short row,,JA2XYZ\n");
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0].call, "JA1ABC");
    EXPECT_EQ(contacts[0].qth, sjis("東京都千代田区"));
    EXPECT_EQ(contacts[0].date, "24/05/31");
    EXPECT_FALSE(contacts[0].deleted);
    EXPECT_TRUE(contacts[1].deleted);
    EXPECT_EQ(contacts[1].date, "24/06/01");
    // Cells missing from a short row become empty fields.
    EXPECT_EQ(contacts[2].call, "JA2XYZ");
    EXPECT_EQ(contacts[2].date, "");
    EXPECT_EQ(contacts[2].code, "");

    // The checks throw for: a 24-byte call over the 20-byte field, a 6-byte QSL over its 5-byte
    // field, an invalid escape and input with no header row.
    EXPECT_THROW(contactsFromCsv("CALL\nJA1ABCDEFGHIJKLMNOPQRSTU\n"), CsvError);
    EXPECT_THROW(contactsFromCsv("QSL\n123456\n"), CsvError);
    EXPECT_THROW(contactsFromCsv("NAME\n\\q\n"), CsvError);
    EXPECT_THROW(contactsFromCsv(""), CsvError);
}

TEST(Csv, LogDumpReadsBackToTheSameBytes)
{
    LogContact odd = contact("JA1,\"Q\"", "24/05/31", "09:15J");
    // Bytes with no Shift-JIS meaning, a comma, quotes, a newline, a zero byte and edge spaces
    // must all survive the dump, through escaping and quoting.
    odd.qth = "\x93\x8C\x8B\x9E\x80\xFF line\nbreak";
    odd.name = "\x95\x5C";
    odd.remarks1 = std::string("nul\0inside", 10);
    odd.remarks2 = " both ends ";
    odd.deleted = true;
    const std::vector<LogContact> contacts{odd, contact("W1AW", "24/06/01", "10:00J")};
    const std::string csv = logToCsv(contacts);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "REC,DEL,CALL,DATE,TIME,CODE,GL,QSL,HIS,MY,FREQ,MODE,NAME,QTH,RMK1,RMK2");
    // Record numbers in the REC column start at 1, and an empty DEL cell means live.
    EXPECT_NE(csv.find("\n2,,W1AW,24/06/01,10:00J,"), std::string::npos);
    EXPECT_EQ(contactsFromCsv(csv), contacts);
}

TEST(Csv, FixturesMakeALogAndAMaster)
{
    TempDir dir;
    makeLogFromCsv(tokoroya::test::fixturesDir() / "log-small.csv", dir.path());
    makeMasterFromCsv(tokoroya::test::fixturesDir() / "master-small.csv", dir.path());
    const auto contacts = readLog(logPath(dir.path()));
    ASSERT_EQ(contacts.size(), 30u);
    EXPECT_EQ(contacts[0].call, "JA1ABC");
    EXPECT_EQ(contacts[0].name, sjis("太郎"));
    EXPECT_EQ(std::count_if(contacts.begin(), contacts.end(), [](const LogContact& c) { return c.deleted; }), 1);
    EXPECT_TRUE(std::any_of(contacts.begin(), contacts.end(), [](const LogContact& c) { return c.qth.size() == 60; }));
    const auto places = readMaster(masterPath(dir.path()));
    ASSERT_EQ(places.size(), 25u);
    EXPECT_EQ(places[0], (MasterPlace{"100101", sjis("東京都千代田区"), "CHIYODA", false}));
    EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                            [](const MasterPlace& p) { return p.qth == sjis("北海道虻田郡(胆振)洞爺湖町"); }));

    const std::string csvDump = logToCsv(contacts);
    TempDir again;
    writeFile(again.path() / "dump.csv", csvDump);
    makeLogFromCsv(again.path() / "dump.csv", again.path());
    // Compares everything after the first four header bytes, where a dBASE header keeps its
    // version byte and last-update date, so two logs built at different times can still match.
    EXPECT_EQ(readFile(logPath(again.path())).substr(4), readFile(logPath(dir.path())).substr(4));
}

TEST(Csv, LogQthMustFitTheChosenWidth)
{
    TempDir dir;
    writeFile(dir.path() / "log.csv", "CALL,QTH\nJA1ABC,12345678901\n");
    // An 11-byte QTH is refused at width 10 and accepted at 11. LogSchema then reads the chosen
    // width back from the table.
    EXPECT_THROW(makeLogFromCsv(dir.path() / "log.csv", dir.path(), 10), CsvError);
    makeLogFromCsv(dir.path() / "log.csv", dir.path(), 11);
    EXPECT_EQ(LogSchema(DbfTable::open(logPath(dir.path()))).qthWidth(), 11);
}

TEST(Generator, CalendarSteps)
{
    struct Case {
        CalendarDate from, to;
    };
    // Covers leap days, including 2100, which is not a leap year, and 2000, which is. Also covers
    // a year end and the end of a 30-day month.
    const Case cases[] = {
        {{2024, 2, 28}, {2024, 2, 29}}, {{2024, 2, 29}, {2024, 3, 1}}, {{2023, 2, 28}, {2023, 3, 1}},
        {{2100, 2, 28}, {2100, 3, 1}},  {{2000, 2, 28}, {2000, 2, 29}}, {{2024, 12, 31}, {2025, 1, 1}},
        {{2024, 4, 30}, {2024, 5, 1}},  {{2024, 5, 30}, {2024, 5, 31}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextDay(c.from), c.to) << c.from.year << "/" << c.from.month << "/" << c.from.day;
    EXPECT_EQ(parseCalendarDate("2024/02/29"), (CalendarDate{2024, 2, 29}));
    // Only YYYY/MM/DD with a real calendar date parses. Invalid dates, other separators and
    // two-digit years give an empty result.
    for (const char* bad : {"2023/02/29", "2024/13/01", "2024/00/10", "2024-01-01", "24/01/01", "2024/01/32"})
        EXPECT_FALSE(parseCalendarDate(bad)) << bad;
}

TEST(Generator, ContactsAscendAndVary)
{
    TempDir dir;
    GeneratorSettings settings;
    settings.count = 1000;
    settings.start = {2024, 12, 30};
    settings.perDay = 7;
    generateLog(dir.path(), settings);
    const auto contacts = readLog(logPath(dir.path()));
    ASSERT_EQ(contacts.size(), 1000u);
    // At 7 contacts per day, indexes 0 to 6 fall on 12/30, 7 to 13 on 12/31 and 14 on 2025/01/01.
    EXPECT_EQ(contacts[0].date, "24/12/30");
    EXPECT_EQ(contacts[6].date, "24/12/30");
    EXPECT_EQ(contacts[7].date, "24/12/31");
    EXPECT_EQ(contacts[14].date, "25/01/01");
    EXPECT_EQ(contacts[21].date, "25/01/02");
    for (std::size_t i = 1; i < contacts.size(); ++i) {
        const auto previous = dateKey(contacts[i - 1].date);
        const auto current = dateKey(contacts[i].date);
        // Order is checked on dateKey, so the century pivot is respected, with times strictly
        // rising within a day.
        EXPECT_TRUE(previous < current || (previous == current && contacts[i - 1].time < contacts[i].time)) << i;
    }
    const auto count = [&](auto predicate) { return std::count_if(contacts.begin(), contacts.end(), predicate); };
    // These are lower bounds that require variety in calls and in how QTH and CODE are filled, not
    // exact counts.
    EXPECT_GT(count([](const LogContact& c) { return c.call.find('/') != std::string::npos; }), 10);
    EXPECT_GT(count([](const LogContact& c) { return c.call[0] != 'J' && c.call[0] != '7' && c.call[0] != '8'; }), 50);
    EXPECT_GT(count([](const LogContact& c) { return !c.qth.empty() && !c.code.empty(); }), 100);
    EXPECT_GT(count([](const LogContact& c) { return c.qth.empty() && !c.code.empty(); }), 30);
    EXPECT_GT(count([](const LogContact& c) { return c.qth.empty() && c.code.empty(); }), 300);

    TempDir same;
    generateLog(same.path(), settings);
    // The same settings give identical files, and changing only the seed gives a different one.
    EXPECT_EQ(readFile(logPath(same.path())).substr(4), readFile(logPath(dir.path())).substr(4));
    settings.seed = 2;
    generateLog(same.path(), settings);
    EXPECT_NE(readFile(logPath(same.path())).substr(4), readFile(logPath(dir.path())).substr(4));
}
