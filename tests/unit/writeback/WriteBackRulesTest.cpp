#include "writeback/WriteBackRules.h"

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
// GCC 12 takes the inlined std::string copies below, at -O3, for
// overlapping copies (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <gtest/gtest.h>

#include <string>

#include "text/Codec.h"

namespace tokoroya::writeback {
namespace {

std::string sjis(const char* utf8) { return text::utf8ToSjis(utf8); }

TEST(ConfirmationPosition, StandsLeftOfAndBelowTheButtonAndStaysOnTheScreen)
{
    const ui::Size screen{1920, 1040};
    const struct {
        ui::Point origin;
        ui::Bounds button;
        ui::Point expected;
    } cases[] = {
        {{100, 80}, {600, 10, 120, 24}, {550, 190}},
        // past the far edges: 200 pixels from them
        {{1500, 80}, {600, 10, 120, 24}, {1720, 190}},
        {{100, 900}, {600, 10, 120, 24}, {550, 840}},
        {{1271, 731}, {600, 10, 120, 24}, {1720, 840}},
        // exactly at the limits: unchanged
        {{1270, 730}, {600, 10, 120, 24}, {1720, 840}},
        {{-430, -100}, {590, 10, 120, 24}, {10, 10}},
        // before the near edges: 20 pixels from them
        {{-431, -101}, {590, 10, 120, 24}, {20, 20}},
        {{-2000, -2000}, {600, 10, 120, 24}, {20, 20}},
    };
    for (const auto& c : cases) {
        const ui::Point at = confirmationPosition(c.origin, c.button, screen);
        EXPECT_EQ(at.x, c.expected.x) << "origin " << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(at.y, c.expected.y) << "origin " << c.origin.x << "," << c.origin.y;
    }
}

TEST(ConfirmationPosition, FarEdgeRuleComesFirstOnATinyScreen)
{
    // W - 200 = -50: a position of 5 is beyond it, so it becomes -50, not 20.
    const ui::Point at = confirmationPosition({5, 5}, {150, -100, 10, 10}, {150, 150});
    EXPECT_EQ(at.x, -50);
    EXPECT_EQ(at.y, -50);
}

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

// The row as the listing shows the record.
ListedContact rowOf(const loglib::LogFields& f)
{
    return {text::sjisToWide(f.call), text::sjisToWide(f.qth),      text::sjisToWide(f.code),
            text::sjisToWide(f.date), text::sjisToWide(f.time),     text::sjisToWide(f.his),
            text::sjisToWide(f.my),   text::sjisToWide(f.freq),     text::sjisToWide(f.mode),
            text::sjisToWide(f.gl),   text::sjisToWide(f.qsl),      text::sjisToWide(f.name),
            text::sjisToWide(f.remarks1), text::sjisToWide(f.remarks2)};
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
    for (std::size_t column = 0; column < kComparedColumnCount; ++column) {
        for (const std::wstring& changed : {rowOf(record)[column] + L"X", rowOf(record)[column] + L" ", std::wstring(L"")}) {
            if (changed == rowOf(record)[column])
                continue;
            ListedContact row = rowOf(record);
            row[column] = changed;
            EXPECT_FALSE(recordMatchesRow(record, row)) << "column " << column + 4;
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
