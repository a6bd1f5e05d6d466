/*
 * Turns the two picker dates into an ordered period, reads the log's stored "yy/mm/dd" dates and
 * builds the four-byte index keys. The listing calls periodBetween, then findFirstContact with the
 * keys of the period's start and end, and after each record it reads, asks isAfter whether that
 * record's Date ends the walk. A stored Date that is no real date falls back to a text comparison.
 */
#include "listing/Period.h"

#include <string>

#include "platform/Clock.h"

namespace tokoroya::listing {
namespace {

constexpr int kLastDay = 31;
constexpr int kLastMonth = 12;
constexpr int kDayKeyLength = 4;
constexpr int kMonthKeyLength = 3;
constexpr int kYearKeyLength = 2;

int fullYear(const SearchKey& key) { return key.century * 100 + key.year; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only the first two characters are looked at, so each caller passes a two-byte slice. Example:
// "07" gives 7, and "7/" gives nothing.
std::optional<unsigned> twoDigits(std::string_view text)
{
    if (!isDigit(text[0]) || !isDigit(text[1]))
        return std::nullopt;
    return static_cast<unsigned>((text[0] - '0') * 10 + (text[1] - '0'));
}

// A stored Date as the log orders it: with its century before it when its
// third character is "/", else as it is.
std::string orderedText(std::string_view storedDate)
{
    // Example: "23/05/01" becomes "2023/05/01" and "99/12/31" becomes "1999/12/31". Shorter text,
    // or text without "/" there, is compared unchanged.
    if (storedDate.size() < 3 || storedDate[2] != '/')
        return std::string(storedDate);
    return std::to_string(centuryOf(storedDate.substr(0, 2))) + std::string(storedDate);
}

} // namespace

Period periodBetween(std::chrono::year_month_day first, std::chrono::year_month_day second)
{
    if (first <= second)
        return {first, second};
    return {second, first};
}

std::optional<std::chrono::year_month_day> recordDate(std::string_view storedDate)
{
    if (storedDate.size() != 8 || storedDate[2] != '/' || storedDate[5] != '/')
        return std::nullopt;
    const std::string_view year = storedDate.substr(0, 2);
    const auto month = twoDigits(storedDate.substr(3, 2));
    const auto day = twoDigits(storedDate.substr(6, 2));
    // The year digits are checked here because logYear does no checking of its own. date.ok() then
    // refuses forms such as "23/02/30".
    if (!twoDigits(year) || !month || !day)
        return std::nullopt;
    const std::chrono::year_month_day date{logYear(year), std::chrono::month{*month}, std::chrono::day{*day}};
    if (!date.ok())
        return std::nullopt;
    return date;
}

bool isAfter(std::string_view storedDate, std::chrono::year_month_day end)
{
    if (const auto date = recordDate(storedDate))
        return end < *date;
    return platform::dateText(end) < orderedText(storedDate);
}

std::array<char, 4> SearchKey::bytes() const
{
    return {static_cast<char>(century), static_cast<char>(year), static_cast<char>(month),
            static_cast<char>(day)};
}

SearchKey searchKey(std::chrono::year_month_day date)
{
    const int year = static_cast<int>(date.year());
    return {year / 100, year % 100, static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::int32_t findFirstContact(SearchKey key, const SearchKey& end, const IndexSearch& search)
{
    std::int32_t record = search(key, kDayKeyLength);
    // Example: a start of 2023-05-30 with nothing logged asks for days 30 and 31 with all four
    // bytes, then months 6 to 12 with three bytes. After that it asks for 2024 with two bytes only
    // while 2023 is before the end's year. Year 99 rolls over to 0 of the next century.
    while (record == 0 && key.day < kLastDay) {
        ++key.day;
        record = search(key, kDayKeyLength);
    }
    // The day stays as it is: only century, year and month are asked for.
    while (record == 0 && key.month < kLastMonth) {
        ++key.month;
        record = search(key, kMonthKeyLength);
    }
    while (record == 0) {
        if (fullYear(key) >= fullYear(end))
            return 0;
        if (++key.year == 100) {
            key.year = 0;
            ++key.century;
        }
        record = search(key, kYearKeyLength);
    }
    return record;
}

} // namespace tokoroya::listing
