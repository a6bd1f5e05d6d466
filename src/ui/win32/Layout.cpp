/*
 * Turns 96-DPI design rectangles into pixels by scaling edges, and lays out a band in one shared
 * pipeline: widened pushes controls aside for their needed widths, splitPoints finds where the row
 * may break, and splitAt measures the two rows a break gives, so bandRowWidth, bandMinimumWidth
 * and flowBand compare the same widths plus the design's right margin.
 */
#include "ui/win32/Layout.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tokoroya::ui::win32 {

// Example at 144 DPI, parent designed 200x100 and shown 400x150: the scaled parent is 300x150, so
// growX is 100; a child at left 150, width 50 touches the right edge and gets left 225, right 400,
// width 175. The left edge never moves.
Bounds placeChild(Bounds design, Size parentDesign, Size parentActual, int dpi)
{
    const int designRight = design.left + design.width;
    const int designBottom = design.top + design.height;
    const int growX = parentActual.width - scaleToDpi(parentDesign.width, dpi);
    const int growY = parentActual.height - scaleToDpi(parentDesign.height, dpi);

    const bool touchesRight = designRight >= parentDesign.width;
    const bool touchesTop = design.top <= 0;
    const bool touchesBottom = designBottom >= parentDesign.height;

    const int left = scaleToDpi(design.left, dpi);
    int top = scaleToDpi(design.top, dpi);
    int right = scaleToDpi(designRight, dpi);
    int bottom = scaleToDpi(designBottom, dpi);

    if (touchesRight)
        right += growX;
    if (!touchesTop && touchesBottom) {
        top += growY;
        bottom += growY;
    } else if (touchesTop == touchesBottom) {
        bottom += growY;
    }
    // A parent shown smaller than its scaled design makes growX or growY negative, which can pull
    // an edge past its opposite; the size is then clamped to 0.
    return Bounds{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace tokoroya::ui::win32

namespace tokoroya::ui::win32 {
namespace {

int rightOf(const Bounds& b) { return b.left + b.width; }

// The design margin right of the last visible control.
int rightMargin(const std::vector<BandItem>& items, Size bandDesign)
{
    // -1 means no visible control was seen, giving margin 0; a control reaching past the band also
    // gives 0. Example: band 500 wide, last visible right 460, margin 40.
    int right = -1;
    for (const BandItem& item : items) {
        if (item.visible)
            right = std::max(right, rightOf(item.design));
    }
    return right < 0 ? 0 : std::max(0, bandDesign.width - right);
}

// Widens the controls that need it and moves those after them right, as
// far as the gap to the next control does not take it up.
std::vector<Bounds> widened(const std::vector<BandItem>& items)
{
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return items[a].design.left < items[b].design.left; });
    std::vector<Bounds> places(items.size());
    // The shift accumulated so far moves every later item, hidden or overlapping ones included.
    int shift = 0;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const BandItem& item = items[order[position]];
        Bounds& place = places[order[position]] = item.design;
        place.left += shift;
        if (!item.visible || item.neededWidth <= item.design.width)
            continue;
        place.width = item.neededWidth;
        // Only the first visible follower starting at or past the item's design right is pushed,
        // and only by what the gap lacks: an item at 10, width 50, needing 80 ends at 90, so a
        // follower at 70 is pushed 90 + 4 - 70 = 24, one at 100 not at all.
        for (std::size_t next = position + 1; next < order.size(); ++next) {
            const BandItem& follower = items[order[next]];
            if (!follower.visible || follower.design.left < rightOf(item.design))
                continue;
            shift += std::max(0, rightOf(place) + kBandGap - (follower.design.left + shift));
            break;
        }
    }
    return places;
}

int rowRight(const std::vector<BandItem>& items, const std::vector<Bounds>& places, int fromLeft, int toLeft)
{
    // Rightmost placed edge among visible items whose design left lies in [fromLeft, toLeft); 0
    // when there are none.
    int right = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].visible && items[i].design.left >= fromLeft && items[i].design.left < toLeft)
            right = std::max(right, rightOf(places[i]));
    }
    return right;
}

