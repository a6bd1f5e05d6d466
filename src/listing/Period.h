#pragma once
// The period of a listing as texts and index keys, and the search for the
// first contact on or after its start. The log's date-and-time index only
// answers exact prefix questions, so the listing steps the key forward
// itself: through the days of the month, the months of the year, the years
// up to the end of the period.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>


namespace tokoroya::listing {

// A record's stored Date ("yy/mm/dd") as a date text: years above "49" are
// 19xx, the others 20xx. A Date without a slash as third character is
// returned unchanged.
std::string recordDateText(std::string_view storedDate);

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

// The key of a date text: the numbers of its characters 1-2, 3-4, 6-7 and 9-10.
SearchKey searchKey(std::string_view dateText);

// One question to the index: the record number of the first entry whose key
// begins with the first `keyLength` bytes of `key`, or 0 for none.
using IndexSearch = std::function<std::int32_t(const SearchKey& key, int keyLength)>;

// The record number of the first contact found from `start` on: that day,
// then the later days of its month, the later months of its year, then the
// following years as long as the year is before `end`'s. 0 when none.
std::int32_t findFirstContact(SearchKey start, const SearchKey& end, const IndexSearch& search);

} // namespace tokoroya::listing
