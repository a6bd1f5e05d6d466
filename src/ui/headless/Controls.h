#pragma once
// The headless controls: every value in memory, and user actions for tests.
// A user action reaches a control only when the control and every panel it
// sits on are enabled and visible, as with real controls; it returns false
// when it could not. Events run through the form's dispatch, so an
// exception escaping a handler is shown and the program goes on.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ui/Widgets.h"
#include "ui/headless/FormState.h"

namespace tokoroya::ui::headless {

enum class Kind { Panel, Label, Button, CheckBox, Edit, DatePicker, ListView, StatusBar };

// The state every headless control has, whatever its kind.
class Widget {
public:
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    Kind kind() const { return kind_; }
    const std::wstring& name() const { return spec_.name; }
    const std::wstring& hint() const { return spec_.hint; }
    // The caption the control was created with.
    const std::wstring& createdCaption() const { return spec_.caption; }
    // Name of the panel the control sits on; empty on the form itself.
    const std::wstring& parentName() const { return parentName_; }
    // Buttons, check boxes, edits, pickers and lists take the keyboard focus.
    bool takesFocus() const;
    // Enabled and visible, and so is every panel it sits on.
    bool reachable() const;

protected:
    Widget(std::shared_ptr<FormState> form, Kind kind, ControlSpec spec, std::wstring parentName);
    ~Widget();

    // Registers the control under its name; called once the object is whole.
    void registerAs(Control& control);
    void raise(const std::function<void()>& handler) const { form_->dispatch(handler); }

    std::shared_ptr<FormState> form_;
    Kind kind_;
    ControlSpec spec_;
    std::wstring parentName_;
    bool enabled_;
    bool visible_;
};

// Implements the Control part of interface `Base` over Widget.
template <class Base>
class ControlOf : public Base, public Widget {
public:
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool enabled() const override { return enabled_; }
    bool visible() const override { return visible_; }
    Bounds bounds() const override { return spec_.bounds; }

protected:
    ControlOf(std::shared_ptr<FormState> form, Kind kind, ControlSpec spec, std::wstring parentName)
        : Widget(std::move(form), kind, std::move(spec), std::move(parentName))
    {
        registerAs(*this);
    }
};

class Panel final : public ControlOf<ui::Panel> {
public:
    Panel(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName);
};

class Label final : public ControlOf<ui::Label> {
public:
    Label(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName);
    const std::wstring& caption() const { return spec_.caption; }
};

class Button final : public ControlOf<ui::Button> {
public:
    Button(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName);
    const std::wstring& caption() const { return spec_.caption; }

    // The user clicks the button.
    bool click();
};

class CheckBox final : public ControlOf<ui::CheckBox> {
public:
    CheckBox(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName, bool checked,
             bool captionLeft);
    const std::wstring& caption() const { return spec_.caption; }
    bool captionLeft() const { return captionLeft_; }

    bool checked() const override { return checked_; }
    void setChecked(bool checked) override { checked_ = checked; }

    // The user clicks the box: it toggles, then onClick runs.
    bool click();

private:
    bool checked_;
    bool captionLeft_;
};

class Edit final : public ControlOf<ui::Edit> {
public:
    Edit(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName, int maxLength);
    int maxLength() const { return maxLength_; }

    std::wstring text() const override { return text_; }
    void setText(const std::wstring& text) override { text_ = text; }

    // The user replaces the whole text by typing `typed`: letters become
    // upper case, and what goes beyond the length limit is not taken.
    bool type(const std::wstring& typed);

private:
    int maxLength_;
    std::wstring text_;
};

class DatePicker final : public ControlOf<ui::DatePicker> {
public:
    DatePicker(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName,
               std::wstring format);
    const std::wstring& format() const { return format_; }
    std::chrono::year_month_day earliest() const { return earliest_; }
    std::chrono::year_month_day latest() const { return latest_; }

    // Until a date is set the picker holds year_month_day{}, which is no date.
    std::chrono::year_month_day date() const override { return date_; }
    // A date outside the range, or none of the calendar, is refused and the
    // picker keeps its date.
    void setDate(std::chrono::year_month_day date) override;
    void setRange(std::chrono::year_month_day earliest, std::chrono::year_month_day latest) override;
    void notifyChanged(std::chrono::year_month_day date) override;

    // The user picks `date` in the calendar; dates outside the range cannot
    // be picked.
    bool pick(std::chrono::year_month_day date);
    // The user closes the drop-down calendar.
    bool closeUp();

private:
    bool accepts(std::chrono::year_month_day date) const;

    std::wstring format_;
    std::chrono::year_month_day date_{};
    std::chrono::year_month_day earliest_ = std::chrono::year{1601} / 1 / 1;
    std::chrono::year_month_day latest_ = std::chrono::year{9999} / 12 / 31;
};

class ListView final : public ControlOf<ui::ListView> {
public:
    struct Column {
        std::wstring caption;
        int width;
    };

    ListView(std::shared_ptr<FormState> form, ControlSpec spec, FontFace font);
    FontFace font() const { return font_; }
    const std::vector<Column>& columns() const { return columns_; }

    void addColumn(const std::wstring& caption, int width) override;
    int columnCount() const override { return static_cast<int>(columns_.size()); }
    // An order that is not one of every column throws std::invalid_argument.
    void setColumnOrder(const std::vector<int>& order) override;
    std::vector<int> columnOrder() const override;
    void setSource(const ListSource* source) override;
    void rowCountChanged() override;
    void rowChanged(int row) override;
    // The rows as last announced by rowCountChanged().
    int itemCount() const override { return itemCount_; }
    // A row or column that does not exist throws std::out_of_range.
    std::wstring text(int row, int column) const override;
    bool checked(int row) const override;

    // The user clicks the row's check box: onCheckRequest asks for the
    // other mark.
    bool toggleCheck(int row);
    // The user selects the row: the rows whose selection changes report a
    // state change; no mark changes.
    bool select(int row);

private:
    void checkRow(int row) const;
    void raiseStateChange(int row);

    FontFace font_;
    std::vector<Column> columns_;
    std::vector<int> order_;  // empty: as added
    const ListSource* source_ = nullptr;
    int itemCount_ = 0;
    int selectedRow_ = -1;
};

class StatusBar final : public ControlOf<ui::StatusBar> {
public:
    StatusBar(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName);

    std::wstring simpleText() const override { return text_; }
    void setSimpleText(const std::wstring& text) override
    {
        text_ = text;
        history_.push_back(text);
    }

    // Every text the bar was given, in order, including those that a later
    // one replaced before anybody could read them.
    const std::vector<std::wstring>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

private:
    std::wstring text_;
    std::vector<std::wstring> history_;
};

// The headless control behind an interface reference; throws std::bad_cast
// for a control of another back end.
Panel& asHeadless(ui::Panel& control);
Label& asHeadless(ui::Label& control);
Button& asHeadless(ui::Button& control);
CheckBox& asHeadless(ui::CheckBox& control);
Edit& asHeadless(ui::Edit& control);
DatePicker& asHeadless(ui::DatePicker& control);
ListView& asHeadless(ui::ListView& control);
StatusBar& asHeadless(ui::StatusBar& control);

} // namespace tokoroya::ui::headless
