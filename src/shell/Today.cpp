/*
 * Reads the system clock once per call and turns it into a calendar date, in UTC or in local time,
 * using each platform's reentrant time conversion.
 */
#include "shell/Today.h"

#include <ctime>

namespace tokoroya::shell {
namespace {

// std::tm counts years from 1900 and months from zero, so both are shifted here; tm_mday already
// starts at 1.
ui::Date dateOf(const std::tm& time) { return {time.tm_year + 1900, time.tm_mon + 1, time.tm_mday}; }

} // namespace

ui::Date todayUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    return dateOf(utc);
}

ui::Date todayLocal()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return dateOf(local);
}

} // namespace tokoroya::shell
