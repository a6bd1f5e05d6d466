#pragma once
// The list over the common list view: an owner-data list that asks the rows
// for what it paints, and paces its repaints (under Wine each costs
// milliseconds) so that rows added or changed in a burst are painted
// together.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Pace.h"
#include "ui/win32/Controls.h"

namespace tokoroya::ui::win32 {

// It asks its source for every text and check mark it paints or is asked
// for, so the rows exist once, in the source. A click on
// a row's box and the Space key ask onCheckRequest for the other mark; so
// does another program that sets a row's state image.
class Win32ListView final : public WindowControl<ListView> {
public:
    Win32ListView(HWND window, std::shared_ptr<EventRoutes> routes, int dpi);
    void addColumn(const std::wstring& caption, int width) override;
    int columnCount() const override;
    void setColumnOrder(const std::vector<int>& order) override;
    std::vector<int> columnOrder() const override;
    void setSource(const ListSource* source) override;
    void rowCountChanged() override;
    void rowChanged(int row) override;
    int itemCount() const override;
    std::wstring text(int row, int column) const override;
    bool checked(int row) const override;
    LRESULT onNotify(NMHDR& header) override;
    void onDpiChanged(int dpi) override;

private:
    static LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    bool onMouseDown(LPARAM where);
    bool onKeyDown(WPARAM key);
    LRESULT onSetItemState(WPARAM row, const LVITEMW& item, LPARAM original);
    void requestOtherMark(int row);
    void answerDisplayInfo(LVITEMW& item) const;
    void onItemChanged(const NMLISTVIEW& change);
    void checkRow(int row) const;
    // True when a change is to wait for the next paint (see kRowPaintInterval).
    bool paintLater();
    void resumePainting();
    struct RowSpan {
        int first;
        int last;
    };
    void redrawVisible(RowSpan rows);
    // Tells the list the rows added while its painting was held.
    void showHeldRowCount();

    const ListSource* source_ = nullptr;
    std::vector<int> designWidths_;  // column widths at 96 DPI
    int dpi_;
    bool paintTimerSet_ = false;  // changes wait for the timer
    bool paintingHeld_ = false;   // WM_SETREDRAW is off: rows were added
    bool rowCountHeld_ = false;   // rows were added that the list was not told of
    std::optional<RowSpan> changedRows_;  // rows changed since the last paint
    platform::Pace paintPace_;  // the first change after a quiet spell paints at once
};

} // namespace tokoroya::ui::win32