// Lefts (design) where the band may be split: the left edge of a visible
// control that no other visible control spans.
std::vector<int> splitPoints(const std::vector<BandItem>& items)
{
    std::vector<int> points;
    int firstLeft = std::numeric_limits<int>::max();
    for (const BandItem& item : items) {
        if (item.visible)
            firstLeft = std::min(firstLeft, item.design.left);
    }
    for (const BandItem& candidate : items) {
        if (!candidate.visible || candidate.design.left <= firstLeft)
            continue;
        const int at = candidate.design.left;
        // A control ending exactly at `at` does not span it: with controls at 0-50, 40-100 and
        // 100-150, 40 is spanned but 100 is a split point.
        const bool spanned = std::any_of(items.begin(), items.end(), [&](const BandItem& item) {
            return item.visible && item.design.left < at && rightOf(item.design) > at;
        });
        if (!spanned)
            points.push_back(at);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

struct Split {
    int at = 0;
    int firstRowRight = 0;
    int secondRowRight = 0;  // after moving it to the first row's start
    int width(int margin) const { return std::max(firstRowRight, secondRowRight) + margin; }
};

Split splitAt(const std::vector<BandItem>& items, const std::vector<Bounds>& places, int at)
{
    int firstLeft = std::numeric_limits<int>::max();
    int pushedAt = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].visible)
            continue;
        firstLeft = std::min(firstLeft, places[i].left);
        if (items[i].design.left == at)
            pushedAt = places[i].left;
    }
    const int big = std::numeric_limits<int>::max();
    // The second row is moved so its control at pushedAt starts at firstLeft: with firstLeft 10,
    // pushedAt 124 and a placed right of 300, it ends at 300 - 124 + 10 = 186.
    const int secondRight = rowRight(items, places, at, big) - pushedAt + firstLeft;
    return Split{at, rowRight(items, places, std::numeric_limits<int>::min(), at), secondRight};
}

} // namespace

int bandRowWidth(const std::vector<BandItem>& items, Size bandDesign)
{
    const auto places = widened(items);
    return rowRight(items, places, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) +
           rightMargin(items, bandDesign);
}

int bandMinimumWidth(const std::vector<BandItem>& items, Size bandDesign)
{
    const auto places = widened(items);
    const int margin = rightMargin(items, bandDesign);
    int least = bandRowWidth(items, bandDesign);
    // Only one row or a single break into two rows is tried.
    for (const int at : splitPoints(items))
        least = std::min(least, splitAt(items, places, at).width(margin));
    return least;
}

BandFlow flowBand(const std::vector<BandItem>& items, Size bandDesign, int available)
{
    BandFlow flow{widened(items), bandDesign, false};
    const int margin = rightMargin(items, bandDesign);
    const int oneRow = bandRowWidth(items, bandDesign);
    flow.size.width = std::max(bandDesign.width, oneRow);
    if (oneRow <= available)
        return flow;

    // The split with the longest first row that fits; where none fits, the
    // narrowest.
    std::optional<Split> chosen;
    for (const int at : splitPoints(items)) {
        const Split split = splitAt(items, flow.places, at);
        const bool fits = split.width(margin) <= available;
        const bool chosenFits = chosen && chosen->width(margin) <= available;
        // The first split seeds the choice; a fitting split replaces one that does not fit or has
        // a shorter first row, and while none fits the narrower wins. Ties keep the earlier,
        // leftmost split.
        if (!chosen || (fits && (!chosenFits || split.firstRowRight > chosen->firstRowRight)) ||
            (!fits && !chosenFits && split.width(margin) < chosen->width(margin)))
            chosen = split;
    }
    // With no split point the single row is kept, though wider than available.
    if (!chosen)
        return flow;

    const Split split = splitAt(items, flow.places, chosen->at);
    int firstLeft = std::numeric_limits<int>::max();
    int pushedAt = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].visible)
            continue;
        firstLeft = std::min(firstLeft, flow.places[i].left);
        if (items[i].design.left == split.at)
            pushedAt = flow.places[i].left;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items from the split on, hidden ones included, move by one offset and one band height
        // down, keeping the second row's spacing.
        if (items[i].design.left >= split.at) {
            flow.places[i].left += firstLeft - pushedAt;
            flow.places[i].top += bandDesign.height;
        }
    }
    flow.size = Size{split.width(margin), bandDesign.height * 2};
    flow.wrapped = true;
    return flow;
}

Bounds scaleBounds(Bounds design, int dpi)
{
    const int left = scaleToDpi(design.left, dpi);
    const int top = scaleToDpi(design.top, dpi);
    // Example at 144 DPI: left 1, width 1 gives left 2 and right scaleToDpi(2) = 3, so width 1;
    // scaling the width alone would give 2 and overlap a neighbour starting at design 2.
    return Bounds{left, top, scaleToDpi(design.left + design.width, dpi) - left,
                  scaleToDpi(design.top + design.height, dpi) - top};
}

} // namespace tokoroya::ui::win32
