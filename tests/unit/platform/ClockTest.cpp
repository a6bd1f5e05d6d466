// The one calendar date's text, and the clock's today against its own time.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/Clock.h"

namespace tokoroya::platform {
namespace {

using std::chrono::year;
using std::chrono::year_month_day;

// Each text is paired with the date it must parse to, or with nullopt where parsing must refuse
// it. Leap days are checked both ways: 2000 is a leap year (a multiple of 400) and 1900 is not (a
// multiple of 100 only). The refused cases are month or day 0 or past the month's end, other
// separators, unpadded fields, a trailing space, a sign, year 0000 and the empty text.
TEST(DateText, IsYearMonthDayWithSlashesAndReadsBackOnlyRealDatesInThatForm)
{
    const struct {
        const char* text;
        std::optional<year_month_day> date;
    } cases[] = {
        {"2026/12/17", year{2026} / 12 / 17},
        {"2024/02/29", year{2024} / 2 / 29},
        {"2000/02/29", year{2000} / 2 / 29},
        {"1950/01/01", year{1950} / 1 / 1},
        {"2049/12/31", year{2049} / 12 / 31},
        {"2023/02/29", std::nullopt},  // no leap year
        {"1900/02/29", std::nullopt},  // no leap year either
        {"2026/13/01", std::nullopt},
        {"2026/00/10", std::nullopt},
        {"2026/04/31", std::nullopt},
        {"2026/12/00", std::nullopt},
        {"2026-12-17", std::nullopt},
        {"2026/1/17", std::nullopt},
        {"26/12/17", std::nullopt},
        {"2026/12/17 ", std::nullopt},
        {"2026/+1/17", std::nullopt},
        {"0000/01/01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Every case goes through the same assertions, so the trace names which text failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDateText(c.text), c.date);
        if (c.date) {
            // Only a date that parsed is printed back, and it must give the identical text, so the
            // two functions round-trip.
            EXPECT_EQ(dateText(*c.date), c.text);
        }
    }
}

// "yyyy/mm/dd" texts compare byte by byte as their dates do.
TEST(DateText, ComparesInDateOrder)
{
    // The dates are in ascending order and cross a century and a change from a one-digit to a
    // two-digit month (9 to 10). As text these sort correctly only because every field is
    // zero-padded to a fixed width.
    const year_month_day dates[] = {year{1950} / 1 / 1, year{1999} / 12 / 31, year{2000} / 1 / 1,
                                    year{2024} / 2 / 29, year{2024} / 10 / 1, year{2049} / 12 / 31};
    // Each date is compared with the one before it, and the later text is streamed to name the
    // failing pair.
    for (std::size_t k = 1; k < std::size(dates); ++k)
        EXPECT_LT(dateText(dates[k - 1]), dateText(dates[k])) << dateText(dates[k]);
}

TEST(Clock, TodayIsTheDateOfTheLocalTimeAndUtcIsTheSystemClocksDay)
{
    // The date can roll over during the call, so the result is bracketed by readings taken just
    // before and just after it.
    const auto localBefore = year_month_day{std::chrono::floor<std::chrono::days>(localTimeNow())};
    const year_month_day local = todayLocal();
    const auto localAfter = year_month_day{std::chrono::floor<std::chrono::days>(localTimeNow())};
    EXPECT_TRUE(local == localBefore || local == localAfter);

    const auto utcBefore = year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    const year_month_day utc = todayUtc();
    const auto utcAfter = year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    EXPECT_TRUE(utc == utcBefore || utc == utcAfter);
    EXPECT_TRUE(local.ok());
    // Local time is never more than a day off UTC.
    const auto apart = std::chrono::sys_days{local} - std::chrono::sys_days{utc};
    EXPECT_LE(std::chrono::abs(apart).count(), 1);
}

} // namespace
} // namespace tokoroya::platform
