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

TEST(AllowedCallArea, IsTheOneDigitSuffixElseTheCallsignsRealArea)
{
    const AllowedCase cases[] = {
        // A one-digit suffix gives the area.
        {"JA1ABC/1", 1}, {"JA1ABC/3", 3}, {"JA3ABC/0", 0}, {"JA1ABC/QRP/3", 3}, {"JA1ABC/3/QRP", 3},
        {"7K3ABC/3", 3}, {"7M4ABC/6", 6},
        // Else the callsign's own area.
        {"JA1ABC/P", 1}, {"JA1ABC/M", 1}, {"JA1ABC", 1}, {"JA1ABC/33", 1}, {"JR6ABC/P", 6}, {"JE8ABC/P", 8},
        // 7K-7N with the digits 1-4 and JD1 are stations of area 1.
        {"7K1ABC/P", 1}, {"7K3ABC/P", 1}, {"7L2ABC/P", 1}, {"7M4ABC/P", 1}, {"7N4ABC", 1}, {"7n2abc/p", 1},
        {"JD1ABC/P", 1},
        // Special stations take their digit; 7J stations too.
        {"8J1ABC/P", 1}, {"8N3ABC/P", 3}, {"8J9ABC", 9}, {"7J6ABC/P", 6},
        // At sea or in the air: no area on land.
        {"JA1ABC/MM", std::nullopt}, {"JA1ABC/AM", std::nullopt}, {"JA1ABC/1/MM", std::nullopt},
        {"ja1abc/mm", std::nullopt},
        // The area cannot be told.
        {"JAABC/P", std::nullopt}, {"", std::nullopt}, {"JA1", std::nullopt}, {"JD1/JA1ABC", std::nullopt},
        {"8J90XYZ/P", std::nullopt}, {"7K5ABC/P", std::nullopt}, {"7N0ABC", std::nullopt},
    };
    for (const AllowedCase& c : cases)
        EXPECT_EQ(allowedCallArea(c.call), c.area) << c.call;
}

TEST(IsAtSeaOrInAir, IsAnyMaritimeOrAeronauticalSuffix)
{
    const std::pair<const char*, bool> cases[] = {
        {"JA1ABC/MM", true}, {"JA1ABC/AM", true}, {"JA1ABC/1/MM", true}, {"JA1ABC/mm", true},
        {"JA1ABC/M", false}, {"JA1ABC/P", false}, {"JA1ABC/MMM", false}, {"MM1ABC/P", false}, {"JA1ABC", false},
    };
    for (const auto& [call, atSea] : cases)
        EXPECT_EQ(isAtSeaOrInAir(call), atSea) << call;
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
    EXPECT_TRUE(placeFitsCall("1002", "7M4ABC/P"));
    EXPECT_FALSE(placeFitsCall("3101", "7M4ABC/P"));
    EXPECT_FALSE(placeFitsCall("1002", "JA1ABC/MM"));
}

} // namespace
} // namespace tokoroya::places
