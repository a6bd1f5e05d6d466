#pragma once
// The widgets over the common controls: thin typed wrappers over a child
// window that they do not own (the window goes with its parent). Each
// registers itself for the notifications of its window.
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Widgets.h"
#include "ui/win32/EventRoutes.h"

namespace tokoroya::ui::win32 {

// Place of a window within its parent's client area, in pixels.
Bounds boundsInParent(HWND window);
std::wstring windowText(HWND window);

template <typename Interface>
class WindowControl : public Interface, public EventTarget {
public:
    WindowControl(HWND window, std::shared_ptr<EventRoutes> routes) : window_(window), routes_(std::move(routes))
    {
        routes_->add(window_, *this);
    }
    ~WindowControl() override { routes_->remove(window_); }
    WindowControl(const WindowControl&) = delete;
    WindowControl& operator=(const WindowControl&) = delete;

    void setEnabled(bool enabled) override { EnableWindow(window_, enabled ? TRUE : FALSE); }
    // The control's own flags: a control on a hidden or disabled panel keeps them.
    bool enabled() const override { return (style() & WS_DISABLED) == 0; }
    bool visible() const override { return (style() & WS_VISIBLE) != 0; }
    Bounds bounds() const override { return boundsInParent(window_); }

    HWND handle() const noexcept { return window_; }

protected:
    LONG_PTR style() const { return GetWindowLongPtrW(window_, GWL_STYLE); }

    HWND window_;

private:
    std::shared_ptr<EventRoutes> routes_;
};

class Win32Panel final : public WindowControl<Panel> {
public:
    Win32Panel(HWND window, std::shared_ptr<EventRoutes> routes, Bounds design);
    // Size at 96 DPI, as created.
    Size designSize() const { return Size{design_.width, design_.height}; }
    // Disabling the panel that holds the keyboard focus hands the focus to
    // the window itself, so keys typed meanwhile reach the form.
    void setEnabled(bool enabled) override;

private:
    Bounds design_;
};

class Win32Label final : public WindowControl<Label> {
public:
    using WindowControl::WindowControl;
};

class Win32Button final : public WindowControl<Button> {
public:
    using WindowControl::WindowControl;
    void onCommand(int notifyCode) override;
};

class Win32CheckBox final : public WindowControl<CheckBox> {
public:
    using WindowControl::WindowControl;
    bool checked() const override;
    void setChecked(bool checked) override;
    void onCommand(int notifyCode) override;
};

class Win32Edit final : public WindowControl<Edit> {
public:
    using WindowControl::WindowControl;
    std::wstring text() const override;
    void setText(const std::wstring& text) override;
};

class Win32DatePicker final : public WindowControl<DatePicker> {
public:
    using WindowControl::WindowControl;
    std::chrono::year_month_day date() const override;
    void setDate(std::chrono::year_month_day date) override;
    void setRange(std::chrono::year_month_day earliest, std::chrono::year_month_day latest) override;
    void notifyChanged(std::chrono::year_month_day date) override;
    LRESULT onNotify(NMHDR& header) override;

private:
    void takeNotifiedDate(const NMDATETIMECHANGE& change);

    bool settingDate_ = false;  // a change notification meanwhile is our own doing
};

// An owner-data list: it asks its source for every text and check mark it
// paints or is asked for, so the rows exist once, in the source. A click on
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
    std::chrono::steady_clock::time_point paintedAt_{};
};

// The bar keeps its simple text itself: readers (SB_GETTEXT*, WM_GETTEXT*,
// from this program or another) get it from there.
class Win32StatusBar final : public WindowControl<StatusBar> {
public:
    Win32StatusBar(HWND window, std::shared_ptr<EventRoutes> routes);
    std::wstring simpleText() const override;
    void setSimpleText(const std::wstring& text) override;

private:
    static LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    std::wstring text_;
};

} // namespace tokoroya::ui::win32
