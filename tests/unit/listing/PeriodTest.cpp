/*
 * Checks the listing's date rules. These cover how a stored "yy/mm/dd" becomes a calendar day or
 * is compared as text, the century window behind the date pickers, the ordering of a period's
 * ends, and the four-byte search key. They also cover how findFirstContact walks an index.
 * DateIndex plays the log library's index: it sorts its dates and answers each prefix question
 * with the 1-based number of the first match, or 0. It also records every question, so the tests
 * can count the search's steps by day, then month, then year.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listing/Period.h"
#include "platform/Clock.h"

namespace tokoroya::listing {
namespace {

using std::chrono::year;
using std::chrono::year_month_day;

TEST(RecordDate, TakesTheCenturyFromTheTwoDigitYear)
{
    // Years 50 to 99 fall in the 1900s and 00 to 49 in the 2000s, so "51" is 1951 and "49" is
    // 2049.
    const std::pair<const char*, year_month_day> cases[] = {
        {"51/03/02", year{1951} / 3 / 2}, {"49/03/02", year{2049} / 3 / 2}, {"50/01/01", year{1950} / 1 / 1},
        {"00/01/01", year{2000} / 1 / 1}, {"99/12/31", year{1999} / 12 / 31}, {"24/05/31", year{2024} / 5 / 31},
    };
    for (const auto& [stored, date] : cases) {
        EXPECT_EQ(recordDate(stored), date) << stored;
        // The day itself is in the period; the day after its end is not.
        EXPECT_FALSE(isAfter(stored, date)) << stored;
        // isAfter(stored, end) is true when the stored day is after end. A day against itself is
        // therefore false, and against the day before it is true.
        EXPECT_TRUE(isAfter(stored, std::chrono::sys_days{date} - std::chrono::days{1})) << stored;
    }
}

// A stored Date that is no "yy/mm/dd" of a real day is no date; the listing
// compares it as the text it is, with the century before it when its third
// character is "/".
TEST(RecordDate, ADateThatIsNoDateIsComparedAsItsText)
{
    struct Case {
        const char* stored;
        year_month_day end;
        bool after;
    };
    // "24/13/01" is compared as "2024/13/01", which sorts after "2024/12/31". "4/" has no third
    // character and is compared as written, and its '4' sorts after the '2' of "2049/12/31".
    const Case cases[] = {
        {"2024/05/31", year{2024} / 5 / 30, true}, {"2024/05/31", year{2024} / 5 / 31, false},
        {"24-05-31", year{2049} / 12 / 31, true},  {"19-05-31", year{2024} / 12 / 31, false},
        {"", year{1950} / 1 / 1, false},            {"4/", year{2049} / 12 / 31, true},
        {"24/13/01", year{2024} / 12 / 31, true},  {"24/02/30", year{2024} / 2 / 29, true},
        {"24/02/30", year{2024} / 3 / 1, false},   {"51/0a/01", year{1951} / 1 / 1, true},
        {"51/0a/01", year{1951} / 12 / 31, false}, {"4a/01/01", year{1940} / 1 / 1, true},
        {"4a/01/01", year{2049} / 12 / 31, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordDate(c.stored), std::nullopt) << c.stored;
        EXPECT_EQ(isAfter(c.stored, c.end), c.after) << c.stored << " after " << platform::dateText(c.end);
    }
}

TEST(CenturyRule, TheDatePickersOfferExactlyTheDaysTwoDigitYearsName)
{
    // These bounds are the first and last day a two-digit year can name under that window.
    EXPECT_EQ(kEarliestLogDate, year{1950} / 1 / 1);
    EXPECT_EQ(kLatestLogDate, year{2049} / 12 / 31);
    EXPECT_EQ(logYear("50"), year{1950});
    EXPECT_EQ(logYear("49"), year{2049});
}

TEST(Period, RunsFromTheEarlierDateToTheLater)
{
    const year_month_day earlier = year{2024} / 12 / 20;
    const year_month_day later = year{2025} / 1 / 10;
    // Either order of arguments gives the same period, and equal dates give a one-day period.
    for (const Period period : {periodBetween(earlier, later), periodBetween(later, earlier)}) {
        EXPECT_EQ(period.start, earlier);
        EXPECT_EQ(period.end, later);
    }
    const Period day = periodBetween(later, later);
    EXPECT_EQ(day.start, later);
    EXPECT_EQ(day.end, later);
}

TEST(SearchKey, TakesTheFourNumbersOfADate)
{
    // The key holds century, two-digit year, month and day as small numbers, not digits:
    // 2005-07-09 gives bytes 20, 5, 7, 9.
    EXPECT_EQ(searchKey(year{2024} / 12 / 20), (SearchKey{20, 24, 12, 20}));
    EXPECT_EQ(searchKey(year{1950} / 1 / 1), (SearchKey{19, 50, 1, 1}));
    EXPECT_EQ(searchKey(year{2005} / 7 / 9).bytes(), (std::array<char, 4>{20, 5, 7, 9}));
}

// An index over contact dates, answering prefix questions as the log
// library does, and remembering every question asked.
class DateIndex {
public:
    explicit DateIndex(std::vector<std::string> dates) : dates_(std::move(dates))
    {
        // "yyyy/mm/dd" texts sort in date order, so the first record with a prefix is the earliest
        // day that has it.
        std::sort(dates_.begin(), dates_.end());
    }

    IndexSearch search()
    {
        // keyLength is how many leading key bytes must match: 4 for a day, 3 for a month, 2 for a
        // year. Record numbers start at 1 so that 0 can mean no match.
        return [this](const SearchKey& key, int keyLength) {
            questions_.push_back({key, keyLength});
            const auto wanted = key.bytes();
            for (std::size_t i = 0; i < dates_.size(); ++i) {
                const auto bytes = searchKey(*platform::parseDateText(dates_[i])).bytes();
                if (std::equal(wanted.begin(), wanted.begin() + keyLength, bytes.begin()))
                    return static_cast<std::int32_t>(i + 1);
            }
            return std::int32_t{0};
        };
    }

    // The date of a record number that the search answered.
    const std::string& date(std::int32_t record) const { return dates_.at(static_cast<std::size_t>(record - 1)); }

    struct Question {
        SearchKey key;
        int keyLength;
    };
    const std::vector<Question>& questions() const { return questions_; }

private:
    std::vector<std::string> dates_;
    std::vector<Question> questions_;
};

// Both texts are parsed as "yyyy/mm/dd" and turned into keys, and each call gets a fresh search
// over the same index.
std::int32_t findFirst(DateIndex& index, const char* start, const char* end)
{
    return findFirstContact(searchKey(*platform::parseDateText(start)), searchKey(*platform::parseDateText(end)),
                            index.search());
}

TEST(FindFirstContact, FindsTheStartDayItself)
{
    DateIndex index({"2024/05/02", "2024/05/03", "2024/05/04"});
    const std::int32_t record = findFirst(index, "2024/05/03", "2024/05/03");
    ASSERT_NE(record, 0);
    EXPECT_EQ(index.date(record), "2024/05/03");
    ASSERT_EQ(index.questions().size(), 1u);
    // A hit on the start day takes just one full-length question.
    EXPECT_EQ(index.questions()[0].keyLength, 4);
}

TEST(FindFirstContact, StepsToALaterDayOfTheMonth)
{
    DateIndex index({"2024/05/01", "2024/05/17", "2024/05/20"});
    const std::int32_t record = findFirst(index, "2024/05/03", "2024/05/31");
    ASSERT_NE(record, 0);
    EXPECT_EQ(index.date(record), "2024/05/17");
    // One question for each day from the 3rd to the 17th makes 15, and the last of them finds the
    // 17th.
    EXPECT_EQ(index.questions().size(), 15u);  // days 3 to 17
}

TEST(FindFirstContact, StepsToALaterMonthKeepingTheDay)
{
    DateIndex index({"2024/06/02"});
    const std::int32_t record = findFirst(index, "2024/05/03", "2024/05/10");
    ASSERT_NE(record, 0);
    EXPECT_EQ(index.date(record), "2024/06/02");

    // Days 3..31 by day, then June by month with the day left at 31.
    const auto& questions = index.questions();
    ASSERT_EQ(questions.size(), 29u + 1u);
    // The 29th question is the last day of May. The month question keeps day 31, which June lacks,
    // but only its first three bytes are compared.
    EXPECT_EQ(questions[28].key, (SearchKey{20, 24, 5, 31}));
    EXPECT_EQ(questions[28].keyLength, 4);
    EXPECT_EQ(questions[29].key, (SearchKey{20, 24, 6, 31}));
    EXPECT_EQ(questions[29].keyLength, 3);
}

TEST(FindFirstContact, MovesOnToTheNextYearWithinThePeriod)
{
    DateIndex index({"2024/12/10", "2025/01/05", "2025/01/20"});
    const std::int32_t record = findFirst(index, "2024/12/20", "2025/01/10");
    ASSERT_NE(record, 0);
    EXPECT_EQ(index.date(record), "2025/01/05");

    // Days 20..31 of December; no month is left in the year; then 2025 by year.
    const auto& questions = index.questions();
    // December 20 to 31 makes 12 day questions, then one two-byte question for 2025 finds January.
    ASSERT_EQ(questions.size(), 12u + 1u);
    EXPECT_EQ(questions.back().key.century, 20);
    EXPECT_EQ(questions.back().key.year, 25);
    EXPECT_EQ(questions.back().keyLength, 2);
}

TEST(FindFirstContact, DoesNotLookBeyondTheEndYear)
{
    DateIndex index({"2024/12/10", "2025/01/05"});
    EXPECT_EQ(findFirst(index, "2024/12/20", "2024/12/31"), 0);
    // The period ends in 2024, so no question names 2025 even though a 2025 record exists.
    for (const auto& question : index.questions())
        EXPECT_EQ(question.key.year, 24);
}

TEST(FindFirstContact, SkipsEmptyYearsUpToTheEnd)
{
    DateIndex index({"2020/01/01", "2027/03/04"});
    const std::int32_t record = findFirst(index, "2024/11/30", "2030/01/01");
    ASSERT_NE(record, 0);
    EXPECT_EQ(index.date(record), "2027/03/04");
    // 2025 and 2026 are asked by year and give nothing, and the two-byte question for 2027 finds
    // the record.
    EXPECT_EQ(index.questions().back().keyLength, 2);
}

TEST(FindFirstContact, CarriesTheYearIntoTheNextCentury)
{
    DateIndex index({"2101/02/03"});
    const std::int32_t record = findFirst(index, "2099/12/31", "2101/12/31");
    ASSERT_NE(record, 0);
    const auto& questions = index.questions();
    ASSERT_GE(questions.size(), 3u);
    // After year 99 the century goes up. 2100 is asked as century 21, year 0, then 2101 as year 1,
    // with month and day still 12/31.
    EXPECT_EQ(questions[questions.size() - 2].key, (SearchKey{21, 0, 12, 31}));
    EXPECT_EQ(questions.back().key, (SearchKey{21, 1, 12, 31}));
}

TEST(FindFirstContact, EmptyIndexGivesNothing)
{
    DateIndex index({});
    // Nothing ever matches, so every step is taken and 0 comes back. The walk stops at the end
    // year, with no question for 2025.
    EXPECT_EQ(findFirst(index, "2024/01/01", "2024/12/31"), 0);
    // 31 days and 11 more months of the one year of the period.
    EXPECT_EQ(index.questions().size(), 31u + 11u);
}

} // namespace
} // namespace tokoroya::listing
