#include "listing/Period.h"

namespace tokoroya::listing {
namespace {

constexpr int kLastDay = 31;
constexpr int kLastMonth = 12;
constexpr int kDayKeyLength = 4;
constexpr int kMonthKeyLength = 3;
constexpr int kYearKeyLength = 2;

int twoDigitNumber(std::string_view text, std::size_t position)
{
    const auto digit = [&](std::size_t at) { return at < text.size() ? text[at] - '0' : 0; };
    return digit(position) * 10 + digit(position + 1);
}

int fullYear(const SearchKey& key) { return key.century * 100 + key.year; }

} // namespace

std::string recordDateText(std::string_view storedDate)
{
    if (storedDate.size() < 3 || storedDate[2] != '/')
        return std::string(storedDate);
    const std::string_view century = storedDate.substr(0, 2) > "49" ? "19" : "20";
    return std::string(century) + std::string(storedDate);
}

std::array<char, 4> SearchKey::bytes() const
{
    return {static_cast<char>(century), static_cast<char>(year), static_cast<char>(month),
            static_cast<char>(day)};
}

SearchKey searchKey(std::string_view dateText)
{
    return {twoDigitNumber(dateText, 0), twoDigitNumber(dateText, 2), twoDigitNumber(dateText, 5),
            twoDigitNumber(dateText, 8)};
}

std::int32_t findFirstContact(SearchKey key, const SearchKey& end, const IndexSearch& search)
{
    std::int32_t record = search(key, kDayKeyLength);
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
