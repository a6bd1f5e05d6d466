#pragma once
// Places and sizes are given at 96 DPI; these functions turn them into the
// monitor's pixels and keep children in place when their parent is resized.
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
