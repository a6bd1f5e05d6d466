#include "ui/win32/ListView.h"

#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "ui/win32/Layout.h"

namespace tokoroya::ui::win32 {
namespace {

// Under Wine a repaint of the list costs milliseconds, and a listing adds a
// row for every contact it reads (a lookup changes one for every answer)
// while the window handles its messages every few milliseconds. Painting is
// paced instead; what the list answers is always current.
constexpr auto kRowPaintInterval = std::chrono::milliseconds(200);
constexpr UINT_PTR kPaintTimer = 1;

constexpr UINT kUncheckedImage = 1;
constexpr UINT kCheckedImage = 2;

UINT stateImageOf(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

} // namespace

Win32ListView::Win32ListView(HWND window, std::shared_ptr<EventRoutes> routes, int dpi)
    : WindowControl(window, std::move(routes)), dpi_(dpi), paintPace_(kRowPaintInterval)
{
    // The source keeps the marks: the list asks for the state image too.
    SendMessageW(window_, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    SetWindowSubclass(window_, subclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

// Clicks on a box and the Space key are answered here, before the list's own
// handling, which in owner-data mode would not know where the mark lives.
LRESULT CALLBACK Win32ListView::subclassProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR self)
{
    auto& view = *reinterpret_cast<Win32ListView*>(self);
    // Whoever asks the list anything, this program or another, gets the
    // current number of rows.
    if (message >= LVM_FIRST && message < LVM_FIRST + 0x100 && message != LVM_SETITEMCOUNT)
        view.showHeldRowCount();
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (view.onMouseDown(lParam))
            return 0;
        break;
    case WM_KEYDOWN:
        if (view.onKeyDown(wParam))
            return 0;
        break;
    case WM_CHAR:
        if (wParam == L' ')
            return 0;  // the Space key toggled the mark on its way down
        break;
    case LVM_SETITEMSTATE:
        return view.onSetItemState(wParam, *reinterpret_cast<const LVITEMW*>(lParam), lParam);
    case WM_TIMER:
        if (wParam == kPaintTimer) {
            view.resumePainting();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(list, subclassProc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

bool Win32ListView::onMouseDown(LPARAM where)
{
    LVHITTESTINFO hit{};
    hit.pt = POINT{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    const auto row = static_cast<int>(SendMessageW(window_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row < 0 || hit.iSubItem != 0 || (hit.flags & LVHT_ONITEMSTATEICON) == 0)
        return false;
    SetFocus(window_);
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    requestOtherMark(row);
    return true;
}

bool Win32ListView::onKeyDown(WPARAM key)
{
    if (key != VK_SPACE)
        return false;
    const auto row = static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row >= 0)
        requestOtherMark(row);
    return true;
}

// Another program (or this one) sets a row's state image: that is a request
// for the mark; the rest of the state (selection, focus) is the list's own.
LRESULT Win32ListView::onSetItemState(WPARAM row, const LVITEMW& item, LPARAM original)
{
    const UINT image = (item.stateMask & LVIS_STATEIMAGEMASK) ? stateImageOf(item.state) : 0;
    if (image == kUncheckedImage || image == kCheckedImage) {
        const auto target = static_cast<int>(row);
        const int first = target < 0 ? 0 : target;
        const int last = target < 0 ? itemCount() - 1 : target;
        for (int each = first; each <= last && each < itemCount(); ++each) {
            if (onCheckRequest && checked(each) != (image == kCheckedImage))
                onCheckRequest(each, image == kCheckedImage);
        }
    }
    LVITEMW rest = item;
    rest.stateMask &= ~LVIS_STATEIMAGEMASK;
    if (rest.stateMask == 0)
        return TRUE;
    return DefSubclassProc(window_, LVM_SETITEMSTATE, row,
                           rest.stateMask == item.stateMask ? original : reinterpret_cast<LPARAM>(&rest));
}

// The user's own click or key shows its mark at once, also amid a burst of
// changes that wait for the next paint.
void Win32ListView::requestOtherMark(int row)
{
    if (!onCheckRequest || row >= itemCount())
        return;
    onCheckRequest(row, !checked(row));
    SendMessageW(window_, LVM_REDRAWITEMS, static_cast<WPARAM>(row), row);
}

void Win32ListView::addColumn(const std::wstring& caption, int width)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(caption.c_str());
    column.cx = scaleToDpi(width, dpi_);
    column.iSubItem = columnCount();
    SendMessageW(window_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column.iSubItem), reinterpret_cast<LPARAM>(&column));
    designWidths_.push_back(width);
}

int Win32ListView::columnCount() const
{
    const auto header = reinterpret_cast<HWND>(SendMessageW(window_, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

void Win32ListView::setColumnOrder(const std::vector<int>& order)
{
    SendMessageW(window_, LVM_SETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
}

std::vector<int> Win32ListView::columnOrder() const
{
    std::vector<int> order(static_cast<std::size_t>(columnCount()));
    SendMessageW(window_, LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    return order;
}

void Win32ListView::setSource(const ListSource* source)
{
    source_ = source;
    rowCountChanged();
}

// Rows added in a burst are painted together, at most every 200 ms; an
// emptied list is painted at once. While the painting is held the list is
// not even told of the new rows (under Wine each LVM_SETITEMCOUNT costs a
// tenth of a millisecond, as much as reading the contact); it learns their
// number when the painting resumes or when anyone asks it anything.
void Win32ListView::rowCountChanged()
{
    const int count = source_ ? source_->rowCount() : 0;
    if (count == 0) {
        rowCountHeld_ = false;
        changedRows_.reset();
        resumePainting();
        SendMessageW(window_, LVM_SETITEMCOUNT, 0, 0);
        return;
    }
    if (paintLater()) {
        if (!paintingHeld_)
            SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
        paintingHeld_ = true;
        rowCountHeld_ = true;
        return;
    }
    SendMessageW(window_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void Win32ListView::showHeldRowCount()
{
    if (!rowCountHeld_)
        return;
    rowCountHeld_ = false;
    const int count = source_ ? source_->rowCount() : 0;
    SendMessageW(window_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

// A lookup and a code resolution change a row for every answer: the rows
// changed in a burst are painted together, as added rows are, and only
// they (the painting of the whole list held for new rows costs more).
void Win32ListView::rowChanged(int row)
{
    // Checked against the rows, not the list (checkRow): asking the list its
    // count would tell it of the rows held back, once per answer.
    if (!source_ || row < 0 || row >= source_->rowCount())
        throw std::out_of_range("list row out of range");
    if (paintLater()) {
        changedRows_ = changedRows_ ? RowSpan{std::min(changedRows_->first, row), std::max(changedRows_->last, row)}
                                    : RowSpan{row, row};
        return;
    }
    SendMessageW(window_, LVM_REDRAWITEMS, static_cast<WPARAM>(row), row);
}

// The first change after a quiet spell is painted at once; those that
// follow within the interval wait for the timer.
bool Win32ListView::paintLater()
{
    if (paintTimerSet_)
        return true;
    if (paintPace_.due()) {
        paintPace_.done();
        return false;
    }
    SetTimer(window_, kPaintTimer, static_cast<UINT>(kRowPaintInterval.count()), nullptr);
    paintTimerSet_ = true;
    return true;
}

void Win32ListView::resumePainting()
{
    KillTimer(window_, kPaintTimer);
    paintTimerSet_ = false;
    const std::optional<RowSpan> changed = std::exchange(changedRows_, std::nullopt);
    if (paintingHeld_ || changed)
        paintPace_.done();
    if (paintingHeld_) {
        showHeldRowCount();
        paintingHeld_ = false;
        SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(window_, nullptr, FALSE);
    } else if (changed) {
        redrawVisible(*changed);
    }
}

// Rows the list does not show need no painting, and a lookup soon works
// below the rows shown.
void Win32ListView::redrawVisible(RowSpan rows)
{
    const auto top = static_cast<int>(SendMessageW(window_, LVM_GETTOPINDEX, 0, 0));
    const auto shown = static_cast<int>(SendMessageW(window_, LVM_GETCOUNTPERPAGE, 0, 0));
    // The row partly shown below the last whole one counts as well.
    const int first = std::max(rows.first, top);
    const int last = std::min(rows.last, top + shown);
    if (first <= last)
        SendMessageW(window_, LVM_REDRAWITEMS, static_cast<WPARAM>(first), last);
}

int Win32ListView::itemCount() const
{
    return static_cast<int>(SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
}

void Win32ListView::checkRow(int row) const
{
    if (!source_ || row < 0 || row >= itemCount())
        throw std::out_of_range("list row out of range");
}

std::wstring Win32ListView::text(int row, int column) const
{
    checkRow(row);
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("list column out of range");
    return source_->cellText(row, column);
}

bool Win32ListView::checked(int row) const
{
    checkRow(row);
    return source_->rowChecked(row);
}

LRESULT Win32ListView::onNotify(NMHDR& header)
{
    switch (header.code) {
    case LVN_GETDISPINFOW:
        answerDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(header).item);
        break;
    case LVN_ITEMCHANGED:
        onItemChanged(reinterpret_cast<const NMLISTVIEW&>(header));
        break;
    default:
        break;
    }
    return 0;
}

void Win32ListView::answerDisplayInfo(LVITEMW& item) const
{
    if (!source_ || item.iItem < 0 || item.iItem >= source_->rowCount())
        return;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const std::wstring text = source_->cellText(item.iItem, item.iSubItem);
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
        text.copy(item.pszText, length);
        item.pszText[length] = L'\0';
    }
    if (item.mask & LVIF_STATE) {
        item.state = (item.state & ~LVIS_STATEIMAGEMASK)
                     | INDEXTOSTATEIMAGEMASK(source_->rowChecked(item.iItem) ? kCheckedImage : kUncheckedImage);
        item.stateMask |= LVIS_STATEIMAGEMASK;
    }
}

// The list keeps only selection and focus; their changes are reported as
// state changes.
void Win32ListView::onItemChanged(const NMLISTVIEW& change)
{
    if (!onChange)
        return;
    if (change.uChanged & LVIF_STATE)
        onChange(change.iItem, ItemChange::State);
    else if (change.uChanged & LVIF_TEXT)
        onChange(change.iItem, ItemChange::Text);
    else if (change.uChanged & LVIF_IMAGE)
        onChange(change.iItem, ItemChange::Image);
}

void Win32ListView::onDpiChanged(int dpi)
{
    dpi_ = dpi;
    for (std::size_t column = 0; column < designWidths_.size(); ++column) {
        SendMessageW(window_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(scaleToDpi(designWidths_[column], dpi), 0));
    }
}

} // namespace tokoroya::ui::win32
