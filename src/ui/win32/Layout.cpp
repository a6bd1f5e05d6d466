#include "ui/win32/Layout.h"

#include <algorithm>

namespace tokoroya::ui::win32 {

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
    return Bounds{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace tokoroya::ui::win32
