// Reads the system clock and writes and reads dates. Only the local time
// needs the system: on Windows its own wall clock, as the taskbar shows it;
// elsewhere the C library's time zone.
#include "platform/Clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

#include <cstdio>

namespace tokoroya::platform {
namespace {

using namespace std::chrono;

local_seconds wallClock(int yyyy, unsigned mm, unsigned dd, int hour, int minute, int second)
{
    return local_days{year{yyyy} / month{mm} / day{dd}} + hours{hour} + minutes{minute} + seconds{second};
}

bool isDigits(std::string_view text)
{
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return !text.empty();
}

int numberOf(std::string_view digits)
{
    int number = 0;
    for (const char c : digits)
        number = number * 10 + (c - '0');
    return number;
}

} // namespace

local_seconds localTimeNow()
{
#ifdef _WIN32
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return wallClock(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
#else
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return wallClock(parts.tm_year + 1900, static_cast<unsigned>(parts.tm_mon + 1),
                     static_cast<unsigned>(parts.tm_mday), parts.tm_hour, parts.tm_min, parts.tm_sec);
#endif
}

year_month_day todayLocal() { return year_month_day{floor<days>(localTimeNow())}; }

// The system clock counts Unix time, whose days are UTC days.
year_month_day todayUtc() { return year_month_day{floor<days>(system_clock::now())}; }

std::string dateText(year_month_day date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<year_month_day> parseDateText(std::string_view text)
{
    if (text.size() != 10 || text[4] != '/' || text[7] != '/')
        return std::nullopt;
    const std::string_view yyyy = text.substr(0, 4);
    const std::string_view mm = text.substr(5, 2);
    const std::string_view dd = text.substr(8, 2);
    if (!isDigits(yyyy) || !isDigits(mm) || !isDigits(dd))
        return std::nullopt;
    const year_month_day date{year{numberOf(yyyy)}, month{static_cast<unsigned>(numberOf(mm))},
                              day{static_cast<unsigned>(numberOf(dd))}};
    if (date.year() < year{1} || !date.ok())
        return std::nullopt;
    return date;
}

} // namespace tokoroya::platform
