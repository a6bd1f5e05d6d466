/*
 * Formats a local time, to the second, as text in two layouts that differ only in their
 * separators, one for file names and one for people.
 */
#include "writeback/LocalTime.h"

#include <cstdio>

namespace tokoroya::writeback {
namespace {

using namespace std::chrono;

// The stamp's six numbers in `form`: year, month, day, hour, minute, second.
std::string stamp(const char* form, LocalTime time)
{
    // The time is floored to its day; the rest is the time of day, which hh_mm_ss splits, so
    // 13:05:09 gives 13, 5 and 9.
    const local_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<seconds> clock{time - day};
    char text[80];
    std::snprintf(text, sizeof text, form, static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return text;
}

} // namespace

// For example, "20240101-130509" has fifteen characters, the length isBackupFileName checks for.
std::string compactStamp(LocalTime time) { return stamp("%04d%02u%02u-%02d%02d%02d", time); }

std::string readableStamp(LocalTime time) { return stamp("%04d/%02u/%02u %02d:%02d:%02d", time); }

} // namespace tokoroya::writeback
