// The table of notes and what each proposes for a portable contact, against
// a small master held in memory.
#include "places/PlaceProposal.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "text/Codec.h"

namespace tokoroya::places {
namespace {

// Codes and places in UTF-8; the master answers in Shift-JIS, as the file does.
// It also holds the digits of the times, dates, frequencies, serials and
// telephone numbers below, in the caller's area, so that only the reading
// keeps them from being taken as places.
const std::map<std::string, std::string> kMasterPlaces = {
    {"1002", "東京都八王子市"},
    {"100105", "東京都文京区"},
    {"100116", "東京都江戸川区"},
    {"110116", "神奈川県横浜市港北区"},
    {"12", "千葉県"},
    {"1203", "千葉県市川市"},
    {"1217", "千葉県鴨川市"},
    {"1234", "千葉県八街市"},
    {"12005", "千葉県印旛郡"},
    {"12005A", "千葉県印旛郡酒々井町"},
    {"12005H", "千葉県印旛郡栄町"},
    {"13010H", "埼玉県比企郡ときがわ町"},
    {"0105", "北海道北見市"},
    {"0912", "長野県千曲市"},
    {"1910", "岐阜県美濃市"},
    {"2026", "愛知県みよし市"},
    {"2501", "大阪府大阪市北区"},
    {"3101", "岡山県岡山市"},
    {"01014", "北海道虻田郡(胆振)洞爺湖町"},
};

// Serves PlaceMaster from kMasterPlaces, converting the UTF-8 names to Shift-JIS on each call so
// the proposal sees names as a master file would give them.
class MemoryMaster : public PlaceMaster {
public:
    // Finds a code by exact key only: "1001" misses although "100105" starts with it, and "1099"
    // is absent, which the NotInMaster rows depend on.
    std::optional<MasterPlace> placeOfCode(std::string_view code) override
    {
        const auto found = kMasterPlaces.find(std::string(code));
        if (found == kMasterPlaces.end())
            return std::nullopt;
        // Returns the key as stored in the map and the name converted to Shift-JIS.
        return MasterPlace{found->first, text::utf8ToSjis(found->second)};
    }

