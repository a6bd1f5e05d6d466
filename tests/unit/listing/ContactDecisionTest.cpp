/*
 * Table tests for the per-contact decision of the listing. Each case gives a contact's five texts
 * in UTF-8 and a set of filter switches. The test converts the texts to Shift-JIS and checks the
 * row kind, whether the place comes from the notes and, for rows that aren't skipped, the flag
 * word that decideContact returns. A second table checks markContact's three marks with the
 * no-licence search on and off. A last test checks how the Code and QTH samples are cut before
 * they are trimmed.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "listing/ContactDecision.h"
#include "text/Codec.h"

namespace tokoroya::listing {
namespace {

// Texts are written in UTF-8 here and converted to Shift-JIS once per case.
struct Contact {
    // The order in which decideContact and markContact take the texts: call, code, qth, remarks1,
    // remarks2.
    std::string call, code, qth, remarks1, remarks2;
};

struct Filters {
    // The defaults are those of kInitial: show-all and no-licence off, and the QTH, Code and
    // portable filters on.
    bool showAll = false, noLicence = false, qthEmpty = true, codeEmpty = true, portable = true;

    // The switches are passed by position, so this order must match the order of ListingFilters'
    // members.
    ListingFilters toListing() const { return {showAll, noLicence, qthEmpty, codeEmpty, portable}; }
};

// Each preset below differs from kInitial in one switch, except kNoFilters, which turns off all
// five.
constexpr Filters kInitial{};
constexpr Filters kShowAll{true, false, true, true, true};
constexpr Filters kNoLicence{false, true, true, true, true};
constexpr Filters kNoQthFilter{false, false, false, true, true};
constexpr Filters kNoCodeFilter{false, false, true, false, true};
constexpr Filters kNoPortableFilter{false, false, true, true, false};
constexpr Filters kNoFilters{false, false, false, false, false};

struct DecisionCase {
    const char* name;
    Contact contact;
    Filters filters;
    RowKind kind;
    // Compared only when kind is not Skipped, which is why skipped cases carry 0.
    std::uint16_t flagWord;
    // Most cases leave this out and rely on the false default.
    bool placeFromNotes = false;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const DecisionCase& c) { return out << c.name; }

template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& param)
{
    // The case name becomes the test name, so names must be unique and use only letters, digits
    // and underscores.
    return param.param.name;
}

constexpr auto Checked = RowKind::Checked;
constexpr auto Shown = RowKind::Shown;
constexpr auto Skipped = RowKind::Skipped;

// Among the tested prefixes, JA, JD, JE, JK, JS, 7J, 7K, 7N, 8J and 8N are treated as domestic;
// JB, JC, JT, 7I, 7O, 8I, 8O, W1 and lower-case ja are not. A /QRP or /QRPP suffix keeps a call
// plain, but a trailing slash, lower-case qrp, or QRP followed by another part makes it portable.
// In the sample cases, 54 blanks followed by X leave a blank QTH sample, so the contact is Checked
// like an empty one; 53 blanks keep the X, so it is Shown.
const DecisionCase kDecisionCases[] = {
    // Plain domestic calls without Code and QTH start checked, whatever the filters say.
    {"PlainEmpty", {"JA1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"PlainEmptyUnderShowAll", {"JA1ABC", "", "", "", ""}, kShowAll, Checked, 0x0003},
    {"PlainEmptyWithoutFilters", {"JA1ABC", "", "", "", ""}, kNoFilters, Checked, 0x0003},
    {"BlanksAreEmpty", {"JA1ABC", "  ", " \t ", "", ""}, kInitial, Checked, 0x0003},
    // Portable calls.
    {"Portable", {"JA1ABC/1", "", "", "", ""}, kInitial, Skipped, 0},
    {"PortableUnderShowAll", {"JA1ABC/1", "", "", "", ""}, kShowAll, Shown, 0x001B},
    {"QrpIsPlain", {"JA1ABC/QRP", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"QrpWithLongerSuffixIsPlain", {"JA1ABC/QRPP", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"QrpThenAreaIsPortable", {"JA1ABC/QRP/3", "", "", "", ""}, kInitial, Skipped, 0},
    {"QrpThenAreaUnderShowAll", {"JA1ABC/QRP/3", "", "", "", ""}, kShowAll, Shown, 0x001B},
    {"LowerCaseQrpIsPortable", {"JA1ABC/qrp", "", "", "", ""}, kInitial, Skipped, 0},
    {"TrailingSlashIsPortable", {"JA1ABC/", "", "", "", ""}, kInitial, Skipped, 0},
    {"PrefixedPortable", {"W1AW/JA1", "", "", "", ""}, kShowAll, Shown, 0x001B},
    // Prefixes.
    {"JB", {"JB1ABC", "", "", "", ""}, kInitial, Skipped, 0},
    {"JBUnderShowAll", {"JB1ABC", "", "", "", ""}, kShowAll, Shown, 0x001B},
    {"Foreign", {"W1AW", "", "", "", ""}, kInitial, Skipped, 0},
    {"ForeignUnderShowAll", {"W1AW", "", "", "", ""}, kShowAll, Shown, 0x001B},
    {"JC", {"JC1ABC", "", "", "", ""}, kInitial, Skipped, 0},
    {"JD", {"JD1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"JE", {"JE1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"JK", {"JK1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"JS", {"JS1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"JT", {"JT1ABC", "", "", "", ""}, kInitial, Skipped, 0},
    {"7I", {"7I1ABC", "", "", "", ""}, kInitial, Skipped, 0},
    {"7J", {"7J1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"7K", {"7K1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"7N", {"7N1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"7O", {"7O1ABC", "", "", "", ""}, kInitial, Skipped, 0},
    {"8I", {"8I1ABC", "", "", "", ""}, kInitial, Skipped, 0},
    {"8J", {"8J1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"8N", {"8N1ABC", "", "", "", ""}, kInitial, Checked, 0x0003},
    {"8O", {"8O1ABC", "", "", "", ""}, kInitial, Skipped, 0},
    {"LowerCasePrefix", {"ja1abc", "", "", "", ""}, kInitial, Skipped, 0},
    {"OneLetterCall", {"J", "", "", "", ""}, kShowAll, Shown, 0x001B},
    {"EmptyCall", {"", "", "", "", ""}, kInitial, Skipped, 0},
    // QTH empty, Code filled (CheckBox4).
    {"CodeWithoutQth", {"JA1ABC", "101001", "", "", ""}, kInitial, Shown, 0x0002},
    {"CodeWithoutQthNoQthFilter", {"JA1ABC", "101001", "", "", ""}, kNoQthFilter, Skipped, 0},
    {"CodeWithoutQthUnderShowAll", {"JA1ABC", "101001", "", "", ""}, kShowAll, Shown, 0x0012},
    // Code empty, QTH filled (CheckBox5).
    {"QthWithoutCode", {"JA1ABC", "", "東京都千代田区", "", ""}, kInitial, Shown, 0x0001},
    {"QthWithoutCodeNoCodeFilter", {"JA1ABC", "", "東京都千代田区", "", ""}, kNoCodeFilter, Skipped, 0},
    {"PortableQthWithoutCode", {"JA1ABC/1", "", "東京都千代田区", "", ""}, kInitial, Skipped, 0},
    // A portable domestic call with a code but no QTH (CheckBox6).
    {"PortableCodeWithoutQth", {"JA1ABC/1", "101001", "", "", ""}, kInitial, Shown, 0x000A},
    {"PortableCodeWithoutQthNoPortableFilter", {"JA1ABC/1", "101001", "", "", ""}, kNoPortableFilter,
     Skipped, 0},
    {"PortableCodeWithoutQthOnlyPortableFilter", {"JA1ABC/1", "101001", "", "", ""},
     {false, false, false, false, true}, Shown, 0x000A},
    {"ForeignPortableCodeWithoutQth", {"W1AW/P", "101001", "", "", ""}, kInitial, Skipped, 0},
    // Both filled.
    {"Complete", {"JA1ABC", "101001", "東京都千代田区", "", ""}, kInitial, Skipped, 0},
    {"CompleteUnderShowAll", {"JA1ABC", "101001", "東京都千代田区", "", ""}, kShowAll, Shown, 0x0010},
    // No-licence texts, only looked for with CheckBox3.
    {"NoLicenceInQth", {"JA1ABC", "", "免許情報なし", "", ""}, kNoLicence, Shown, 0x0005},
    {"NoLicenceInQthWithCode", {"JA1ABC", "101001", "免許情報なし", "", ""}, kNoLicence, Shown, 0x0004},
    {"NoLicenceKanjiInRemarks2", {"JA1ABC/1", "101001", "東京都", "", "免許情報無し"}, kNoLicence, Shown,
     0x0004},
    {"NoLicenceInRemarks1", {"JA1ABC/1", "101001", "東京都", "QSL 免許情報なし です", ""}, kNoLicence,
     Shown, 0x0004},
    {"NoLicenceTextIgnoredWithoutCheckBox3", {"JA1ABC/1", "101001", "東京都", "", "免許情報無し"},
     kInitial, Skipped, 0},
    {"NoLicenceDoesNotMakeForeignPlain", {"W1AW", "", "", "免許情報なし", ""}, kNoLicence, Shown, 0x000F},
    {"NoLicenceMakesPortableATarget", {"JA1ABC/1", "", "", "免許情報なし", ""}, kNoLicence, Checked,
     0x0003},
    {"NoLicenceOtherWordingIgnored", {"JA1ABC", "101001", "免許なし", "", ""}, kNoLicence, Skipped, 0},
    // The samples: the first 6 bytes of Code and the first 54 of QTH, trimmed.
    {"FullWidthSpaceIsText", {"JA1ABC", "", "　", "", ""}, kInitial, Shown, 0x0001},
    {"QthBeyondSampleIgnored", {"JA1ABC", "", std::string(54, ' ') + "X", "", ""}, kInitial, Checked,
     0x0003},
    {"QthWithinSample", {"JA1ABC", "", std::string(53, ' ') + "X", "", ""}, kInitial, Shown, 0x0001},
    {"CodeBeyondSampleIgnored", {"JA1ABC", std::string(6, ' ') + "1", "", "", ""}, kInitial, Checked,
     0x0003},
    {"CodeWithinSample", {"JA1ABC", std::string(5, ' ') + "1", "", "", ""}, kInitial, Shown, 0x0002},
    // A portable Japanese contact with neither QTH nor Code is listed when its
    // remarks note where it was, like one with a Code; its place then comes
    // from the notes. Plain calls stay as they are.
    {"PortableWithNote", {"JA1ABC/1", "", "", "JCC#1002", ""}, kInitial, Shown, 0x000B, true},
    {"PortableWithNoteInRemarks2", {"JA1ABC/P", "", "", "", "千葉県市川市移動"}, kInitial, Shown, 0x000B, true},
    {"PortableWithNoteUnderShowAll", {"JA1ABC/1", "", "", "JCC#1002", ""}, kShowAll, Shown, 0x001B, true},
    {"PortableWithNoteNoPortableFilter", {"JA1ABC/1", "", "", "JCC#1002", ""}, kNoPortableFilter, Skipped, 0,
     false},
    {"PortableWithoutNote", {"JA1ABC/1", "", "", "QSL via bureau", ""}, kInitial, Skipped, 0, false},
    // Only a labelled number, a contest exchange or a name with 移動 is a
    // note; a time, a date or a telephone number leaves the contact out.
    {"PortableWithContestExchange", {"JA1ABC/1", "", "", "599 1002M", ""}, kInitial, Shown, 0x000B, true},
    {"PortableWithATimeOnly", {"JA1ABC/1", "", "", "1217 QSL受", ""}, kInitial, Skipped, 0, false},
    {"PortableWithADateOnly", {"JA1ABC/1", "", "", "2026年12月17日 QSL発送", ""}, kInitial, Skipped, 0, false},
    {"PortableWithATelephoneOnly", {"JA1ABC/P", "", "", "", "TEL ０３ー１２３４ー５６７８"}, kInitial, Skipped, 0,
     false},
    // A station at sea with a note is listed, so that its row says why it
    // gets no place.
    {"MaritimeMobileWithNote", {"JA1ABC/MM", "", "", "JCC#1002", ""}, kInitial, Shown, 0x000B, true},
    {"PortableWithoutNoteUnderShowAll", {"JA1ABC/1", "", "", "", ""}, kShowAll, Shown, 0x001B, false},
    {"PortableWithCodeAndNote", {"JA1ABC/1", "101001", "", "JCC#1002", ""}, kInitial, Shown, 0x000A, false},
    {"PortableWithQthAndNote", {"JA1ABC/1", "", "東京都", "JCC#1002", ""}, kShowAll, Shown, 0x0019, false},
    {"ForeignWithNote", {"W1AW/P", "", "", "JCC#1002", ""}, kInitial, Skipped, 0, false},
    {"PlainWithNote", {"JA1ABC", "", "", "JCC#1002", ""}, kInitial, Checked, 0x0003, false},
};

// Each entry of kDecisionCases becomes its own test, named by caseName.
class DecideContact : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecideContact, GivesRowKindAndFlagWord)
{
    const DecisionCase& c = GetParam();
    // decideContact works on Shift-JIS, so the kanji texts reach it as the byte sequences a log
    // would hold, not as UTF-8.
    const std::string call = text::utf8ToSjis(c.contact.call);
    const std::string code = text::utf8ToSjis(c.contact.code);
    const std::string qth = text::utf8ToSjis(c.contact.qth);
    const std::string remarks1 = text::utf8ToSjis(c.contact.remarks1);
    const std::string remarks2 = text::utf8ToSjis(c.contact.remarks2);

    // The contact is brace-initialised in the struct's field order, and the preset is handed over
    // as ListingFilters.
    const ContactDecision decision = decideContact({call, code, qth, remarks1, remarks2}, c.filters.toListing());

    EXPECT_EQ(decision.kind, c.kind);
    // Checked for every case, Skipped ones included, where it must be false.
    EXPECT_EQ(decision.placeFromNotes, c.placeFromNotes);
    // A skipped row's flag word is not examined, so any value decideContact leaves there passes.
    if (c.kind != RowKind::Skipped) {
        // On a mismatch the actual word is printed in hex, the way the table writes the expected
        // one.
        EXPECT_EQ(decision.flagWord, c.flagWord) << std::hex << decision.flagWord;
    }
}

// A test is named like "Table/DecideContact.GivesRowKindAndFlagWord/PlainEmpty".
INSTANTIATE_TEST_SUITE_P(Table, DecideContact, testing::ValuesIn(kDecisionCases), caseName<DecisionCase>);

struct MarksCase {
    const char* name;
    Contact contact;
    // Passed straight to markContact as its second argument.
    bool lookForNoLicence;
    // Compared as a whole with ==, in the order of ContactMarks' members.
    ContactMarks marks;
};

std::ostream& operator<<(std::ostream& out, const MarksCase& c) { return out << c.name; }

// In this table the second mark is set only when the no-licence text is looked for and present,
// and the third is false only for the W1AW and JB1ABC/1 calls.
const MarksCase kMarksCases[] = {
    {"Plain", {"JA1ABC", "", "", "", ""}, false, {false, false, true}},
    {"Portable", {"JA1ABC/1", "", "", "", ""}, false, {true, false, true}},
    {"Foreign", {"W1AW", "", "", "", ""}, false, {true, false, false}},
    {"PortableNoLicence", {"JA1ABC/1", "", "免許情報なし", "", ""}, true, {false, true, true}},
    {"PortableNoLicenceNotLookedFor", {"JA1ABC/1", "", "免許情報なし", "", ""}, false, {true, false, true}},
    {"ForeignNoLicence", {"JB1ABC/1", "", "", "", "免許情報無し"}, true, {true, true, false}},
};

class MarkContact : public testing::TestWithParam<MarksCase> {};

TEST_P(MarkContact, SetsTheThreeMarks)
{
    const MarksCase& c = GetParam();
    const std::string call = text::utf8ToSjis(c.contact.call);
    const std::string qth = text::utf8ToSjis(c.contact.qth);
    const std::string remarks1 = text::utf8ToSjis(c.contact.remarks1);
    const std::string remarks2 = text::utf8ToSjis(c.contact.remarks2);

    // Code is always passed empty, so the marks here depend only on the call, QTH and remarks.
    EXPECT_EQ(markContact({call, "", qth, remarks1, remarks2}, c.lookForNoLicence), c.marks);
}

// Reuses caseName; names need to be unique only within this suite.
INSTANTIATE_TEST_SUITE_P(Table, MarkContact, testing::ValuesIn(kMarksCases), caseName<MarksCase>);

// The cut comes first. " 10100199" keeps its first 6 bytes, " 10100", and trimming then drops the
// blank. The tab, 52 A's, blank and B make 55 bytes, so the 54-byte cut ends at the blank before
// B, and trimming leaves the 52 A's.
TEST(ContactSamples, CutBeforeTrimming)
{
    EXPECT_EQ(codeSample(" 10100199"), "10100");
    EXPECT_EQ(codeSample(""), "");
    EXPECT_EQ(qthSample(std::string(60, 'A')), std::string(54, 'A'));
    const std::string blankedQth = std::string("\t").append(52, 'A').append(" B");
    EXPECT_EQ(qthSample(blankedQth), std::string(52, 'A'));
}

} // namespace
} // namespace tokoroya::listing
