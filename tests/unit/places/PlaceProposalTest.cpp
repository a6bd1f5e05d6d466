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
const std::map<std::string, std::string> kMasterPlaces = {
    {"1002", "東京都八王子市"},
    {"100105", "東京都文京区"},
    {"1203", "千葉県市川市"},
    {"12005", "千葉県印旛郡"},
    {"12005A", "千葉県印旛郡酒々井町"},
    {"12005H", "千葉県印旛郡栄町"},
    {"2501", "大阪府大阪市北区"},
    {"01014", "北海道虻田郡(胆振)洞爺湖町"},
};

class MemoryMaster : public PlaceMaster {
public:
    std::optional<MasterPlace> placeOfCode(std::string_view code) override
    {
        const auto found = kMasterPlaces.find(std::string(code));
        if (found == kMasterPlaces.end())
            return std::nullopt;
        return MasterPlace{found->first, text::utf8ToSjis(found->second)};
    }

    std::optional<MasterPlace> placeNamed(std::string_view name) override
    {
        for (const auto& [code, place] : kMasterPlaces) {
            if (text::utf8ToSjis(place) == name)
                return MasterPlace{code, std::string(name)};
        }
        return std::nullopt;
    }
};

struct ProposalCase {
    const char* name;
    std::string call;
    std::string remarks1;
    std::string remarks2;
    Finding finding;
    std::string code;    // Accepted only
    std::string ground;  // what the list shows
};

std::ostream& operator<<(std::ostream& out, const ProposalCase& c) { return out << c.name; }

std::string caseName(const testing::TestParamInfo<ProposalCase>& param) { return param.param.name; }

constexpr Finding Accepted = Finding::Accepted;

const ProposalCase kProposalCases[] = {
    // Each form.
    {"LabelHash", "JA1ABC/1", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"LabelSpace", "JA1ABC/1", "JCC 1002", "", Accepted, "1002", "Remarks1: JCC 1002"},
    {"LabelHyphen", "JA1ABC/1", "", "JCC-1002", Accepted, "1002", "Remarks2: JCC-1002"},
    {"LabelLowerCase", "JA1ABC/1", "jcg#12005", "", Accepted, "12005", "Remarks1: jcg#12005"},
    {"LabelTownLetter", "JA1ABC/1", "JCG12005A", "", Accepted, "12005A", "Remarks1: JCG12005A"},
    {"LabelledWard", "JA1ABC/1", "JCC#100105", "", Accepted, "100105", "Remarks1: JCC#100105"},
    {"FullWidth", "JA1ABC/1", "ＪＣＣ＃１００２", "", Accepted, "1002", "Remarks1: ＪＣＣ＃１００２"},
    {"BareWardWithPower", "JA1ABC/1", "599 100105M", "", Accepted, "100105", "Remarks1: 100105M"},
    {"BarePowerLetter", "JA1ABC/1", "59 12005M", "", Accepted, "12005", "Remarks1: 12005M"},
    {"BareTownLetter", "JA1ABC/1", "12005A", "", Accepted, "12005A", "Remarks1: 12005A"},
    {"BareTownAndPower", "JA1ABC/1", "12005AL", "", Accepted, "12005A", "Remarks1: 12005AL"},
    {"PlaceName", "JA1ABC/1", "千葉県市川市移動", "", Accepted, "1203", "Remarks1: 千葉県市川市移動"},
    {"PlaceNameSpaced", "JA1ABC/1", "", "千葉県市川市 移動", Accepted, "1203", "Remarks2: 千葉県市川市 移動"},
    {"SamePlaceTwice", "JA1ABC/1", "JCC#1203", "千葉県市川市移動", Accepted, "1203", "Remarks1: JCC#1203"},
    {"NoiseBesideAPlace", "JA1ABC/1", "599 2024 JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    // The area: a one-digit suffix, else the callsign's own digit.
    {"SuffixAllowsItsArea", "JA3ABC/1", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"OwnAreaWithP", "JA1ABC/P", "JCC#1002", "", Accepted, "1002", "Remarks1: JCC#1002"},
    {"Hokkaido", "JA1ABC/8", "01014", "", Accepted, "01014", "Remarks1: 01014"},
    {"WrongArea", "JA1ABC/1", "JCC#2501", "", Finding::OutsideArea, "", "エリア外"},
    {"SuffixForbidsOwnArea", "JA1ABC/3", "JCC#1002", "", Finding::OutsideArea, "", "エリア外"},
    {"OwnAreaWithPElsewhere", "JA3ABC/P", "JCC#1002", "", Finding::OutsideArea, "", "エリア外"},
    // No proposal.
    {"TwoPlaces", "JA1ABC/1", "JCC#1002", "JCC#1203", Finding::TwoPlaces, "", "2 か所あり"},
    {"TwoPlacesInOneField", "JA1ABC/1", "JCC#1002 千葉県市川市移動", "", Finding::TwoPlaces, "", "2 か所あり"},
    {"RetiredNumber", "JA1ABC/1", "JCC#1099", "", Finding::NotInMaster, "", "マスターになし"},
    {"PrefixOfAWardIsNoCode", "JA1ABC/1", "JCC#1001", "", Finding::NotInMaster, "", "マスターになし"},
    {"UnknownPlaceName", "JA1ABC/1", "千葉県市川移動", "", Finding::NotInMaster, "", "マスターになし"},
    {"AmbiguousLetter", "JA1ABC/1", "12005H", "", Finding::Ambiguous, "", "2 通りに読める"},
    {"AllPrefectureExchange", "JA1ABC/1", "599 10M", "", Finding::NoNote, "", "記載なし"},
    {"NoNote", "JA1ABC/1", "QSL via bureau", "", Finding::NoNote, "", "記載なし"},
};

class ProposePlace : public testing::TestWithParam<ProposalCase> {};

TEST_P(ProposePlace, GivesOnePlaceOrSaysWhyNot)
{
    const ProposalCase& c = GetParam();
    MemoryMaster master;

    const PlaceProposal proposal =
        proposePlace(c.call, text::utf8ToSjis(c.remarks1), text::utf8ToSjis(c.remarks2), master);

    EXPECT_EQ(proposal.finding, c.finding);
    EXPECT_EQ(proposal.place.code, c.code);
    if (proposal.accepted()) {
        EXPECT_EQ(text::sjisToUtf8(proposal.place.name), kMasterPlaces.at(c.code));
    }
    EXPECT_EQ(text::sjisToUtf8(groundText(proposal)), c.ground);
}

INSTANTIATE_TEST_SUITE_P(Table, ProposePlace, testing::ValuesIn(kProposalCases),
                         caseName);

} // namespace
} // namespace tokoroya::places
