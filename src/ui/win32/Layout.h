#pragma once
// Places and sizes are given at 96 DPI; these functions turn them into the
// monitor's pixels and keep children in place when their parent is resized.
#include <vector>

#include "ui/Widgets.h"

namespace tokoroya::ui::win32 {

inline constexpr int kDesignDpi = 96;

// A length at 96 DPI in pixels at `dpi`, rounded half away from zero.
constexpr int scaleToDpi(int length96, int dpi)
{
    const long long scaled = static_cast<long long>(length96) * dpi;
    const long long half = kDesignDpi / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kDesignDpi : -((-scaled + half) / kDesignDpi));
}

// The place of a child in its parent's pixels at `dpi`.
//
// A child keeps its distance to the edges of the parent that it touches in
// the design, so bands and fills follow a resized window without a layout
// language of their own:
// - touching the right edge: it stretches with the parent's width;
// - touching the bottom but not the top: it moves with the bottom (a bottom
//   band);
// - touching both or neither of top and bottom: it stretches with the
//   parent's height (a fill, or the middle that the bands leave);
// - touching the top only: it keeps its top and height (a top band).
// Edges rather than sizes are scaled, so neighbours meet without a gap.
Bounds placeChild(Bounds design, Size parentDesign, Size parentActual, int dpi);

} // namespace tokoroya::ui::win32

namespace tokoroya::ui::win32 {

// The top band: a row of controls that flows into two rows when the window
// is too narrow for one, so that every control stays visible.
struct BandItem {
    Bounds design;         // at 96 DPI within the band as designed
    bool visible = true;
    int neededWidth = 0;   // at 96 DPI; a control that needs more than its
                           // design width gets it and pushes those after it
};

struct BandFlow {
    std::vector<Bounds> places;  // per item, at 96 DPI within the band
    Size size;                   // the band's size at 96 DPI
    bool wrapped = false;
};

// The gap kept between a widened control and the next one.
inline constexpr int kBandGap = 4;

// Lays the items out for a band `available` pixels wide at 96 DPI: in one
// row when it fits (the design's margin at the right included), otherwise
// in two, split between controls where the first row is the longest that
// fits; the second row starts where the first does, one band height lower.
BandFlow flowBand(const std::vector<BandItem>& items, Size bandDesign, int available);

// The width one row needs, and the least width at which every control is
// still visible (two rows where one does not fit).
int bandRowWidth(const std::vector<BandItem>& items, Size bandDesign);
int bandMinimumWidth(const std::vector<BandItem>& items, Size bandDesign);

// A rectangle at 96 DPI in pixels at `dpi` (edges scaled).
Bounds scaleBounds(Bounds design, int dpi);

} // namespace tokoroya::ui::win32
