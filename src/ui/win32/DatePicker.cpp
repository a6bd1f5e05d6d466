#include "ui/win32/DatePicker.h"

#include <utility>

namespace tokoroya::ui::win32 {
namespace {

SYSTEMTIME systemTimeOf(std::chrono::year_month_day date)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(static_cast<int>(date.year()));
    time.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    time.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    return time;
}

std::chrono::year_month_day dateOf(const SYSTEMTIME& time)
{
    return std::chrono::year{time.wYear} / time.wMonth / time.wDay;
}

// Flips a flag for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), before_(std::exchange(flag, true)) {}
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

} // namespace

std::chrono::year_month_day Win32DatePicker::date() const
{
    SYSTEMTIME time{};
    if (SendMessageW(window_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID)
        return std::chrono::year_month_day{};
    return dateOf(time);
}

void Win32DatePicker::setDate(std::chrono::year_month_day date)
{
    const FlagScope setting(settingDate_);
    SYSTEMTIME time = systemTimeOf(date);
    SendMessageW(window_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

void Win32DatePicker::setRange(std::chrono::year_month_day earliest, std::chrono::year_month_day latest)
{
    SYSTEMTIME range[2] = {systemTimeOf(earliest), systemTimeOf(latest)};
    SendMessageW(window_, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
}

void Win32DatePicker::notifyChanged(std::chrono::year_month_day date)
{
    setDate(date);
    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = window_;
    change.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window_));
    change.nmhdr.code = DTN_DATETIMECHANGE;
    change.dwFlags = GDT_VALID;
    change.st = systemTimeOf(date);
    SendMessageW(GetParent(window_), WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

LRESULT Win32DatePicker::onNotify(NMHDR& header)
{
    switch (header.code) {
    case DTN_DATETIMECHANGE:
        if (!settingDate_)
            takeNotifiedDate(reinterpret_cast<const NMDATETIMECHANGE&>(header));
        break;
    case DTN_CLOSEUP:
        if (onCloseUp)
            onCloseUp();
        break;
    default:
        break;
    }
    return 0;
}

// The control notifies after it took a user's date. A notification that did
// not come from the control (notifyChanged, or a program driving the window)
// carries a date the control does not show yet: the control takes it first,
// and a date it refuses (outside its range) changes nothing.
void Win32DatePicker::takeNotifiedDate(const NMDATETIMECHANGE& change)
{
    if (change.dwFlags != GDT_VALID)
        return;
    const std::chrono::year_month_day notified = dateOf(change.st);
    if (date() != notified) {
        setDate(notified);
        if (date() != notified)
            return;
    }
    if (onChange)
        onChange();
}

} // namespace tokoroya::ui::win32
