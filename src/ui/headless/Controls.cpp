/*
 * Gives the headless controls their shared state and their user actions. Each control registers
 * itself in its form's FormState when its construction completes and removes itself when
 * destroyed, so the entries hold exactly the live controls in creation order. A user action first
 * checks reachable, which follows parent panel names through FormState::find, then changes the
 * control's state and raises events through FormState::dispatch. Dispatch goes through
 * runReporting, which hands any exception to the form's sink. ListView reads cells and marks from
 * its ListSource and keeps only the row count and the selection.
 */
#include "ui/headless/Controls.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace tokoroya::ui::headless {

// --- FormState ------------------------------------------------------------

void FormState::remove(const Widget& widget)
{
    // Matches by address, so removal takes out this control even when another one has the same
    // name.
    std::erase_if(entries_, [&](const Entry& entry) { return entry.widget == &widget; });
}

const FormState::Entry* FormState::find(std::wstring_view name) const
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.widget->name() == name; });
    return found == entries_.end() ? nullptr : &*found;
}

void FormState::dispatch(const std::function<void()>& handler) const { runReporting(handler, showException_); }

void runReporting(const std::function<void()>& handler, const ExceptionSink& showException)
{
    // An empty handler is skipped, so raise(onClick) with no handler set does nothing.
    if (!handler)
        return;
    try {
        handler();
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        // A thrown value that is no std::exception is reported as UnknownError, so the sink still
        // receives a std::exception.
        showException(UnknownError{});
    }
}

// --- Widget -----------------------------------------------------------------

Widget::Widget(std::shared_ptr<FormState> form, Kind kind, ControlSpec spec, std::wstring parentName)
    : form_(std::move(form)),
      kind_(kind),
      spec_(std::move(spec)),
      parentName_(std::move(parentName)),
      enabled_(spec_.enabled),
      visible_(spec_.visible)
{
}

// Removing the entry here keeps FormState from holding a pointer to a destroyed control. form_ is
// shared, so the state outlives the Form if the controls do.
Widget::~Widget() { form_->remove(*this); }

// ControlOf calls this from its constructor body, after the Widget part is complete.
void Widget::registerAs(Control& control) { form_->add(*this, control); }

bool Widget::takesFocus() const
{
    switch (kind_) {
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Edit:
    case Kind::DatePicker:
    case Kind::ListView:
        return true;
    case Kind::Panel:
    case Kind::Label:
    case Kind::StatusBar:
        return false;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

bool Widget::reachable() const
{
    // The check repeats up the panel chain: a button on panel A, which sits on panel B, is
    // unreachable while B is disabled or hidden.
    if (!enabled_ || !visible_)
        return false;
    if (parentName_.empty())
        return true;
    const FormState::Entry* parent = form_->find(parentName_);
    // A parent name that matches no registered control, for example a destroyed panel, makes the
    // control unreachable.
    return parent && parent->widget->reachable();
}

// --- Panel, Label, Button ---------------------------------------------------

Panel::Panel(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName)
    : ControlOf(std::move(form), Kind::Panel, std::move(spec), std::move(parentName))
{
}

Label::Label(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName)
    : ControlOf(std::move(form), Kind::Label, std::move(spec), std::move(parentName))
{
}

Button::Button(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName)
    : ControlOf(std::move(form), Kind::Button, std::move(spec), std::move(parentName))
{
}

bool Button::click()
{
    if (!reachable())
        return false;
    raise(onClick);
    return true;
}

// --- CheckBox ---------------------------------------------------------------

CheckBox::CheckBox(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName, bool checked,
                   bool captionLeft)
    : ControlOf(std::move(form), Kind::CheckBox, std::move(spec), std::move(parentName)),
      checked_(checked),
      captionLeft_(captionLeft)
{
}

bool CheckBox::click()
{
    if (!reachable())
        return false;
    // Toggled before onClick runs, so the handler reads the new state.
    checked_ = !checked_;
    raise(onClick);
    return true;
}

// --- Edit -------------------------------------------------------------------

namespace {

// As an upper-case edit control converts typed letters: ASCII and full-width.
wchar_t toUpperLetter(wchar_t c)
{
    if (c >= L'a' && c <= L'z')
        return static_cast<wchar_t>(c - L'a' + L'A');
    // Full-width lower-case letters move by the same offset to the full-width upper-case block;
    // every other character is kept.
    if (c >= L'\xFF41' && c <= L'\xFF5A')
        return static_cast<wchar_t>(c - L'\xFF41' + L'\xFF21');
    return c;
}

} // namespace

Edit::Edit(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName, int maxLength)
    : ControlOf(std::move(form), Kind::Edit, std::move(spec), std::move(parentName)),
      maxLength_(maxLength),
      text_(spec_.caption)
{
}

bool Edit::type(const std::wstring& typed)
{
    if (!reachable())
        return false;
    // The text is cut before letters are changed: with maxLength 3, typing "abcd" gives "ABC". A
    // negative limit counts as 0 and empties the text. An unreachable edit keeps its old text.
    std::wstring taken = typed.substr(0, static_cast<std::size_t>(std::max(maxLength_, 0)));
    std::transform(taken.begin(), taken.end(), taken.begin(), toUpperLetter);
    text_ = std::move(taken);
    return true;
}

// --- DatePicker -------------------------------------------------------------

DatePicker::DatePicker(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName,
                       std::wstring format)
    : ControlOf(std::move(form), Kind::DatePicker, std::move(spec), std::move(parentName)),
      format_(std::move(format))
{
}

bool DatePicker::accepts(std::chrono::year_month_day date) const
{
    // year_month_day{} fails ok() and is refused. Both bounds are inclusive.
    return date.ok() && date >= earliest_ && date <= latest_;
}

void DatePicker::setDate(std::chrono::year_month_day date)
{
    // A refused date is dropped silently, and no event is raised.
    if (accepts(date))
        date_ = date;
}

void DatePicker::setRange(std::chrono::year_month_day earliest, std::chrono::year_month_day latest)
{
    // The held date is not checked against the new range; only later setDate and pick calls use
    // the new bounds.
    earliest_ = earliest;
    latest_ = latest;
}

void DatePicker::notifyChanged(std::chrono::year_month_day date)
{
    setDate(date);
    // onChange runs whether or not setDate took the date.
    raise(onChange);
}

bool DatePicker::pick(std::chrono::year_month_day date)
{
    // Unlike notifyChanged, a refused pick raises nothing and keeps the date.
    if (!reachable() || !accepts(date))
        return false;
    date_ = date;
    raise(onChange);
    return true;
}

bool DatePicker::closeUp()
{
    if (!reachable())
        return false;
    raise(onCloseUp);
    return true;
}

// --- ListView ---------------------------------------------------------------

ListView::ListView(std::shared_ptr<FormState> form, ControlSpec spec, FontFace font)
    : ControlOf(std::move(form), Kind::ListView, std::move(spec), std::wstring{}), font_(font)
{
}

void ListView::addColumn(const std::wstring& caption, int width)
{
    columns_.push_back({caption, width});
    // A column added later is shown last, as the common control shows it.
    if (!order_.empty())
        order_.push_back(columnCount() - 1);
}

void ListView::setColumnOrder(const std::vector<int>& order)
{
    std::vector<int> sorted = order;
    // The sorted copy must read 0, 1, 2 and so on: {2,0,1} passes, but {0,0,2} fails at index 1.
    // The size check rejects {1,0} when there are three columns.
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] != static_cast<int>(i))
            throw std::invalid_argument("the order does not hold every column once");
    }
    if (sorted.size() != columns_.size())
        throw std::invalid_argument("the order does not hold every column once");
    order_ = order;
}

