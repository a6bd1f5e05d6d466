#pragma once
// The small widget layer the window's handlers are written against. Two back
// ends implement it: win32 (the real common controls) and headless (memory
// only, for tests). Texts cross this boundary as UTF-16 (std::wstring);
// everything behind it is Shift-JIS.
//
// Places and sizes are pixels at 96 DPI; the win32 back end scales them to
// the monitor. Setting a value from code never raises the control's event,
// except a list view's check mark, which raises the change event at once,
// on the same thread, before the call returns.
#include <chrono>
#include <compare>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WakeSignal.h"
#include "ui/Geometry.h"

namespace tokoroya::ui {

enum class FontFace { Gothic, Mincho };  // "ＭＳ ゴシック", "ＭＳ 明朝"

// What every control is created from.
struct ControlSpec {
    std::wstring name;     // the control's name, e.g. L"Button1"
    Bounds bounds;         // within its parent
    std::wstring caption;  // caption or initial text
    std::wstring hint;     // tooltip; empty for none
    bool enabled = true;
    bool visible = true;
    int id = 0;            // how other programs find the control; 0 for none
};

class Control {
public:
    virtual ~Control() = default;
    // The control's own Enabled flag. A control on a disabled panel keeps its
    // flag but takes no input until the panel is enabled again.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual bool visible() const = 0;
    // Actual place within the parent, in the monitor's pixels.
    virtual Bounds bounds() const = 0;
};

class Panel : public Control {};
class Label : public Control {};

class Button : public Control {
public:
    std::function<void()> onClick;
};

class CheckBox : public Control {
public:
    virtual bool checked() const = 0;
    virtual void setChecked(bool checked) = 0;
    std::function<void()> onClick;  // after a user's click has toggled the box
};

class Edit : public Control {
public:
    virtual std::wstring text() const = 0;
    virtual void setText(const std::wstring& text) = 0;
};

// Its dates are the standard calendar's; a picker that shows no date gives
// std::chrono::year_month_day{}, which is no date (!ok()).
class DatePicker : public Control {
public:
    virtual std::chrono::year_month_day date() const = 0;
    virtual void setDate(std::chrono::year_month_day date) = 0;
    virtual void setRange(std::chrono::year_month_day earliest, std::chrono::year_month_day latest) = 0;
    // Delivers a date-time change notification carrying `date`, exactly as
    // the control sends one after a user change: the picker takes the date
    // and raises onChange.
    virtual void notifyChanged(std::chrono::year_month_day date) = 0;
    std::function<void()> onChange;   // the user (or a change notification) changed the date
    std::function<void()> onCloseUp;  // the drop-down calendar closed
};

enum class ItemChange { Text, Image, State };

// What a list view shows: rows kept elsewhere, asked for as they are painted
// or read.
class ListSource {
public:
    virtual ~ListSource() = default;
    virtual int rowCount() const = 0;
    virtual std::wstring cellText(int row, int column) const = 0;
    virtual bool rowChecked(int row) const = 0;
};

// Report list with a check box in front of every row, showing a ListSource
// and keeping no copy of it. Column 0 is the row's caption; columns 1.. are
// its sub-items.
class ListView : public Control {
public:
    virtual void addColumn(const std::wstring& caption, int width) = 0;
    virtual int columnCount() const = 0;
    // The order the columns are shown in, left to right, as column numbers;
    // columns keep their numbers (text() and the source's cellText()).
    virtual void setColumnOrder(const std::vector<int>& order) = 0;
    virtual std::vector<int> columnOrder() const = 0;
    // The rows to show; null for none. The source must outlive the view or
    // be replaced first.
    virtual void setSource(const ListSource* source) = 0;
    // The source gained or lost rows.
    virtual void rowCountChanged() = 0;
    // A row's texts or check mark changed in the source.
    virtual void rowChanged(int row) = 0;

    // What the list shows now.
    virtual int itemCount() const = 0;
    virtual std::wstring text(int row, int column) const = 0;
    virtual bool checked(int row) const = 0;

