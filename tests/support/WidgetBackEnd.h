#pragma once
// One widget back end as the contract tests drive it: its application, and
// the user's actions as they reach a control of that back end (the headless
// twin's own, or the messages a real control gets from a user).
#include <memory>
#include <string>

#include "ui/Widgets.h"

namespace tokoroya::test {

class WidgetBackEnd {
public:
    virtual ~WidgetBackEnd() = default;

    virtual ui::Application& application() = 0;

    // Each returns false when the action could not reach the control: the
    // control, or a panel it sits on, is disabled or hidden.
    virtual bool click(ui::Button& button) = 0;
    virtual bool click(ui::CheckBox& box) = 0;
    // Replaces the edit's whole text by typing `typed`, key by key.
    virtual bool type(ui::Edit& edit, const std::wstring& typed) = 0;
    // Picks `date` in the picker's calendar.
    virtual bool pick(ui::DatePicker& picker, std::chrono::year_month_day date) = 0;
    // Clicks the check box of `row`.
    virtual bool clickRowBox(ui::ListView& list, int row) = 0;
};

using WidgetBackEndFactory = std::unique_ptr<WidgetBackEnd> (*)();

} // namespace tokoroya::test
