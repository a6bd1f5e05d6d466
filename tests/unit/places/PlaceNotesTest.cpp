// The notes read from the remarks: each form, the readings of its letters,
// and what is not a note.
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
    std::string written;
    std::vector<std::string> codes;
    std::string name;
};

struct ReadCase {
    const char* name;
    std::string remarks;
    std::vector<Note> notes;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.name; }

std::string caseName(const testing::TestParamInfo<ReadCase>& param) { return param.param.name; }

const ReadCase kReadCases[] = {
    {"Hash", "JCC#1002", {{"JCC#1002", {"1002"}, ""}}},
    {"Space", "JCC 1002", {{"JCC 1002", {"1002"}, ""}}},
    {"Hyphen", "JCC-1002", {{"JCC-1002", {"1002"}, ""}}},
    {"Colon", "JCC: 1002", {{"JCC: 1002", {"1002"}, ""}}},
    {"LowerCaseLabel", "jcg#12005", {{"jcg#12005", {"12005"}, ""}}},
    {"LabelWithTownLetter", "JCG12005A", {{"JCG12005A", {"12005A"}, ""}}},
    {"LabelledWard", "JCC#100105 QSL", {{"JCC#100105", {"100105"}, ""}}},
    {"FullWidth", "ＪＣＣ＃１００２", {{"ＪＣＣ＃１００２", {"1002"}, ""}}},
    {"FullWidthSpace", "ＪＣＧ　１２００５Ａ", {{"ＪＣＧ　１２００５Ａ", {"12005A"}, ""}}},
    {"BareCity", "599 1002", {{"1002", {"1002"}, ""}}},
    {"BareWithPower", "59 100105M", {{"100105M", {"100105M", "100105"}, ""}}},
    {"BareTownOrPower", "12005H", {{"12005H", {"12005H", "12005"}, ""}}},
    {"BareLowerPower", "12005h", {{"12005h", {"12005H", "12005"}, ""}}},
    {"BareTownLetterOnly", "12005A", {{"12005A", {"12005A"}, ""}}},
    {"BareTownAndPower", "12005AM", {{"12005AM", {"12005A"}, ""}}},
    {"BareFullWidth", "５９　１２００５Ｍ", {{"１２００５Ｍ", {"12005M", "12005"}, ""}}},
    {"Name", "千葉県市川市移動", {{"千葉県市川市移動", {}, "千葉県市川市"}}},
    {"NameSpaced", "QSL 千葉県市川市　移動 です", {{"千葉県市川市　移動", {}, "千葉県市川市"}}},
    {"NameWithRepeatMark", "石川県野々市市移動", {{"石川県野々市市移動", {}, "石川県野々市市"}}},
    {"NameAfterPunctuation", "運用、千葉県市川市移動", {{"千葉県市川市移動", {}, "千葉県市川市"}}},
    {"TwoNotes", "JCC#1002 / 1203M", {{"JCC#1002", {"1002"}, ""}, {"1203M", {"1203M", "1203"}, ""}}},
    {"NothingBeforeIdo", "/1 移動", {}},
    {"TooShort", "JCC#100 599 10", {}},
    {"TooLong", "1234567", {}},
    {"Date", "2024/12/17", {}},
    {"Time", "12:34", {}},
    {"Frequency", "7.0245", {}},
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
    std::vector<PlaceNote> expected;
    for (const Note& note : c.notes)
        expected.push_back({RemarksField::Remarks1, text::utf8ToSjis(note.written), note.codes,
                            text::utf8ToSjis(note.name)});

    const std::vector<PlaceNote> notes = readPlaceNotes(text::utf8ToSjis(c.remarks), "");

    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(text::sjisToUtf8(notes[i].written), text::sjisToUtf8(expected[i].written));
        EXPECT_EQ(notes[i].codes, expected[i].codes);
        EXPECT_EQ(text::sjisToUtf8(notes[i].name), text::sjisToUtf8(expected[i].name));
    }
    EXPECT_EQ(holdsPlaceNote(text::utf8ToSjis(c.remarks), ""), !expected.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ReadPlaceNotes, testing::ValuesIn(kReadCases),
                         caseName);

TEST(ReadPlaceNotesFields, NamesTheFieldOfEachNoteRemarks1First)
{
    const std::vector<PlaceNote> notes = readPlaceNotes("1203M", "JCC#1002");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].field, RemarksField::Remarks1);
    EXPECT_EQ(notes[0].written, "1203M");
    EXPECT_EQ(notes[1].field, RemarksField::Remarks2);
    EXPECT_EQ(notes[1].written, "JCC#1002");
    EXPECT_TRUE(holdsPlaceNote("", "JCC#1002"));
}

} // namespace
} // namespace tokoroya::places
