// The notes read from the remarks: each form, what its letters mean, and
// the numbers that are no note.
#include "places/PlaceNotes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/Codec.h"

namespace tokoroya::places {
namespace {

// Texts in UTF-8 here; the reader gets and gives Shift-JIS.
struct Note {
    // The text as the remarks hold it, label or power letter included but never the report before
    // it, e.g. "1002M" out of "599 1002M".
    std::string written;
    // The code named, with the town letter kept only after a label: "JCG12005A" gives "12005A",
    // while "599 1002M" gives "1002"; empty for a note made of a place name.
    std::string code;
    std::string name;
};

// One row of the table: remarks put into the first field and the notes expected from it, in the
// order they appear; an empty list means the remarks must propose nothing at all.
struct ReadCase {
    // Doubles as the instance name, so it must hold only letters and digits.
    const char* name;
    std::string remarks;
    std::vector<Note> notes;
};

// Lets gtest print a failing parameter by its row name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.name; }

// Names each instance after its row, e.g. Table/ReadPlaceNotes.FindsEachFormAndNothingElse/Hash,
// so a failure points straight at the row.
std::string caseName(const testing::TestParamInfo<ReadCase>& param) { return param.param.name; }

// Forms that are notes come first, then look-alikes: years, times, frequencies, serials, telephone
// and postal numbers, dashes and ranges, each of which must yield nothing. The two trail-byte rows
// require that a match never starts in the middle of a two-byte Shift-JIS character.
const ReadCase kReadCases[] = {
    // A labelled number, the only kind that may carry the town letter.
    {"Hash", "JCC#1002", {{"JCC#1002", "1002", ""}}},
    {"Space", "JCC 1002", {{"JCC 1002", "1002", ""}}},
    {"Hyphen", "JCC-1002", {{"JCC-1002", "1002", ""}}},
    {"Colon", "JCC: 1002", {{"JCC: 1002", "1002", ""}}},
    {"LowerCaseLabel", "jcg#12005", {{"jcg#12005", "12005", ""}}},
    {"LabelWithTownLetter", "JCG12005A", {{"JCG12005A", "12005A", ""}}},
    {"LabelWithTownLetterH", "JCG#12005H", {{"JCG#12005H", "12005H", ""}}},
    {"LabelledWard", "JCC#100105 QSL", {{"JCC#100105", "100105", ""}}},
    {"FullWidth", "ＪＣＣ＃１００２", {{"ＪＣＣ＃１００２", "1002", ""}}},
    {"FullWidthHyphen", "ＪＣＣ－１００２", {{"ＪＣＣ－１００２", "1002", ""}}},
    {"FullWidthSpace", "ＪＣＧ　１２００５Ａ", {{"ＪＣＧ　１２００５Ａ", "12005A", ""}}},
    // A contest exchange: the final P, L, M or H is the power.
    {"ExchangeAfterReport", "599 1002M", {{"1002M", "1002", ""}}},
    {"ExchangeWardAfterReport", "59 100105M", {{"100105M", "100105", ""}}},
    {"ExchangeAfterCutReport", "5NN 010101H", {{"010101H", "010101", ""}}},
    {"ExchangeAfterThreeDigitReport", "579 12005P", {{"12005P", "12005", ""}}},
    {"ExchangeWithoutPower", "59 100116", {{"100116", "100116", ""}}},
    {"ExchangeCountyWithPower", "59 13010H", {{"13010H", "13010", ""}}},
    {"ExchangeAtTheStart", "110116M %JA1XYZ%", {{"110116M", "110116", ""}}},
    {"ExchangeAlone", "12005h", {{"12005h", "12005", ""}}},
    {"ExchangeFullWidth", "５９　１２００５Ｍ", {{"１２００５Ｍ", "12005", ""}}},
    {"ExchangeBeforeComma", "599 1002M, QSL via bureau", {{"1002M", "1002", ""}}},
    // A place name with 移動.
    {"Name", "千葉県市川市移動", {{"千葉県市川市移動", "", "千葉県市川市"}}},
    {"NameSpaced", "QSL 千葉県市川市　移動 です", {{"千葉県市川市　移動", "", "千葉県市川市"}}},
    {"NameWithRepeatMark", "石川県野々市市移動", {{"石川県野々市市移動", "", "石川県野々市市"}}},
    {"NameAfterPunctuation", "運用、千葉県市川市移動", {{"千葉県市川市移動", "", "千葉県市川市"}}},
    {"TwoNotes", "JCC#1002 / 1203M", {{"JCC#1002", "1002", ""}, {"1203M", "1203", ""}}},
    // Numbers that are no place: each proposes nothing.
    {"Year", "2026年12月17日 QSL発送", {}},
    {"YearSpaced", "599 2026 年", {}},
    {"NumberAlone", "1206", {}},
    {"TimeBeforeQsl", "1217 QSL受", {}},
    {"TimeWithZero", "0912", {}},
    {"TimeBeforeJi", "59 1217 時", {}},
    {"TimeBeforeTimeZone", "599 1217 JST", {}},
    {"Frequency", "1910 kHz", {}},
    {"FrequencyAfterReport", "599 1910 kHz", {}},
    {"FrequencyMhz", "599 1296 MHz", {}},
    {"FrequencyJoined", "1910kHz", {}},
    {"PowerInWatts", "599 1000 W", {}},
    {"QsoSerial", "QSO#1234", {}},
    {"QsoSerialSpaced", "QSO 1234M", {}},
    {"NrSerial", "NR#0105", {}},
    {"NrSerialWithLetter", "NR 0105M", {}},
    {"NumberSign", "# 1002M", {}},
    {"NumberAfterNo", "No. 1002M", {}},
    {"NumberJoinedToNo", "No.1002M", {}},
    {"QslNumber", "QSL 1234M", {}},
    {"TelephoneLongVowel", "TEL ０３ー１２３４ー５６７８", {}},
    {"TelephoneFullWidthDash", "TEL ０３－１２３４－５６７８", {}},
    {"TelephoneHyphen", "TEL 03-1234-5678", {}},
    {"TelephoneInGroups", "TEL 090 1234 5678", {}},
    {"TelephoneAfterLabel", "TEL 1234M", {}},
    {"PostalLongVowel", "〒２７２ー１２３４", {}},
    {"PostalSpaced", "〒 2721M", {}},
    {"HorizontalBar", "599 1234―5678", {}},
    {"HalfWidthLongVowel", "599 1234ｰ5678", {}},
    // 〜 and ～ are one character in Shift-JIS.
    {"WaveDash", "599 1002M ～ 1203M", {}},
    {"FullWidthTilde", "1002M～1203M", {}},
    {"FullWidthHyphenMinus", "599 1002‐5678", {}},
    {"DashBeforeNumber", "0120 - 1002M", {}},
    {"TownLetterWithoutLabel", "59 12005A", {}},
    {"TownLetterAndPowerWithoutLabel", "12005AM", {}},
    {"NotAReport", "7 1002", {}},
    {"ReportJoinedToNumber", "599/1002M", {}},
    {"NumberInBrackets", "(1002M)", {}},
    {"NothingBeforeIdo", "/1 移動", {}},
    {"TooShort", "JCC#100 599 10", {}},
    {"TooLong", "599 1234567", {}},
    {"Date", "2024/12/17", {}},
    {"Time", "12:34", {}},
    {"DecimalFrequency", "7.0245", {}},
    {"Callsign", "JA1ABC JH1XYZ/1", {}},
    {"WordWithDigits", "QSO1234 1234kHz", {}},
    {"SecondLetterNotPower", "12005AB", {}},
    // "カ" is 83 4A: its trail byte reads as "J" byte-wise.
    {"LabelNeverStartsOnATrailByte", "カCG12005", {}},
    // "ヨ" is 83 88 and "ﾚ" DA: with "動" they hold the bytes of "移動" from the trail byte on.
    {"IdoNeverStartsOnATrailByte", "千葉県ヨﾚ動", {}},
    {"NoNote", "QSL via bureau", {}},
};

class ReadPlaceNotes : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadPlaceNotes, FindsEachFormAndNothingElse)
{
    const ReadCase& c = GetParam();
    // Expected notes are built in Shift-JIS, as the reader returns them, and all carry Remarks1
    // because the second field is passed empty below.
    std::vector<PlaceNote> expected;
    for (const Note& note : c.notes)
        expected.push_back({RemarksField::Remarks1, text::utf8ToSjis(note.written), note.code,
                            text::utf8ToSjis(note.name)});