    // Scans the whole table, comparing each name once converted with the given Shift-JIS name;
    // only a full match counts, so "千葉県市川" finds nothing. All names in the table differ, so at
    // most one entry can match.
    std::optional<MasterPlace> placeNamed(std::string_view name) override
    {
        for (const auto& [code, place] : kMasterPlaces) {
            if (text::utf8ToSjis(place) == name)
                return MasterPlace{code, std::string(name)};
        }
        return std::nullopt;
    }
};

// One row: the callsign, both remarks fields in UTF-8, and the expected finding, code and text of
// the list.
struct ProposalCase {
    const char* name;
    std::string call;
    std::string remarks1;
    std::string remarks2;
    Finding finding;
    std::string code;    // Accepted only
    std::string ground;  // what the list shows
};

// Prints a failing parameter by its row name rather than field by field.
std::ostream& operator<<(std::ostream& out, const ProposalCase& c) { return out << c.name; }

// Names each instance after its row so a failure points at it.
std::string proposalCaseName(const testing::TestParamInfo<ProposalCase>& param) { return param.param.name; }

// Short alias that keeps the accepted rows of the table readable on one line.
constexpr Finding Accepted = Finding::Accepted;

// Worked rows: JA1ABC/1 with JCC#2501 is OutsideArea because 2501 lies in prefecture 25, of area
// 3, and /1 allows only area 1; JA3ABC/1 with JCC#1002 is accepted since prefecture 10 is area 1.
// "599 12005H" gives 12005, not the 12005H the master also holds, as an unlabelled final letter is
// power; "59 13010H" gives 13010, which the master lacks. SamePlaceTwice counts 1203 once and
// shows the Remarks1 note. Though the master holds 千葉県 under 12, a bare prefecture still gives
// PrefectureOnly with no code.
const ProposalCase kProposalCases[] = {
    // Each labelled form.
    {"LabelHash", "JA1ABC/1", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"LabelSpace", "JA1ABC/1", "JCC 1002", "", Accepted, "1002", "Remarks1: JCC 1002"},
    {"LabelHyphen", "JA1ABC/1", "", "JCC-1002", Accepted, "1002", "Remarks2: JCC-1002"},
    {"LabelLowerCase", "JA1ABC/1", "jcg#12005", "", Accepted, "12005", "Remarks1: jcg#12005"},
    {"LabelTownLetter", "JA1ABC/1", "JCG12005A", "", Accepted, "12005A", "Remarks1: JCG12005A"},
    {"LabelTownLetterH", "JA1ABC/1", "JCG12005H", "", Accepted, "12005H", "Remarks1: JCG12005H"},
    {"LabelledWard", "JA1ABC/1", "JCC#100105", "", Accepted, "100105", "Remarks1: JCC#100105"},
    {"FullWidth", "JA1ABC/1", "ＪＣＣ＃１００２", "", Accepted, "1002", "Remarks1: ＪＣＣ＃１００２"},
    {"FullWidthSpaced", "JA1ABC/1", "ＪＣＣ　１００２", "", Accepted, "1002", "Remarks1: ＪＣＣ　１００２"},
    // A contest exchange: the final letter is the power, never a town letter.
    {"ExchangeAfterReport", "JA1ABC/1", "599 1002M", "", Accepted, "1002", "Remarks1: 1002M"},
    {"ExchangeWardWithPower", "JA1ABC/1", "599 100105M", "", Accepted, "100105", "Remarks1: 100105M"},
    {"ExchangeWithoutPower", "JA1ABC/1", "59 100116", "", Accepted, "100116", "Remarks1: 100116"},
    {"ExchangeAtTheStartOfARemark", "JA1ABC/1", "", "110116M", Accepted, "110116", "Remarks2: 110116M"},
    {"PowerLetterNeverATownLetter", "JA1ABC/1", "599 12005H", "", Accepted, "12005", "Remarks1: 12005H"},
    {"CountyAndPowerOnlyATownInTheMaster", "JA1ABC/1", "59 13010H", "", Finding::NotInMaster, "",
     "マスターになし"},
    {"TownLetterWithoutLabel", "JA1ABC/1", "12005A", "", Finding::NoNote, "", "記載なし"},
    {"TownLetterAndPowerWithoutLabel", "JA1ABC/1", "12005AL", "", Finding::NoNote, "", "記載なし"},
    // A place name with 移動, of a city, ward, county, town or village.
    {"PlaceName", "JA1ABC/1", "千葉県市川市移動", "", Accepted, "1203", "Remarks1: 千葉県市川市移動"},
    {"PlaceNameSpaced", "JA1ABC/1", "", "千葉県市川市 移動", Accepted, "1203", "Remarks2: 千葉県市川市 移動"},
    {"PrefectureName", "JA1ABC/1", "千葉県移動", "", Finding::PrefectureOnly, "", "都道府県のみ"},
    {"PrefectureNameBesideAPlace", "JA1ABC/1", "千葉県移動 JCC#1203", "", Accepted, "1203", "Remarks1: JCC#1203"},
    {"SamePlaceTwice", "JA1ABC/1", "JCC#1203", "千葉県市川市移動", Accepted, "1203", "Remarks1: JCC#1203"},
    {"NoiseBesideAPlace", "JA1ABC/1", "1234 JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    // Numbers that are no place, although the master holds their digits in
    // the caller's area.
    {"Year", "JA2ABC/2", "2026年12月17日 QSL発送", "", Finding::NoNote, "", "記載なし"},
    {"TimeAlone", "JA1ABC/1", "1234", "", Finding::NoNote, "", "記載なし"},
    {"TimeBeforeQsl", "JA1ABC/1", "1217 QSL受", "", Finding::NoNote, "", "記載なし"},
    {"TimeWithZero", "JA0ABC/0", "0912", "", Finding::NoNote, "", "記載なし"},
    {"Frequency", "JA2ABC/2", "1910 kHz", "", Finding::NoNote, "", "記載なし"},
    {"FrequencyAfterReport", "JA2ABC/2", "599 1910 kHz", "", Finding::NoNote, "", "記載なし"},
    {"QsoSerial", "JA1ABC/1", "QSO#1234", "", Finding::NoNote, "", "記載なし"},
    {"NrSerial", "JA8ABC/8", "NR#0105", "", Finding::NoNote, "", "記載なし"},
    {"TelephoneLongVowel", "JA1ABC/1", "TEL ０３ー１２３４ー５６７８", "", Finding::NoNote, "", "記載なし"},
    {"PostalLongVowel", "JA1ABC/1", "〒２７２ー１２３４", "", Finding::NoNote, "", "記載なし"},
    {"TelephoneWaveDash", "JA1ABC/1", "TEL 03～1234～5678", "", Finding::NoNote, "", "記載なし"},
    {"TelephoneInGroups", "JA1ABC/1", "TEL 090 1234 5678", "", Finding::NoNote, "", "記載なし"},
    {"AllPrefectureExchange", "JA1ABC/1", "599 10M", "", Finding::NoNote, "", "記載なし"},
    // The area: a one-digit suffix, else the callsign's own area.
    {"SuffixAllowsItsArea", "JA3ABC/1", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"OwnAreaWithP", "JA1ABC/P", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"Hokkaido", "JA1ABC/8", "JCG#01014", "", Accepted, "01014", "Remarks1: JCG#01014"},
    {"SevenKWithThreeIsKanto", "7K3ABC/P", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"SevenMWithFourIsKanto", "7M4ABC/P", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"SevenMWithFourIsNotOkayama", "7M4ABC/P", "JCC#3101", "", Finding::OutsideArea, "", "エリア外"},
    {"SevenKWithASuffix", "7K3ABC/3", "JCC#2501", "", Accepted, "2501", "Remarks1: JCC#2501"},
    {"JdOneIsTokyo", "JD1ABC/P", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"SpecialStationTakesItsDigit", "8N3ABC/P", "JCC#2501", "", Accepted, "2501", "Remarks1: JCC#2501"},
    {"SpecialStationElsewhere", "8J1ABC/P", "JCC#2501", "", Finding::OutsideArea, "", "エリア外"},
    {"WrongArea", "JA1ABC/1", "JCC#2501", "", Finding::OutsideArea, "", "エリア外"},
    {"SuffixForbidsOwnArea", "JA1ABC/3", "JCC#1002", "", Finding::OutsideArea, "", "エリア外"},
    {"OwnAreaWithPElsewhere", "JA3ABC/P", "JCC#1002", "", Finding::OutsideArea, "", "エリア外"},
    {"MaritimeMobile", "JA1ABC/MM", "JCC#1002", "", Finding::AtSeaOrInAir, "", "海上・航空移動"},
    {"AeronauticalMobile", "JA1ABC/AM", "JCC#1002", "", Finding::AtSeaOrInAir, "", "海上・航空移動"},
    {"MaritimeMobileWithAreaSuffix", "JA1ABC/1/MM", "JCC#1002", "", Finding::AtSeaOrInAir, "", "海上・航空移動"},
    {"AreaUntold", "JAABC/P", "JCC#1002", "", Finding::AreaUnknown, "", "エリア不明"},
    {"SevenKWithFiveIsNoCallsign", "7K5ABC/P", "JCC#1002", "", Finding::AreaUnknown, "", "エリア不明"},
    // No proposal.
    {"TwoPlaces", "JA1ABC/1", "JCC#1002", "JCC#1203", Finding::TwoPlaces, "", "2 か所あり"},
    {"TwoPlacesInOneField", "JA1ABC/1", "JCC#1002 千葉県市川市移動", "", Finding::TwoPlaces, "", "2 か所あり"},
    {"TwoExchanges", "JA1ABC/1", "599 1002M", "599 1203M", Finding::TwoPlaces, "", "2 か所あり"},
    {"RetiredNumber", "JA1ABC/1", "JCC#1099", "", Finding::NotInMaster, "", "マスターになし"},
    {"PrefixOfAWardIsNoCode", "JA1ABC/1", "JCC#1001", "", Finding::NotInMaster, "", "マスターになし"},
    {"UnknownPlaceName", "JA1ABC/1", "千葉県市川移動", "", Finding::NotInMaster, "", "マスターになし"},
    {"NoNote", "JA1ABC/1", "QSL via bureau", "", Finding::NoNote, "", "記載なし"},
};

// Parameterised over kProposalCases; each row runs as a test of its own.
class ProposePlace : public testing::TestWithParam<ProposalCase> {};

TEST_P(ProposePlace, GivesOnePlaceOrSaysWhyNot)
{
    const ProposalCase& c = GetParam();
    // A fresh master for each row; it holds no state between calls anyway.
    MemoryMaster master;

    // Both remarks are converted to Shift-JIS first, since the proposal reads them in the encoding
    // the log holds.
    const PlaceProposal proposal =
        proposePlace(c.call, text::utf8ToSjis(c.remarks1), text::utf8ToSjis(c.remarks2), master);

    // The callsign can decide the row on its own: JA1ABC/1/MM gives AtSeaOrInAir and 7K5ABC/P
    // gives AreaUnknown, both with the valid note JCC#1002.
    EXPECT_EQ(proposal.finding, c.finding);
    // Checked on every row, so any finding other than Accepted must leave the code empty.
    EXPECT_EQ(proposal.place.code, c.code);
    // The name is checked only for an accepted place; kMasterPlaces.at would throw for a code
    // absent from the table, and every accepted row's code is present in it.
    if (proposal.accepted()) {
        EXPECT_EQ(text::sjisToUtf8(proposal.place.name), kMasterPlaces.at(c.code));
    }
    // For an accepted place groundText gives the field and the note as written, e.g. "Remarks2:
    // JCC-1002", else a fixed text for each finding; compared here in UTF-8.
    EXPECT_EQ(text::sjisToUtf8(groundText(proposal)), c.ground);
}

// Instance names come from the rows, e.g. Table/ProposePlace.GivesOnePlaceOrSaysWhyNot/LabelHash.
INSTANTIATE_TEST_SUITE_P(Table, ProposePlace, testing::ValuesIn(kProposalCases),
                         proposalCaseName);

} // namespace
} // namespace tokoroya::places
