#pragma once
// What the controls of one headless form share: their names in creation
// order, and the dispatch that runs event handlers as a message loop would.
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tokoroya::ui {
class Control;
} // namespace tokoroya::ui

namespace tokoroya::ui::headless {

class Widget;

// Where a handler's exception goes; the application shows it in its error box.
using ExceptionSink = std::function<void(const std::exception&)>;

class FormState {
public:
    explicit FormState(ExceptionSink showException) : showException_(std::move(showException)) {}

    struct Entry {
        Widget* widget;
        Control* control;
    };

    void add(Widget& widget, Control& control) { entries_.push_back({&widget, &control}); }
    void remove(const Widget& widget);
    const Entry* find(std::wstring_view name) const;
    const std::vector<Entry>& entries() const { return entries_; }

    // Runs an event handler the way the message dispatch does: an exception
    // that escapes it is shown and the program goes on.
    void dispatch(const std::function<void()>& handler) const;

private:
    ExceptionSink showException_;
    std::vector<Entry> entries_;
};

// Stands for an escaping object that is no std::exception.
class UnknownError : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

// Runs `handler`; what escapes it goes to `showException`.
void runReporting(const std::function<void()>& handler, const ExceptionSink& showException);

} // namespace tokoroya::ui::headless