    const std::vector<PlaceNote> notes = readPlaceNotes(text::utf8ToSjis(c.remarks), "");

    // Fatal here, so the loop below never indexes past the end of the shorter vector.
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // Texts are compared back in UTF-8 so that a mismatch prints readable characters; code is
        // plain ASCII digits and is compared as is.
        EXPECT_EQ(text::sjisToUtf8(notes[i].written), text::sjisToUtf8(expected[i].written));
        EXPECT_EQ(notes[i].code, expected[i].code);
        EXPECT_EQ(text::sjisToUtf8(notes[i].name), text::sjisToUtf8(expected[i].name));
    }
    // holdsPlaceNote must agree with readPlaceNotes: true exactly when at least one note is read
    // from the same remarks.
    EXPECT_EQ(holdsPlaceNote(text::utf8ToSjis(c.remarks), ""), !expected.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ReadPlaceNotes, testing::ValuesIn(kReadCases),
                         caseName);

// With a note in each field, the Remarks1 note comes first and each note records the field it came
// from; the ASCII inputs need no conversion.
TEST(ReadPlaceNotesFields, NamesTheFieldOfEachNoteRemarks1First)
{
    const std::vector<PlaceNote> notes = readPlaceNotes("1203M", "JCC#1002");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].field, RemarksField::Remarks1);
    EXPECT_EQ(notes[0].written, "1203M");
    EXPECT_EQ(notes[1].field, RemarksField::Remarks2);
    EXPECT_EQ(notes[1].written, "JCC#1002");
    // A note in the second field alone is enough for holdsPlaceNote.
    EXPECT_TRUE(holdsPlaceNote("", "JCC#1002"));
}

} // namespace
} // namespace tokoroya::places
