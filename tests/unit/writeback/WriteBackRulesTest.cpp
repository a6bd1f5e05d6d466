#include "support/TestSupport.h"
#include "writeback/WriteBackRules.h"

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
// GCC 12 takes the inlined std::string copies below, at -O3, for
// overlapping copies (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "text/Codec.h"

namespace tokoroya::writeback {
namespace {

using test::sjis;

loglib::LogFields sampleRecord()
{
    loglib::LogFields f;
    f.call = "JA1ABC";
    f.date = "24/05/01";
    f.time = "1234J";
    f.code = "100101";
    f.gl = "PM95";
    f.qsl = "JE";
    f.his = "59";
    f.my = "57";
    f.freq = "7";
    f.mode = "SSB";
    f.name = sjis("山田");
    f.qth = sjis("東京都千代田区");
    f.remarks1 = sjis("備考１");
    f.remarks2 = "";
    f.qthMaxLength = 60;
    return f;
}

// The contact as the listing read the record.
loglib::LogFields rowOf(const loglib::LogFields& f) { return f; }

// The fourteen compared fields in column order, Call to Remarks2.
using Field = std::string loglib::LogFields::*;
constexpr std::array<Field, kComparedFieldCount> kFields{
    &loglib::LogFields::call, &loglib::LogFields::qth,      &loglib::LogFields::code, &loglib::LogFields::date,
    &loglib::LogFields::time, &loglib::LogFields::his,      &loglib::LogFields::my,   &loglib::LogFields::freq,
    &loglib::LogFields::mode, &loglib::LogFields::gl,       &loglib::LogFields::qsl,  &loglib::LogFields::name,
    &loglib::LogFields::remarks1, &loglib::LogFields::remarks2,
};

// The listed contact with its `field`-th compared text replaced.
loglib::LogFields withField(loglib::LogFields f, std::size_t field, const std::string& text)
{
    f.*kFields[field] = text;
    return f;
}

TEST(RecordMatchesRow, HoldsForTheListedContact)
{
    loglib::LogFields record = sampleRecord();
    EXPECT_TRUE(recordMatchesRow(record, rowOf(record)));
    // The QTH's room is no field of the row.
    record.qthMaxLength = 3;
    EXPECT_TRUE(recordMatchesRow(record, rowOf(sampleRecord())));
}

TEST(RecordMatchesRow, FailsOnAnyOfTheFourteenColumns)
{
    const loglib::LogFields record = sampleRecord();
    for (std::size_t column = 0; column < kComparedFieldCount; ++column) {
        const std::string& original = record.*kFields[column];
        for (const std::string& changed : {original + "X", original + " ", std::string()}) {
            if (changed == original)
                continue;
            EXPECT_FALSE(recordMatchesRow(record, withField(record, column, changed))) << "column " << column + 4;
        }
    }
}

TEST(RecordMatchesRow, ComparesEachColumnWithItsOwnField)
{
    // Two fields swapped in the row: every text occurs, but in the wrong column.
    loglib::LogFields record = sampleRecord();
    record.my = "59";
    record.his = "57";
    EXPECT_FALSE(recordMatchesRow(record, rowOf(sampleRecord())));
}

TEST(TextToWrite, AnEmptyTextNeverWipesAStoredOne)
{
    EXPECT_EQ(textToWrite("new", "old"), "new");
    EXPECT_EQ(textToWrite("", "old"), "old");
    EXPECT_EQ(textToWrite("new", ""), "new");
    EXPECT_EQ(textToWrite("", ""), "");
}

TEST(CodeToWrite, AnOldCodeStaysOnlyBesideTheQthItDescribed)
{
    const struct {
        const char* newCode;
        const char* oldCode;
        bool qthChanged;
        const char* written;
    } cases[] = {
        {"1410", "1101", true, "1410"},  // a code found is written
        {"1410", "1101", false, "1410"},
        {"1410", "", true, "1410"},
        {"", "1101", false, "1101"},     // same place: the code stays
        {"", "1101", true, ""},          // another place and no code for it
        {"", "", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codeToWrite(c.newCode, c.oldCode, c.qthChanged), c.written)
            << c.newCode << "/" << c.oldCode << "/" << c.qthChanged;
}

TEST(ReplacedQsl, ReplacesEveryLetterWhenAllConditionsHold)
{
    const std::string marker = sjis("【免許情報なし】");
    const std::string fullWidthN = sjis("Ｎ");
    const QslReplacement on{true, "J", "N"};
    const QslReplacement wide{true, "J", fullWidthN};
    const struct {
        QslReplacement replacement;
        std::string newQth;
        std::string oldQsl;
        std::optional<std::string> expected;
    } cases[] = {
        {on, marker, "JE", "NE"},
        {on, marker, "JEJ", "NEN"},
        {on, marker, "JJJJJ", "NNNNN"},
        {on, marker, "E", "E"},
        {on, marker, "je", "je"},
        // one of the four conditions missing
        {on, marker, "", std::nullopt},
        {{false, "J", "N"}, marker, "JE", std::nullopt},
        {{true, "", "N"}, marker, "JE", std::nullopt},
        {{true, "J", ""}, marker, "JE", std::nullopt},
        {on, sjis("東京都千代田区"), "JE", std::nullopt},
        {on, "", "JE", std::nullopt},
        // the marker cut short by a small QTH room is no marker
        {on, sjis("【免許情報な"), "JE", std::nullopt},
        // a longer replacement fits up to 5 bytes, beyond that the old text stays
        {wide, marker, "JJE", fullWidthN + fullWidthN + "E"},
        {wide, marker, "JJJ", std::nullopt},
        // a double-byte letter equals no single byte
        {{true, sjis("Ｊ"), "N"}, marker, "JE", "JE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replacedQsl(c.replacement, c.newQth, c.oldQsl), c.expected)
            << "old " << c.oldQsl << ", from " << c.replacement.from << " to " << text::sjisToUtf8(c.replacement.to)
            << ", QTH " << text::sjisToUtf8(c.newQth);
    }
}

} // namespace
} // namespace tokoroya::writeback
