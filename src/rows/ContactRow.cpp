/*
 * Measures how many full years a logged contact lies before a given day, after first parsing the
 * log's yy/mm/dd text into a checked calendar date.
 */
#include "rows/ContactRow.h"

#include <charconv>

namespace tokoroya::rows {
namespace {

// Two decimal digits at `at`, or -1.
int twoDigits(std::string_view text, std::size_t at)
{
    int value = -1;
    const char* first = text.data() + at;
    // from_chars reads exactly two characters. It accepts a minus sign, so -5 yields -5, which the
    // caller rejects as below zero; 5/ fails the end check.
    const auto [end, error] = std::from_chars(first, first + 2, value);
    return error == std::errc{} && end == first + 2 ? value : -1;
}

// The log's "yy/mm/dd" in the century window of the date pickers.
std::optional<std::chrono::year_month_day> contactDate(std::string_view stored)
{
    if (stored.size() != 8 || stored[2] != '/' || stored[5] != '/')
        return std::nullopt;
    const int year = twoDigits(stored, 0);
    const int month = twoDigits(stored, 3);
    const int dayOfMonth = twoDigits(stored, 6);
    if (year < 0 || month < 0 || dayOfMonth < 0)
        return std::nullopt;
    // Years 50 to 99 fall in the 1900s and 00 to 49 in the 2000s: 49 gives 2049, and 50 gives
    // 1950.
    const std::chrono::year_month_day date{std::chrono::year{year > 49 ? 1900 + year : 2000 + year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(dayOfMonth)}};
    // ok() rejects impossible dates, such as 23/02/30 or a month of 13.
    if (!date.ok())
        return std::nullopt;
    return date;
}

} // namespace

int yearsBefore(std::string_view storedDate, std::chrono::year_month_day day)
{
    const auto date = contactDate(storedDate);
    if (!date)
        return 0;
    using std::chrono::month_day;
    const month_day anniversary{date->month(), date->day()};
    const month_day dayOfYear{day.month(), day.day()};
    int years = static_cast<int>(day.year()) - static_cast<int>(date->year());
    // Before this year's anniversary, one year is taken off: a contact on 22/05/10 seen on
    // 2024-05-09 gives 2 - 1 = 1.
    if (dayOfYear < anniversary)
        --years;
    // One full year to the day is not more than a year.
    if (years < 1 || (years == 1 && dayOfYear == anniversary))
        return 0;
    return years;
}

} // namespace tokoroya::rows
