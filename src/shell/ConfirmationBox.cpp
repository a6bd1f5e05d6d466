#include "shell/ConfirmationBox.h"

namespace tokoroya::shell {
namespace {

// The box's offset from the button, and the margin it keeps from the
// screen's right and bottom edges.
constexpr int kLeftOfButton = 150;
constexpr int kBelowButton = 100;
constexpr int kFarEdgeMargin = 200;
constexpr int kNearEdgeLimit = 10;
constexpr int kNearEdgePosition = 20;

int keptOnScreen(int position, int screenExtent)
{
    if (position > screenExtent - kFarEdgeMargin)
        return screenExtent - kFarEdgeMargin;
    if (position < kNearEdgeLimit)
        return kNearEdgePosition;
    return position;
}

} // namespace

ui::Point confirmationPosition(ui::Point formOrigin, ui::Bounds button, ui::Size screen)
{
    return {keptOnScreen(formOrigin.x + button.left - kLeftOfButton, screen.width),
            keptOnScreen(formOrigin.y + button.top + kBelowButton, screen.height)};
}

} // namespace tokoroya::shell
