// How old a contact is against the day of its lookup: the log keeps a
// two-digit year, and only a contact more than a full year back counts.
#include "rows/ContactRow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tokoroya::rows {
namespace {

using namespace std::chrono;

TEST(YearsBefore, CountsFullYearsOnlyForAContactMoreThanAYearBack)
{
    struct Case {
        const char* stored;
        year_month_day day;
        int years;
    };
    const Case cases[] = {
        {"26/03/10", year{2026} / 3 / 10, 0},   // today
        {"25/03/11", year{2026} / 3 / 10, 0},   // a day less than a year
        {"25/03/10", year{2026} / 3 / 10, 0},   // a year to the day is not more
        {"25/03/09", year{2026} / 3 / 10, 1},
        {"96/03/11", year{2026} / 3 / 10, 29},  // 19xx above 49
        {"96/03/10", year{2026} / 3 / 10, 30},
        {"50/01/01", year{2026} / 3 / 10, 76},
        {"49/01/01", year{2026} / 3 / 10, 0},   // 2049: after the day
        {"24/02/29", year{2025} / 2 / 28, 0},
        {"24/02/29", year{2025} / 3 / 1, 1},
        // No date: nothing to tell.
        {"2025/03/09", year{2026} / 3 / 10, 0},
        {"25/13/09", year{2026} / 3 / 10, 0},
        {"25/02/30", year{2026} / 3 / 10, 0},
        {"2a/03/09", year{2026} / 3 / 10, 0},
        {"", year{2026} / 3 / 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yearsBefore(c.stored, c.day), c.years) << c.stored;
}

// What a row proposes comes from the licence service unless the notes or
// the log's own Code gave the place; only such a row counts as an old
// contact with today's licence answer.
TEST(ProposalOrigin, TellsTheLicenceAnswerFromTheLogsCodeAndTheNotes)
{
    struct Case {
        const char* what;
        Lookup lookup;
        std::uint16_t flagWord;
        bool notes;
        bool place;
        bool licence;
        bool logCode;
    };
    const Case cases[] = {
        {"address", Lookup::AddressFound, 0x0003, false, true, true, false},
        {"no record", Lookup::NoRecord, 0x0003, false, false, true, false},
        {"busy", Lookup::ServiceBusy, 0x0003, false, false, false, false},
        {"not looked up", Lookup::NotLookedUp, 0x0003, false, false, false, false},
        {"code-only, its Code in the master", Lookup::NoRecord, 0x0002, false, true, false, true},
        {"code-only, its Code not in the master", Lookup::AddressFound, 0x0002, false, false, true, false},
        {"portable, from its notes", Lookup::NotLookedUp, 0x000B, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContactRow row;
        row.lookup = c.lookup;
        row.flagWord = c.flagWord;
        row.placeFromNotes = c.notes;
        if (c.place)
            row.foundPlace = "place";
        row.answerAge.contactYears = 2;
        EXPECT_EQ(row.proposesLicenceAnswer(), c.licence);
        EXPECT_EQ(row.proposesPlaceOfLogCode(), c.logCode);
        EXPECT_EQ(row.isOldContactWithLicenceAnswer(), c.licence);
        row.answerAge.contactYears = 0;
        EXPECT_FALSE(row.isOldContactWithLicenceAnswer());
    }
}

} // namespace
} // namespace tokoroya::rows
