// The call area a callsign allows and the area of each prefecture.
#include "places/CallArea.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tokoroya::places {
namespace {

struct AllowedCase {
    std::string call;
    std::optional<int> area;
};

TEST(AllowedCallArea, IsTheOneDigitSuffixElseTheCallsignsOwnDigit)
{
    const AllowedCase cases[] = {
        {"JA1ABC/1", 1}, {"JA1ABC/3", 3},  {"JA3ABC/0", 0},   {"JA1ABC/P", 1}, {"JA1ABC/M", 1},
        {"JA1ABC", 1},   {"7K4XYZ/P", 4},  {"JA1ABC/QRP/3", 3}, {"JA1ABC/3/QRP", 3}, {"JA1ABC/33", 1},
        {"JAABC/P", std::nullopt}, {"", std::nullopt},
    };
    for (const AllowedCase& c : cases)
        EXPECT_EQ(allowedCallArea(c.call), c.area) << c.call;
}

TEST(CallAreaOfPrefecture, FollowsTheTable)
{
    const std::pair<int, std::optional<int>> cases[] = {
        {1, 8},  {2, 7},  {7, 7},  {8, 0},  {9, 0},  {10, 1}, {17, 1}, {18, 2}, {21, 2}, {22, 3},
        {27, 3}, {28, 9}, {30, 9}, {31, 4}, {35, 4}, {36, 5}, {39, 5}, {40, 6}, {47, 6},
        {0, std::nullopt}, {48, std::nullopt},
    };
    for (const auto& [prefecture, area] : cases)
        EXPECT_EQ(callAreaOfPrefecture(prefecture), area) << prefecture;
}

TEST(PlaceFitsCall, ComparesThePrefecturesAreaWithTheAllowedOne)
{
    EXPECT_TRUE(placeFitsCall("1002", "JA1ABC/1"));
    EXPECT_TRUE(placeFitsCall("12005A", "JA3ABC/1"));
    EXPECT_FALSE(placeFitsCall("2501", "JA1ABC/1"));
    EXPECT_TRUE(placeFitsCall("01014", "JA1ABC/8"));
    EXPECT_TRUE(placeFitsCall("0801", "JA1ABC/0"));
    EXPECT_FALSE(placeFitsCall("1002", "JAABC/P"));
    EXPECT_FALSE(placeFitsCall("A1", "JA1ABC/1"));
}

} // namespace
} // namespace tokoroya::places
