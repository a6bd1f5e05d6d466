#pragma once
// The date picker over the common control: a date in the picker's range,
// set by the program without a change event, and a change event for the
// user's dates and for notifications another program sends.
#include <windows.h>

#include <commctrl.h>

#include <chrono>

#include "ui/win32/Controls.h"

namespace tokoroya::ui::win32 {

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

} // namespace tokoroya::ui::win32
