#pragma once
// The computer's one clock, and the one calendar date of the program: the
// standard library's std::chrono::year_month_day (days are counted with
// sys_days), written "yyyy/mm/dd" wherever the program shows or keeps one.
// Wall-clock times are local_seconds: the time as the user reads it, which
// names no zone.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tokoroya::platform {

// The local wall-clock time of this computer, to the second.
std::chrono::local_seconds localTimeNow();
// Today as the user's calendar shows it.
std::chrono::year_month_day todayLocal();
// Today in UTC.
std::chrono::year_month_day todayUtc();

// "yyyy/mm/dd": texts of this form compare byte by byte in date order.
std::string dateText(std::chrono::year_month_day date);
// A "yyyy/mm/dd" text of a real date, else nothing.
std::optional<std::chrono::year_month_day> parseDateText(std::string_view text);

} // namespace tokoroya::platform
