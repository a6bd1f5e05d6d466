// The main window's fonts and layout for the monitor's DPI: the client
// area's design size scaled, the top band flowing into two rows when narrow,
// the least size that shows both bands, and the change to another DPI.
#include "ui/win32/Win32Form.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "ui/win32/Fonts.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Win32Application.h"

namespace tokoroya::ui::win32 {

// The client rectangle starts at zero, so its right and bottom edges are the size. It is used for
// the form and for any panel that placeChild sizes against.
Size Win32Form::clientSizeOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return Size{client.right - client.left, client.bottom - client.top};
}

// Any face other than Mincho gets the Gothic font.
HFONT Win32Form::fontFor(FontFace face) const
{
    return face == FontFace::Mincho ? minchoFont_.get() : gothicFont_.get();
}

// Both fonts are made at dpi_, so dpi_ must be set first. Only the form itself gets the Gothic
// font here, without a redraw; the controls get theirs in onDpiChanged.
void Win32Form::createFonts()
{
    gothicFont_ = createFont(gothicFace_, kFontPixelHeight, dpi_);
    minchoFont_ = createFont(minchoFace_, kFontPixelHeight, dpi_);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(gothicFont_.get()), FALSE);
}

// The scaled client size is turned into a frame size for kStyle and kExStyle at dpi_, so the
// borders scale too. SWP_NOMOVE keeps the window where it is.
void Win32Form::sizeClientArea()
{
    const RECT client{0, 0, scaleToDpi(designClientSize_.width, dpi_), scaleToDpi(designClientSize_.height, dpi_)};
    const RECT frame = application_.dpiFunctions().windowRectForClient(client, kStyle, kExStyle, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The top band flows for the client width; what lies below it moves down by
// as much as the band grows.
void Win32Form::layOut()
{
    const Size client = clientSizeOf(window_);
    const auto items = bandItems();
    // Converts back to design units so the band flows in design coordinates. Integer division
    // truncates: at twice kDesignDpi, 1201 pixels gives 600.
    const int available = client.width * kDesignDpi / dpi_;
    // Without a band, the flow stays empty and grow is zero, so the layout is plain scaling.
    const BandFlow flow = band_ ? flowBand(items, Size{bandDesign_.width, bandDesign_.height}, available) : BandFlow{};
    // How many design units the flowed band is taller than designed. It is positive once the band
    // wraps into two rows.
    const int grow = band_ ? flow.size.height - bandDesign_.height : 0;
    const int bandBottom = bandDesign_.top + bandDesign_.height;
    // flow.places comes from bandItems, which walks placements_ with the same band-child filter as
    // this loop. The index therefore lines up, and the two filters must stay the same.
    std::size_t bandIndex = 0;
    for (const Placement& placement : placements_) {
        const HWND parent = GetParent(placement.window);
        Bounds place;
        if (band_ && parent == band_) {
            // Flow places are already in the band's own coordinates and only need scaling.
            place = scaleBounds(flow.places[bandIndex++], dpi_);
        } else if (parent == window_) {
            Bounds design = placement.design;
            // The band takes the extra height. Controls starting at or below the band's designed
            // bottom move down by the same amount; those above it or overlapping it stay.
            if (placement.window == band_)
                design.height += grow;
            else if (design.top >= bandBottom)
                design.top += grow;
            // placeChild gets a design form grow units taller, so the moved controls still lie
            // inside the area it scales from.
            const Size formDesign{designClientSize_.width, designClientSize_.height + grow};
            place = placeChild(design, formDesign, client, dpi_);
        } else {
            // Children of other panels are placed against their own parent's design and current
            // size, so the band's growth does not reach them.
            place = placeChild(placement.design, placement.parentDesign, clientSizeOf(parent), dpi_);
        }
        SetWindowPos(placement.window, nullptr, place.left, place.top, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Keeps the hint's tool on the parent over the control's new pixel bounds, which matters
        // while the control is disabled.
        if (placement.hinted)
            moveHintArea(placement.window, place);
    }
}

std::vector<BandItem> Win32Form::bandItems() const
{
    std::vector<BandItem> items;
    for (const Placement& placement : placements_) {
        if (!band_ || GetParent(placement.window) != band_)
            continue;
        // Reads the style bit rather than calling IsWindowVisible, so the result does not depend
        // on whether the parent is shown. Hidden items are still listed, so flow.places keeps one
        // entry per band child.
        const bool visible = (GetWindowLongPtrW(placement.window, GWL_STYLE) & WS_VISIBLE) != 0;
        items.push_back(BandItem{placement.design, visible, placement.neededWidth});
    }
    return items;
}

// A date picker needs its widest date, the drop-down button, its border and
// a little air on both sides of the text.
void Win32Form::measureDatePickers()
{
    for (Placement& placement : placements_) {
        if (!placement.datePicker)
            continue;
        // If no screen DC can be had, the placement keeps whatever neededWidth it had before.
        const ScreenDcHandle dc(GetDC(nullptr));
        if (!dc)
            continue;
        // The picker's own font must be selected so the extents match what it draws. The previous
        // font is restored before the DC is released.
        const HGDIOBJ previous = SelectObject(dc.get(), fontFor(placement.font));
        int textWidth = 0;
        // Several samples are measured and the widest kept, since digits can differ in width in a
        // proportional font.
        for (const wchar_t* sample : {L"2026/12/17", L"8888/88/88", L"0000/00/00"}) {
            SIZE extent{};
            GetTextExtentPoint32W(dc.get(), sample, static_cast<int>(std::wcslen(sample)), &extent);
            textWidth = std::max(textWidth, static_cast<int>(extent.cx));
        }
        SelectObject(dc.get(), previous);
        // Both sides get an edge plus three design units of air, scaled to the current DPI.
        const int frame = 2 * (GetSystemMetrics(SM_CXEDGE) + scaleToDpi(3, dpi_));
        // The vertical scroll bar's width stands in for the drop-down button.
        const int needed = textWidth + GetSystemMetrics(SM_CXVSCROLL) + frame;
        // Back to design units, rounding up. For example, 301 pixels at twice kDesignDpi gives
        // 151, not 150.
        placement.neededWidth = (needed * kDesignDpi + dpi_ - 1) / dpi_;
    }
}

// In design units: the band's least width; the band's height when flowed at that width, plus
// kMinimumFillHeight; and the height of every form control (other than the band) that starts below
// the top and reaches the design bottom. Without a band, there is no minimum.
Size Win32Form::minimumClientSize() const
{
    if (!band_)
        return Size{0, 0};
    const auto items = bandItems();
    const Size bandSize{bandDesign_.width, bandDesign_.height};
    const int width = bandMinimumWidth(items, bandSize);
    int height = flowBand(items, bandSize, width).size.height + kMinimumFillHeight;
    for (const Placement& placement : placements_) {
        const bool onForm = GetParent(placement.window) == window_ && placement.window != band_;
        const bool bottomBand = placement.design.top > 0 &&
                                placement.design.top + placement.design.height >= designClientSize_.height;
        if (onForm && bottomBand)
            height += placement.design.height;
    }
    return Size{width, height};
}

Size Win32Form::minimumClientArea() const
{
    const Size least = minimumClientSize();
    return Size{scaleToDpi(least.width, dpi_), scaleToDpi(least.height, dpi_)};
}

// At start the window takes its designed size (wider if a control needs
// it) where the monitor's work area has room, and no more than that area.
void Win32Form::fitToWorkArea()
{
    // The width the band needs to hold all its items in one row. The window widens to it when that
    // is more than the designed width.
    const int oneRow = band_ ? bandRowWidth(bandItems(), Size{bandDesign_.width, bandDesign_.height}) : 0;
    const RECT client{0, 0, scaleToDpi(std::max(designClientSize_.width, oneRow), dpi_),
                      scaleToDpi(designClientSize_.height, dpi_)};
    const RECT wanted = application_.dpiFunctions().windowRectForClient(client, kStyle, kExStyle, dpi_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // If the monitor cannot be queried, the window keeps the size it was created with, and no
    // layout is done here.
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    // Each dimension is capped at the work area, which also makes the clamp bounds below ordered
    // (low at or below high).
    const int width = static_cast<int>(std::min(wanted.right - wanted.left, work.right - work.left));
    const int height = static_cast<int>(std::min(wanted.bottom - wanted.top, work.bottom - work.top));
    RECT now{};
    GetWindowRect(window_, &now);
    // Moves the window just enough that it lies wholly inside the work area.
    const int left = std::clamp(static_cast<int>(now.left), static_cast<int>(work.left),
                                static_cast<int>(work.right) - width);
    const int top = std::clamp(static_cast<int>(now.top), static_cast<int>(work.top),
                               static_cast<int>(work.bottom) - height);
    SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
}

void Win32Form::onDpiChanged(int dpi, const RECT& suggested)
{
    // Set first, because createFonts, scaleTooltip, measureDatePickers and layOut all read it.
    dpi_ = dpi;
    // The new fonts go to the controls before the old ones are deleted.
    FontHandle oldGothic = std::move(gothicFont_);
    // The moved-out handles live until the function returns, after every control has been given
    // the new font with a redraw.
    FontHandle oldMincho = std::move(minchoFont_);
    createFonts();
    for (const Placement& placement : placements_)
        SendMessageW(placement.window, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(placement.font)), TRUE);
    scaleTooltip();
    // Every route target is told the new DPI before the pickers are measured and the layout runs.
    routes_->forEach([dpi](EventTarget& target) { target.onDpiChanged(dpi); });
    // Measured after the new fonts are in place and before layOut, whose band flow uses
    // neededWidth.
    measureDatePickers();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Lays out for the client size the suggested rectangle gave.
    layOut();
}

} // namespace tokoroya::ui::win32