    // The user ticked or cleared a row's box (a click on it, the Space key,
    // or another program setting the state image). The list does not change
    // the mark itself: the owner of the rows does, and tells the list.
    std::function<void(int row, bool checked)> onCheckRequest;
    // Some other state of a row changed (selection, focus).
    std::function<void(int row, ItemChange change)> onChange;
};

class StatusBar : public Control {
public:
    virtual std::wstring simpleText() const = 0;
    virtual void setSimpleText(const std::wstring& text) = 0;
};

// The main window.
class Form {
public:
    virtual ~Form() = default;
    virtual void setCaption(const std::wstring& caption) = 0;
    virtual std::wstring caption() const = 0;
    // Top-left corner of the window on the screen.
    virtual Point screenOrigin() const = 0;
    virtual void show() = 0;
    // Asks the window to close, as the user's close button does.
    virtual void close() = 0;

    virtual std::unique_ptr<Panel> addPanel(const ControlSpec& spec) = 0;
    virtual std::unique_ptr<StatusBar> addStatusBar(Panel& parent, const ControlSpec& spec) = 0;
    virtual std::unique_ptr<ListView> addListView(const ControlSpec& spec, FontFace font) = 0;
    virtual std::unique_ptr<Label> addLabel(Panel& parent, const ControlSpec& spec) = 0;
    virtual std::unique_ptr<Button> addButton(Panel& parent, const ControlSpec& spec) = 0;
    // `captionLeft`: the caption stands left of the box.
    virtual std::unique_ptr<CheckBox> addCheckBox(Panel& parent, const ControlSpec& spec, bool checked,
                                                  bool captionLeft = false) = 0;
    // One-line edit that forces upper case and takes at most `maxLength` characters.
    virtual std::unique_ptr<Edit> addUpperCaseEdit(Panel& parent, const ControlSpec& spec, int maxLength) = 0;
    // Date picker showing `format` (e.g. L"yyyy/MM/dd"), without a check box.
    virtual std::unique_ptr<DatePicker> addDatePicker(Panel& parent, const ControlSpec& spec,
                                                      const std::wstring& format) = 0;

    std::function<void(wchar_t key)> onKeyPress;  // keys that reach the window itself
    // F5 pressed anywhere in the window (the usual key for "show again").
    std::function<void()> onRefreshKey;
    // The user or close() asks the window to close; answer false to keep it
    // open for now.
    std::function<bool()> onCloseQuery;
    std::function<void()> onClose;  // the window is closing
};

class Application {
public:
    virtual ~Application() = default;
    virtual std::unique_ptr<Form> createForm(const std::wstring& caption, Size clientSize) = 0;
    // One pass over the pending messages (repaint and input), then returns.
    virtual void processMessages() = 0;
    // Returns when `signal` is notified, a message arrives or `timeout`
    // passed, whichever comes first. Does not process the messages.
    virtual void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) = 0;
    // A confirmation box (OK and Cancel) whose top-left corner is at `where`
    // on the screen; true when it was closed with OK.
    virtual bool confirm(Point where, const std::wstring& text, const std::wstring& caption) = 0;
    // SM_CXFULLSCREEN and SM_CYFULLSCREEN.
    virtual Size fullScreenClientSize() const = 0;
    // The standard error box for an exception no handler expected.
    virtual void showException(const std::exception& error) = 0;
    // Full path of the program file, UTF-16.
    virtual std::wstring programPath() const = 0;
    // The Shift key was held down when the message being handled (a click)
    // was sent.
    virtual bool shiftKeyDown() const = 0;
    // Runs the message loop until the main form has closed.
    virtual void run() = 0;

    // Progress of a long operation on the main window's task-bar button:
    // `done` of `total`, the error state (the operation stopped on a
    // failure; the bar keeps its last value), or nothing. Where the platform
    // shows no progress there, nothing happens.
    virtual void setProgress(int done, int total) = 0;
    virtual void setProgressError() = 0;
    virtual void clearProgress() = 0;
};

} // namespace tokoroya::ui
