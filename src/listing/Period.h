#pragma once
// The period of a listing as dates, the log's own dates, and the index keys
// made of them; and the search for the first contact on or after the
// period's start. The log's date-and-time index only answers exact prefix
// questions, so the listing steps the key forward itself: through the days
// of the month, the months of the year, the years up to the end of the
// period.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tokoroya::listing {

// The one century rule of the log's two-digit years: above "49" (compared
// byte by byte) they are of the 1900s, the others of the 2000s.
constexpr int centuryOf(std::string_view twoDigitYear) { return twoDigitYear > "49" ? 19 : 20; }

// The year that two digits of a stored Date stand for.
constexpr std::chrono::year logYear(std::string_view twoDigitYear)
{
    return std::chrono::year{centuryOf(twoDigitYear) * 100 + (twoDigitYear[0] - '0') * 10 + (twoDigitYear[1] - '0')};
}

// The days a two-digit year can name, and so the days the date pickers offer.
inline constexpr std::chrono::year_month_day kEarliestLogDate = logYear("50") / 1 / 1;
inline constexpr std::chrono::year_month_day kLatestLogDate = logYear("49") / 12 / 31;

// The days a listing covers, start <= end.
struct Period {
    std::chrono::year_month_day start;
    std::chrono::year_month_day end;
};

// The period between the two pickers' dates, whichever is the earlier.
Period periodBetween(std::chrono::year_month_day first, std::chrono::year_month_day second);

// A record's stored Date ("yy/mm/dd") as a date; nothing when it is not a
// real date in that form.
std::optional<std::chrono::year_month_day> recordDate(std::string_view storedDate);

// Whether a record whose stored Date is `storedDate` comes after the day
// `end`, which ends the listing. A Date that is no date is compared as the
// text it is ("yyyy/mm/dd" of `end` against the Date with its century before
// it when its third character is "/"), as the log's own order has it.
bool isAfter(std::string_view storedDate, std::chrono::year_month_day end);

// The first four bytes of a "DateTime.Ndx" key: binary century, year within
// the century, month and day.
struct SearchKey {
    int century = 0;
    int year = 0;
    int month = 0;
    int day = 0;

    std::array<char, 4> bytes() const;
    bool operator==(const SearchKey&) const = default;
};

// The key of a date.
SearchKey searchKey(std::chrono::year_month_day date);

// One question to the index: the record number of the first entry whose key
// begins with the first `keyLength` bytes of `key`, or 0 for none.
using IndexSearch = std::function<std::int32_t(const SearchKey& key, int keyLength)>;

// The record number of the first contact found from `start` on: that day,
// then the later days of its month, the later months of its year, then the
// following years as long as the year is before `end`'s. 0 when none.
std::int32_t findFirstContact(SearchKey start, const SearchKey& end, const IndexSearch& search);

} // namespace tokoroya::listing