std::vector<int> ListView::columnOrder() const
{
    if (!order_.empty())
        return order_;
    std::vector<int> asAdded(columns_.size());
    std::iota(asAdded.begin(), asAdded.end(), 0);
    return asAdded;
}

void ListView::setSource(const ListSource* source)
{
    source_ = source;
    rowCountChanged();
}

void ListView::rowCountChanged()
{
    // Without a source there are no rows. A selection past the new end is dropped without a
    // state-change event.
    itemCount_ = source_ ? source_->rowCount() : 0;
    if (selectedRow_ >= itemCount_)
        selectedRow_ = -1;
}

// Only checks the row; cells and marks are read from the source on each call.
void ListView::rowChanged(int row) { checkRow(row); }

void ListView::checkRow(int row) const
{
    // Checks against the count from the last rowCountChanged, not the source's current count.
    if (row < 0 || row >= itemCount_)
        throw std::out_of_range("list row out of range");
}

std::wstring ListView::text(int row, int column) const
{
    checkRow(row);
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("list column out of range");
    // source_ is set here, because without a source itemCount_ is 0 and checkRow has already
    // thrown.
    return source_->cellText(row, column);
}

bool ListView::checked(int row) const
{
    checkRow(row);
    return source_->rowChecked(row);
}

void ListView::raiseStateChange(int row)
{
    // onChange takes arguments, so it is wrapped in a lambda that checks it before calling.
    raise([this, row] {
        if (onChange)
            onChange(row, ItemChange::State);
    });
}

bool ListView::toggleCheck(int row)
{
    if (!reachable() || row < 0 || row >= itemCount())
        return false;
    // Asks for the opposite of the source's current mark. The view changes nothing itself; the
    // handler must update the source.
    const bool mark = !checked(row);
    raise([this, row, mark] {
        if (onCheckRequest)
            onCheckRequest(row, mark);
    });
    return true;
}

bool ListView::select(int row)
{
    if (!reachable() || row < 0 || row >= itemCount())
        return false;
    // Selecting the row that is already selected succeeds and raises no events.
    if (row == selectedRow_)
        return true;
    const int previous = selectedRow_;
    selectedRow_ = row;
    // The old row is reported before the new one: going from row 2 to row 5 reports 2, then 5.
    if (previous >= 0)
        raiseStateChange(previous);
    raiseStateChange(row);
    return true;
}

// --- StatusBar --------------------------------------------------------------

StatusBar::StatusBar(std::shared_ptr<FormState> form, ControlSpec spec, std::wstring parentName)
    : ControlOf(std::move(form), Kind::StatusBar, std::move(spec), std::move(parentName))
{
}

// --- casts ------------------------------------------------------------------

Panel& asHeadless(ui::Panel& control) { return dynamic_cast<Panel&>(control); }
Label& asHeadless(ui::Label& control) { return dynamic_cast<Label&>(control); }
Button& asHeadless(ui::Button& control) { return dynamic_cast<Button&>(control); }
CheckBox& asHeadless(ui::CheckBox& control) { return dynamic_cast<CheckBox&>(control); }
Edit& asHeadless(ui::Edit& control) { return dynamic_cast<Edit&>(control); }
DatePicker& asHeadless(ui::DatePicker& control) { return dynamic_cast<DatePicker&>(control); }
ListView& asHeadless(ui::ListView& control) { return dynamic_cast<ListView&>(control); }
StatusBar& asHeadless(ui::StatusBar& control) { return dynamic_cast<StatusBar&>(control); }

} // namespace tokoroya::ui::headless
