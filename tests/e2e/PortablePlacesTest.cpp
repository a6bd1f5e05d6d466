// A day with portable contacts whose remarks note where they were, in the
// real window against both stand-ins: the listing shows them, the lookup asks
// the licence service for none of them, only the rows with one fitting place
// the master holds are checked with its code and place, and the write-back
// writes exactly those. Numbers that are no place (a time, a telephone
// number, a power letter taken for a town letter), a prefecture, a station
// at sea and an Okayama number noted by 7M4ABN/P (a station of area 1) give
// no place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "rows/Columns.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

using namespace tokoroya::e2e;

namespace {

using tokoroya::rows::colLicenceAddress;
using tokoroya::rows::colFoundCode;
using tokoroya::rows::colCall;
using tokoroya::rows::colQth;
using tokoroya::rows::colCode;
using tokoroya::rows::colFlag;
using tokoroya::rows::colGround;


using Calls = std::vector<std::string>;
using Texts = std::vector<std::wstring>;

using tokoroya::test::sjis;

std::filesystem::path fixture(const char* name) { return tokoroya::test::fixturesDir() / "e2e" / name; }

// The fixture log with today's date, which the window lists when it opens.
std::string todaysPortableLog()
{
    std::string csv = tokoroya::test::readFile(fixture("portable-log.csv"));
    const std::string date = dateText(today());
    for (std::size_t at = csv.find("TODAY"); at != std::string::npos; at = csv.find("TODAY", at))
        csv.replace(at, 5, date);
    return csv;
}

class PortablePlacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.installProgram();
        folder.installLogLibrary();
        folder.writeLog(todaysPortableLog());
        folder.writeMaster(tokoroya::test::readFile(fixture("portable-master.csv")));
        before = folder.contacts();
        standin = LicenceStandin::logging({"licence-lookup.csv"}, logFolder.path() / "requests.log");
    }

    Texts column(const ProgramUnderTest& program, int column) const
    {
        Texts texts;
        for (int row = 0; row < program.rowCount(); ++row)
            texts.push_back(program.cell(row, column));
        return texts;
    }

    std::vector<bool> marks(const ProgramUnderTest& program) const
    {
        std::vector<bool> checked;
        for (int row = 0; row < program.rowCount(); ++row)
            checked.push_back(program.checked(row));
        return checked;
    }

    HamlogFolder folder;
    tokoroya::test::TempDir logFolder;
    std::unique_ptr<LicenceStandin> standin;
    std::vector<hamlog::LogContact> before;
};

} // namespace

TEST_F(PortablePlacesTest, NotedPlacesAreListedResolvedWithoutTheServiceAndWritten)
{
    ProgramUnderTest program(folder);
    // Every contact is listed but the portable ones whose remarks note no
    // place: one without a note, one with a time, one with a telephone
    // number (the master holds the digits of both). Only the plain one
    // starts checked.
    ASSERT_EQ(column(program, colCall),
              (Texts{L"JA1AAA", L"JA1ABC/1", L"JA1ABD/P", L"JH1ABE/1", L"JA1ABG/1", L"JA1ABJ/3", L"JA1ABK/1",
                     L"7K3ABM/P", L"7M4ABN/P", L"JA1ABP/MM", L"JA1ABS/1", L"JA1ABT/1", L"JA1ABU/1", L"JA1ABV/1"}));
    EXPECT_EQ(column(program, colFlag), (Texts{L"0003", L"000B", L"000B", L"000B", L"000B", L"000B", L"000B",
                                               L"000B", L"000B", L"000B", L"000B", L"000B", L"000B", L"000B"}));
    EXPECT_EQ(marks(program), (std::vector<bool>{true, false, false, false, false, false, false, false, false,
                                                 false, false, false, false, false}));

    ASSERT_TRUE(program.lookUp())
        << testing::PrintToString(program.status());

    // The plain callsign is asked for whatever its remarks say; no portable one is.
    EXPECT_EQ(standin->requestedCallsigns(), (Calls{"JA1AAA"}));
    EXPECT_EQ(column(program, colFoundCode), (Texts{L"100101", L"1002", L"1203", L"12005", L"", L"2501", L"",
                                                    L"1002", L"", L"", L"", L"", L"110116", L"100116"}));
    EXPECT_EQ(column(program, colLicenceAddress),
              (Texts{L"東京都千代田区", L"東京都八王子市", L"千葉県市川市", L"千葉県印旛郡", L"", L"大阪府大阪市北区", L"",
                     L"東京都八王子市", L"", L"", L"", L"", L"神奈川県横浜市港北区", L"東京都江戸川区"}));
    EXPECT_EQ(column(program, colGround),
              (Texts{L"免許情報", L"Remarks1: JCC#1002", L"Remarks2: 千葉県市川市移動", L"Remarks1: 12005H", L"エリア外",
                     L"Remarks1: ＪＣＣ＃２５０１", L"マスターになし", L"Remarks1: JCC#1002", L"エリア外",
                     L"海上・航空移動", L"マスターになし", L"都道府県のみ", L"Remarks1: 110116M",
                     L"Remarks1: 100116"}));
    EXPECT_EQ(marks(program), (std::vector<bool>{true, true, true, true, false, true, false, true, false, false,
                                                 false, false, true, true}));
    ASSERT_TRUE(program.enabled(L"Button2"));

    ASSERT_TRUE(program.writeBack());

    // Exactly the noted places, and nothing for the contacts of the log
    // that are not listed.
    auto expected = before;
    const auto written = [&](std::size_t contact, const char* qth, const char* code) {
        expected[contact].qth = sjis(qth);
        expected[contact].code = code;
    };
    written(0, "東京都千代田区", "100101");
    written(1, "東京都八王子市", "1002");
    written(2, "千葉県市川市", "1203");
    written(3, "千葉県印旛郡", "12005");
    written(5, "大阪府大阪市北区", "2501");
    written(8, "東京都八王子市", "1002");
    written(15, "神奈川県横浜市港北区", "110116");
    written(16, "東京都江戸川区", "100116");
    EXPECT_EQ(folder.contacts(), expected);
    EXPECT_EQ(program.cell(1, colQth), L"東京都八王子市");
    EXPECT_EQ(program.cell(1, colCode), L"1002");
}
