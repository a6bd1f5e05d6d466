#include "shell/ConfirmationBox.h"

#include <gtest/gtest.h>

namespace tokoroya::shell {
namespace {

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

} // namespace
} // namespace tokoroya::shell
