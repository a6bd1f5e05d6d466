// Portable contacts whose remarks note where they were, resolved through the
// real master file of the log library stand-in in the headless window: only
// a code the master holds exactly, or a name of a city, ward, county, town
// or village it holds as written, in the allowed call area, gives a place;
// a contest exchange's power letter is never taken for a town letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WorkflowWindow.h"

namespace tokoroya::coderes::test {
namespace {

using namespace tokoroya::test;

using rows::colFoundCode;
using rows::colGround;
using rows::colLicenceAddress;

// This is the date listDay lists; it must be the day portable() writes as 24/05/01, or no row
// would be listed.
constexpr std::chrono::year_month_day kDay = std::chrono::year{2024} / 5 / 1;

// There is one mark per row in log order: before resolution only row 0, JA1AAA with no portable
// suffix, is checked.
const std::vector<bool> kOnlyThePlainRow{true, false, false, false, false, false, false, false, false, false, false};
// Rows 1, 2, 4 and 6 are the ones that get a code, so with CheckBox7 on they are checked along
// with row 0.
const std::vector<bool> kThePlainRowAndTheAcceptedPlaces{true, true, true, false, true, false,
                                                          true, false, false, false, false};

// Every contact falls on the same day; both remarks pass through sjis, and remarks2 defaults to
// empty.
hamlog::LogContact portable(const std::string& call, const std::string& time, const char* remarks1,
                            const char* remarks2 = "")
{
    hamlog::LogContact contact = plainContact(call, "24/05/01", time);
    contact.remarks1 = sjis(remarks1);
    contact.remarks2 = sjis(remarks2);
    return contact;
}

class PortablePlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row 3 names a code the master lacks, row 5 an Osaka code for a /1 call, row 7 a city not
        // written as the master has it, row 8 two places, and row 9 only a prefecture; rows 4 and
        // 10 hold contest exchanges whose trailing H is a power letter.
        window.writeLog({
            portable("JA1AAA", "0900J", "JCC#2501"),
            portable("JA1ABC/1", "0901J", "JCC#1002"),
            portable("JA1ABD/P", "0902J", "", "千葉県市川市移動"),
            portable("JA1ABE/1", "0903J", "JCC#1001"),
            portable("JA1ABF/1", "0904J", "599 12005H"),
            portable("JA1ABG/1", "0905J", "JCC#2501"),
            portable("JA1ABH/8", "0906J", "北海道虻田郡洞爺湖町移動"),
            portable("JA1ABI/1", "0907J", "千葉県市川移動"),
            portable("JA1ABJ/1", "0908J", "JCC#1002", "ＪＣＣ＃１２０３"),
            portable("JA1ABK/1", "0909J", "千葉県移動"),
            portable("JA1ABL/1", "0910J", "59 13010H"),
        });
        // 12005H is in the master too, so row 4 resolving to 12005 shows the exchange's H is not
        // taken as a town letter; 13010 is absent, so row 10 finds nothing.
        window.writeMaster({
            {"1002", sjis("東京都八王子市"), "", false},
            {"100105", sjis("東京都文京区"), "", false},
            {"12", sjis("千葉県"), "", false},
            {"1203", sjis("千葉県市川市"), "", false},
            {"12005", sjis("千葉県印旛郡"), "", false},
            {"12005H", sjis("千葉県印旛郡栄町"), "", false},
            {"13010H", sjis("埼玉県比企郡ときがわ町"), "", false},
            {"2501", sjis("大阪府大阪市北区"), "", false},
            {"01014", sjis("北海道虻田郡(胆振)洞爺湖町"), "", false},
        });
        window.installLibrary();
        window.open();
        window.listDay(kDay);
        ASSERT_EQ(window.list().itemCount(), 11);
    }

    WorkflowWindow window;
};

TEST_F(PortablePlaces, TakeTheOneFittingPlaceTheMasterHoldsAndSayWhyNotElsewhere)
{
    ASSERT_TRUE(window.checkBox(7).checked());
    EXPECT_EQ(window.checkMarks(), kOnlyThePlainRow);

    window.resolve();

    // Row 4 gets 12005 and not 12005H, and row 6 matches the master's place that carries the (胆振)
    // note after its district.
    EXPECT_EQ(window.column(colFoundCode),
              (std::vector<std::wstring>{L"", L"1002", L"1203", L"", L"12005", L"", L"01014", L"", L"", L"", L""}));
    EXPECT_EQ(window.column(colLicenceAddress),
              (std::vector<std::wstring>{L"", L"東京都八王子市", L"千葉県市川市", L"", L"千葉県印旛郡", L"",
                                         L"北海道虻田郡(胆振)洞爺湖町", L"", L"", L"", L""}));
    EXPECT_EQ(window.column(colGround),
              (std::vector<std::wstring>{L"", L"Remarks1: JCC#1002", L"Remarks2: 千葉県市川市移動", L"マスターになし",
                                         L"Remarks1: 12005H", L"エリア外", L"Remarks1: 北海道虻田郡洞爺湖町移動",
                                         L"マスターになし", L"2 か所あり", L"都道府県のみ", L"マスターになし"}));
    EXPECT_EQ(window.checkMarks(), kThePlainRowAndTheAcceptedPlaces);
    EXPECT_TRUE(window.button(2).enabled());
}

TEST_F(PortablePlaces, FillButLeaveUncheckedWithoutCodeCheck)
{
    window.checkBox(7).setChecked(false);

    window.resolve();

    EXPECT_EQ(window.cell(1, colFoundCode), L"1002");
    EXPECT_EQ(window.cell(1, colLicenceAddress), L"東京都八王子市");
    // Codes and places are filled whether or not CheckBox7 is on; only the checking of rows
    // depends on it.
    EXPECT_EQ(window.checkMarks(), kOnlyThePlainRow);
}

TEST_F(PortablePlaces, FollowCodeCheckLikeCodeOnlyRows)
{
    window.resolve();
    window.checkBox(7).setChecked(false);
    // CheckBox7Click reapplies the marks from the codes the run left, without another resolution.
    window.form().CheckBox7Click();
    EXPECT_EQ(window.checkMarks(), kOnlyThePlainRow);

    window.checkBox(7).setChecked(true);
    window.form().CheckBox7Click();
    EXPECT_EQ(window.checkMarks(), kThePlainRowAndTheAcceptedPlaces);
}

} // namespace
} // namespace tokoroya::coderes::test
