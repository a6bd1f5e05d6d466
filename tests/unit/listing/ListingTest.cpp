/*
 * End-to-end tests of the listing through ListingWindow. Each fixture writes a log into the
 * window's folder, installs the library and opens the form. The test then lists a day or a period
 * through the date pickers and checks the calls, columns, check marks, status line and buttons.
 * The groups cover period bounds and two-digit years, the filters on one fixture day, pumps during
 * the walk, the thousand-row limit, failures caused through library settings or the lock file, and
 * the order of library calls in the tracing build. Status lines are built with countsLine from the
 * checked, listed and period counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "support/ListingWindow.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

namespace tokoroya::listing::test {
namespace {

using rows::colCall;
using rows::colCode;
using rows::colDate;
using rows::colFlag;
using rows::colFoundCode;
using rows::colLicenceAddress;
using rows::colNo;
using rows::colQth;
using rows::colUpdateNo;

using Calls = std::vector<std::wstring>;
using tokoroya::test::sjis;

// Appended to the counts line whenever the list reaches 1000 rows.
constexpr const wchar_t* kLimitRemark = L"  【最大表示件数の１０００件に達しました】";
// Each of these status texts replaces the counts line entirely when its failure happens; the
// leading blank is part of the text.
constexpr const wchar_t* kLibraryUnusable = L" ＤＬＬが使用できません";
constexpr const wchar_t* kLibraryTooOld = L" 新しいバージョンのＤＬＬを使用してください";
constexpr const wchar_t* kIndexNotMade =
    L" ログのインデックスファイルが作成できません。 ＨＡＭＬＯＧが使用中のときはアクセスできません。";
constexpr const wchar_t* kLogNotOpened = L" データベースが開けません";
constexpr const wchar_t* kIndexNotOpened =
    L" ログインデックスファイルが開けません。 ＨＡＭＬＯＧが使用中のときはアクセスできません。";

class PeriodListing : public testing::Test {
protected:
    // The form is already open, so its opening listing has run before a test makes its own pick.
    void SetUp() override
    {
        window.writeLogFromFixture("listing/period.csv");
        window.installLibrary();
        window.open();
    }

    ListingWindow window;
};

TEST_F(PeriodListing, ListsTheContactsOfADayInTimeOrder)
{
    // The day's two contacts come in time order, and both are checked.
    window.listDay(std::chrono::year{2024} / 3 / 9);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1MAR09", L"JA1MAR09B"}));
    EXPECT_EQ(window.status(), countsLine(2, 2, 2));
}

TEST_F(PeriodListing, StartsAtALaterDayOfTheMonth)
{
    // From day 5 of the month three rows show; the whole month has four, so the earlier contact is
    // left out.
    window.listPeriod(std::chrono::year{2024} / 3 / 5, std::chrono::year{2024} / 3 / 31);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1MAR09", L"JA1MAR09B", L"JA1MAR12"}));
    EXPECT_EQ(window.status(), countsLine(3, 3, 3));
}

TEST_F(PeriodListing, ADayWithoutContactsListsNothingOfTheLaterDays)
{
    // Later days do have contacts, yet nothing is listed, and Button1 is off with no rows.
    window.listDay(std::chrono::year{2024} / 3 / 5);
    EXPECT_EQ(window.list().itemCount(), 0);
    EXPECT_EQ(window.status(), countsLine(0, 0, 0));
    EXPECT_FALSE(window.button(1).enabled());
}

TEST_F(PeriodListing, MovesOnIntoTheNextYearUpToTheEndDay)
{
    // The period crosses the year's end and lists contacts from both years, in order.
    window.listPeriod(std::chrono::year{2024} / 12 / 20, std::chrono::year{2025} / 1 / 10);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1JAN05", L"JA1JAN10"}));
    EXPECT_EQ(window.status(), countsLine(2, 2, 2));
}

TEST_F(PeriodListing, AContactFoundBeyondTheEndIsNotCounted)
{
    // The search's first hit lies past the end day; that contact neither becomes a row nor enters
    // any count.
    window.listPeriod(std::chrono::year{2024} / 5 / 3, std::chrono::year{2024} / 5 / 10);
    EXPECT_EQ(window.list().itemCount(), 0);
    EXPECT_EQ(window.status(), countsLine(0, 0, 0));
}

TEST_F(PeriodListing, SwappedDatesListTheSameRows)
{
    window.listPeriod(std::chrono::year{2024} / 12 / 20, std::chrono::year{2025} / 1 / 10);
    const Calls forward = window.column(colCall);
    // With start and end swapped the rows are the same, so the order of the two pickers does not
    // matter.
    window.listPeriod(std::chrono::year{2025} / 1 / 10, std::chrono::year{2024} / 12 / 20);
    EXPECT_EQ(window.column(colCall), forward);
    EXPECT_EQ(window.status(), countsLine(2, 2, 2));
}

TEST_F(PeriodListing, TwoDigitYearsFollowTheCenturyPivot)
{
    // The log's two-digit years split at 50: 50 and 51 read as 1950 and 1951, 49 as 2049. A period
    // spanning 1950 and 1951 lists both, with dates shown as stored.
    window.listDay(std::chrono::year{1951} / 3 / 2);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1OLD"}));
    window.listDay(std::chrono::year{2049} / 3 / 2);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1FUT"}));
    window.listDay(std::chrono::year{1950} / 1 / 1);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1OLE"}));
    window.listPeriod(std::chrono::year{1950} / 1 / 1, std::chrono::year{1951} / 12 / 31);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1OLE", L"JA1OLD"}));
    EXPECT_EQ(window.column(colDate), (Calls{L"50/01/01", L"51/03/02"}));
}

TEST_F(PeriodListing, WithThePeriodOffTheEndPickerFollowsTheStart)
{
    // Lists the whole month first, so that turning the period off can be seen to leave its four
    // rows in place.
    window.listPeriod(std::chrono::year{2024} / 3 / 1, std::chrono::year{2024} / 3 / 31);
    ASSERT_EQ(window.list().itemCount(), 4);

    window.checkBox(2).click();  // period off: the rows stay until the next listing
    // Turning the period off copies the start date into the end picker and disables it.
    EXPECT_EQ(window.picker2().date(), (std::chrono::year{2024} / 3 / 1));
    EXPECT_FALSE(window.picker2().enabled());
    EXPECT_EQ(window.list().itemCount(), 4);

    // A date set on the disabled end picker is overwritten by the next start pick, which then
    // lists that single day.
    window.picker2().setDate(std::chrono::year{2024} / 12 / 31);
    window.picker1().pick(std::chrono::year{2024} / 3 / 12);
    EXPECT_EQ(window.picker2().date(), (std::chrono::year{2024} / 3 / 12));
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1MAR12"}));
}

TEST_F(PeriodListing, OpensWithTodaysContacts)
{
    // The log's "yy/mm/dd" of today.
    const std::string date = platform::dateText(platform::todayLocal()).substr(2);
    // A window of its own with a log built here, because the listing made at opening is what is
    // checked.
    ListingWindow fresh;
    // One contact dated today and one long before; only today's shows after open, with Button1 on
    // and Button2 off.
    fresh.writeLog({plainContact("JA1TDY", date, "12:00J"), plainContact("JA1OLD", "51/03/02", "12:00J")});
    fresh.installLibrary();
    fresh.open();
    EXPECT_EQ(fresh.column(colCall), (Calls{L"JA1TDY"}));
    EXPECT_EQ(fresh.status(), countsLine(1, 1, 1));
    EXPECT_TRUE(fresh.button(1).enabled());
    EXPECT_FALSE(fresh.button(2).enabled());
}

class DayListing : public testing::Test {
protected:
    void SetUp() override
    {
        // On the listed day, day.csv holds twelve contacts; the initial filters keep seven of
        // them.
        window.writeLogFromFixture("listing/day.csv");
        window.installLibrary();
        window.open();
    }

    void listTheDay() { window.listDay(std::chrono::year{2024} / 7 / 7); }

    ListingWindow window;
};

TEST_F(DayListing, InitialFiltersListTargetsAndContactsLackingQthOrCode)
{
    listTheDay();
    // Of the seven rows, only the two with flag word 0003 are checked.
    EXPECT_EQ(window.column(colCall),
              (Calls{L"JA1ABC", L"JA1CDE", L"JA1EFG/2", L"JE1DEF", L"JA2CCC", L"JA3CCC", L"7K1ABC"}));
    EXPECT_EQ(window.column(colFlag), (Calls{L"0003", L"0002", L"000A", L"0001", L"0002", L"0002", L"0003"}));
    EXPECT_EQ(window.checkMarks(), (std::vector<bool>{true, false, false, false, false, false, true}));
    EXPECT_EQ(window.status(), countsLine(2, 7, 12));
    // checkedRows counts the marks in the list itself, and it agrees with the first count of the
    // status line.
    EXPECT_EQ(window.checkedRows(), 2);
    EXPECT_TRUE(window.button(1).enabled());
    // The list follows the user's marks again.
    EXPECT_EQ(window.recountedStatus(), countsLine(2, 7, 12));
}

TEST_F(DayListing, FillsEveryColumnOfARow)
{
    listTheDay();
    ui::headless::ListView& list = window.list();
    // Row 0 in column order. The first column is the update number right-aligned to width five, as
    // row 6 also shows with "    7".
    const std::vector<std::wstring> expected = {
        L"    1", L"", L"", L"2", L"JA1ABC", L"", L"", L"24/07/07", L"09:00J", L"59", L"59", L"7", L"SSB",
        L"PM95", L"J", L"太郎", L"QSL via bureau", L"eQSL", L"0003", L"", L""};
    // Asserted first, so that the loop below cannot index past expected.
    ASSERT_EQ(list.columnCount(), static_cast<int>(expected.size()));
    for (int column = 0; column < list.columnCount(); ++column)
        EXPECT_EQ(list.text(0, column), expected[static_cast<std::size_t>(column)]) << "column " << column;

    EXPECT_EQ(list.text(3, colQth), L"大阪府大阪市北区");
    EXPECT_EQ(list.text(6, colUpdateNo), L"    7");
    EXPECT_EQ(list.text(6, colNo), L"1");
    // Both columns are empty after a listing alone.
    EXPECT_EQ(window.column(colLicenceAddress), Calls(7, L""));
    EXPECT_EQ(window.column(colFoundCode), Calls(7, L""));
}

TEST_F(DayListing, ShowAllListsEveryContactUnlessChecked)
{
    listTheDay();
    // All twelve contacts are listed, while the checked count stays at 2.
    window.checkBox(1).click();
    EXPECT_EQ(window.column(colFlag), (Calls{L"0003", L"001B", L"0010", L"0012", L"001A", L"0011", L"001B",
                                              L"0010", L"0018", L"0012", L"0012", L"0003"}));
    EXPECT_EQ(window.status(), countsLine(2, 12, 12));
}

TEST_F(DayListing, NoLicenceTextsAddTheirContacts)
{
    listTheDay();
    // CheckBox3 adds the two contacts whose texts say there is no licence; both get flag word
    // 0004, and neither is checked.
    window.checkBox(3).click();
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1ABC", L"JA1CDE", L"JA1EFG/2", L"JE1DEF", L"JH7QRS", L"JJ6WXY/6",
                                              L"JA2CCC", L"JA3CCC", L"7K1ABC"}));
    EXPECT_EQ(window.list().text(4, colFlag), L"0004");
    EXPECT_EQ(window.list().text(5, colFlag), L"0004");
    EXPECT_EQ(window.status(), countsLine(2, 9, 12));
}

TEST_F(DayListing, EachFilterBoxDropsItsRows)
{
    listTheDay();
    window.checkBox(4).click();  // QTH empty off
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1ABC", L"JA1EFG/2", L"JE1DEF", L"7K1ABC"}));
    window.checkBox(5).click();  // Code empty off
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1ABC", L"JA1EFG/2", L"7K1ABC"}));
}

// The window handles its messages from the second contact on, at a pace of
// its own (PacedPumpTest), and once more after the last contact.
TEST_F(DayListing, ShowsProgressWhileItListsAndServesTheWindowFromTheSecondContactToTheEnd)
{
    std::wstring firstProgress;
    std::vector<Calls> rowsAtPumps;
    // onNextPump records the status at the next pump only. The value atEveryPump returns is kept
    // in recording until the test ends.
    window.application().onNextPump([&] { firstProgress = window.status(); });
    const auto recording = window.atEveryPump([&] { rowsAtPumps.push_back(window.column(colCall)); });
    listTheDay();
    // Contact 1 (JA1ABC, checked) is in; contact 2 was read when the window pumped.
    EXPECT_EQ(firstProgress, L" ログ検索中… 1／1／1");
    // Twelve contacts allow at most eleven pumps, from the second contact on, plus one at the end.
    ASSERT_GE(rowsAtPumps.size(), 2u);
    EXPECT_LE(rowsAtPumps.size(), 12u) << "at most once per contact after the first, and once at the end";
    EXPECT_EQ(rowsAtPumps.front(), Calls{L"JA1ABC"});
    EXPECT_EQ(rowsAtPumps.back(),
              (Calls{L"JA1ABC", L"JA1CDE", L"JA1EFG/2", L"JE1DEF", L"JA2CCC", L"JA3CCC", L"7K1ABC"}))
        << "the last pump comes after the last contact";
}

// --- the row limit -------------------------------------------------------

std::vector<hamlog::LogContact> plainContacts(int count, int portableEvery = 0)
{
    // i is written as a six-digit time, e.g. i = 7 gives "000007", so the contacts are distinct
    // and sort in creation order; with portableEvery = 2, each even i is portable.
    std::vector<hamlog::LogContact> contacts;
    for (int i = 1; i <= count; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%06d", i);
        const bool portable = portableEvery > 0 && i % portableEvery == 0;
        contacts.push_back(plainContact(portable ? "JA1ABC/1" : "JA1ABC", "24/08/01", time));
    }
    return contacts;
}

class RowLimit : public testing::Test {
protected:
    // Each test writes its own log, then opens the form and lists the one day that every contact
    // shares.
    void listLog(const std::vector<hamlog::LogContact>& contacts)
    {
        window.writeLog(contacts);
        window.installLibrary();
        window.open();
        window.listDay(std::chrono::year{2024} / 8 / 1);
    }

    ListingWindow window;
};

TEST_F(RowLimit, StopsAtAThousandRowsWithTheRemark)
{
    // 1001 plain contacts stop at 1000 rows, and the last row's update number fills all five
    // places.
    listLog(plainContacts(1001));
    EXPECT_EQ(window.list().itemCount(), 1000);
    EXPECT_EQ(window.list().text(999, colUpdateNo), L" 1000");
    EXPECT_EQ(window.status(), countsLine(1000, 1000, 1000) + kLimitRemark);
}

TEST_F(RowLimit, ExactlyAThousandContactsAlsoCarryTheRemark)
{
    // The remark depends on reaching 1000 rows, not on a contact being left out.
    listLog(plainContacts(1000));
    EXPECT_EQ(window.list().itemCount(), 1000);
    EXPECT_EQ(window.status(), countsLine(1000, 1000, 1000) + kLimitRemark);
}

TEST_F(RowLimit, NineHundredNinetyNineRowsCarryNoRemark)
{
    listLog(plainContacts(999));
    EXPECT_EQ(window.status(), countsLine(999, 999, 999));
}

TEST_F(RowLimit, CountsRowsNotContactsRead)
{
    // Every second contact is portable and skipped; the contact after the
    // thousandth row is read but not counted.
    listLog(plainContacts(2002, 2));
    // Odd contacts are plain, so the thousandth row is contact 1999, and the period count stops at
    // 1999.
    EXPECT_EQ(window.list().itemCount(), 1000);
    EXPECT_EQ(window.status(), countsLine(1000, 1000, 1999) + kLimitRemark);
}

// --- failures ------------------------------------------------------------

class ListingFailure : public DayListing {
protected:
    // A good listing first, so that what a failure keeps can be seen.
    void SetUp() override
    {
        // A good listing of seven rows comes first. Button2 is then turned on by hand, so each
        // case can show that the failure turns it off.
        DayListing::SetUp();
        listTheDay();
        ASSERT_EQ(window.list().itemCount(), 7);
        window.button(2).setEnabled(true);
    }
};

const Calls kRowsOfTheDay = {L"JA1ABC", L"JA1CDE", L"JA1EFG/2", L"JE1DEF", L"JA2CCC", L"JA3CCC", L"7K1ABC"};

struct FailureCase {
    const char* what;
    std::function<void(ListingWindow&)> cause;
    std::chrono::year_month_day day;  // listed after the day of day.csv
    std::wstring status;
    Calls rows;                              // the list afterwards
    // The marks left in the list after the failed listing.
    int checkedRows;
    // Whether Button1 is enabled after the failed listing.
    bool button1;
    std::optional<std::wstring> recounted;  // the status line after the user's next mark
};

// Lets gtest name a failing case by its description.
void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.what; }

std::function<void(ListingWindow&)> librarySetting(std::string name, std::string value)
{
    // Both strings are captured by value, so the closure still holds them after the arguments are
    // gone.
    return [name, value](ListingWindow& window) { window.setLibrarySetting(name, value); };
}

class ListingFailures : public ListingFailure, public testing::WithParamInterface<FailureCase> {};

// Failures before the log is walked keep the old rows, their marks and
// their count (only the period count of the run is reset once the log was
// open); failures during the walk keep the rows so far. Button2 is off
// either way.
TEST_P(ListingFailures, KeepWhatTheyShould)
{
    const FailureCase& failure = GetParam();
    // The cause is applied between the good listing and the second listing, so the earlier rows
    // are what the failure may keep.
    failure.cause(window);
    window.listDay(failure.day);
    EXPECT_EQ(window.status(), failure.status);
    EXPECT_EQ(window.column(colCall), failure.rows);
    EXPECT_EQ(window.checkedRows(), failure.checkedRows);
    EXPECT_EQ(window.button(1).enabled(), failure.button1);
    EXPECT_FALSE(window.button(2).enabled());
    // Cases carrying nullopt skip the recount.
    if (failure.recounted) {
        EXPECT_EQ(window.recountedStatus(), *failure.recounted) << "the list follows the marks again";
    }
}

constexpr std::chrono::year_month_day kTheDay = std::chrono::year{2024} / 7 / 7;
constexpr std::chrono::year_month_day kNextDay = std::chrono::year{2024} / 7 / 8;

// Failures before the walk list kNextDay and keep the seven rows. Failures during the walk list
// kTheDay again: with record 2 unreadable nothing stays and Button1 turns off; with record 6
// unreadable two rows stay and four contacts are counted; with the index ending early one row
// stays.
INSTANTIATE_TEST_SUITE_P(
    Causes, ListingFailures,
    testing::Values(
        FailureCase{"library too old", librarySetting("HAMLOG50_VERSION", "502FF"), kNextDay, kLibraryTooOld,
                    kRowsOfTheDay, 2, true, countsLine(2, 7, 12)},
        FailureCase{"index not made while the log is in use",
                    [](ListingWindow& window) { tokoroya::test::writeFile(hamlog::lockPath(window.folder()), ""); },
                    kNextDay, kIndexNotMade, kRowsOfTheDay, 2, true, countsLine(2, 7, 12)},
        FailureCase{"log not opened", librarySetting("HAMLOG50_FAIL", "HamlogOpen"), kNextDay, kLogNotOpened,
                    kRowsOfTheDay, 2, true, countsLine(2, 7, 12)},
        FailureCase{"index not opened", librarySetting("HAMLOG50_FAIL", "idx_open"), kNextDay, kIndexNotOpened,
                    kRowsOfTheDay, 2, true, countsLine(2, 7, 0)},
        // JA1ABC, record 2, is the first contact of the day.
        FailureCase{"first record unreadable", librarySetting("HAMLOG50_FAIL", "THW_readv:2"), kTheDay,
                    countsLine(0, 0, 0), {}, 0, false, std::nullopt},
        // JA1EFG/2, record 6, is the fifth contact of the day.
        FailureCase{"later record unreadable", librarySetting("HAMLOG50_FAIL", "THW_readv:6"), kTheDay,
                    countsLine(1, 2, 4), {L"JA1ABC", L"JA1CDE"}, 1, true, std::nullopt},
        FailureCase{"index ending early", librarySetting("HAMLOG50_FAIL", "idx_next"), kTheDay,
                    countsLine(1, 1, 1), {L"JA1ABC"}, 1, true, std::nullopt}),
    [](const testing::TestParamInfo<FailureCase>& testCase) {
        // Every character other than a letter or digit becomes '_', e.g. "log not opened" becomes
        // "log_not_opened".
        std::string name = testCase.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(ListingFailure, OldestUsableVersionLists)
{
    // With the version setting at this value the library is accepted, and the next day lists its
    // one contact.
    window.setLibrarySetting("HAMLOG50_VERSION", "50300");
    window.listDay(std::chrono::year{2024} / 7 / 8);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1NXT"}));
}

TEST_F(ListingFailure, IndexNotOpenedWithoutRowsDisablesButton1)
{
    // An empty listing keeps no rows. Button1 is forced on so that the index failure can be seen
    // to turn it off when there is nothing to keep.
    window.listDay(std::chrono::year{2024} / 7 / 9);  // a day without contacts: nothing listed
    window.button(1).setEnabled(true);
    window.setLibrarySetting("HAMLOG50_FAIL", "idx_open");
    window.listDay(std::chrono::year{2024} / 7 / 8);
    EXPECT_EQ(window.status(), kIndexNotOpened);
    EXPECT_FALSE(window.button(1).enabled());
}

TEST(ListingWithoutLibrary, ReportsItAndListsNothing)
{
    // installLibrary is never called, so the form opens without the library, reports this at once
    // and lists nothing.
    ListingWindow window;
    window.writeLogFromFixture("listing/day.csv");
    window.open();
    EXPECT_EQ(window.status(), kLibraryUnusable);
    EXPECT_EQ(window.list().itemCount(), 0);
    EXPECT_FALSE(window.button(1).enabled());
    EXPECT_FALSE(window.button(2).enabled());
    window.listDay(std::chrono::year{2024} / 7 / 8);
    EXPECT_EQ(window.status(), kLibraryUnusable);
    EXPECT_EQ(window.list().itemCount(), 0);
    // The period switch is off, so the end picker took the start date all the same.
    EXPECT_EQ(window.picker2().date(), (std::chrono::year{2024} / 7 / 8));
}

// --- the library calls ---------------------------------------------------

class TracedListing : public testing::Test {
protected:
    void SetUp() override { window.openTraced("listing/day.csv"); }

    ListingWindow window;
};

TEST_F(TracedListing, CallsTheLibraryInItsOrder)
{
    window.listDay(std::chrono::year{2024} / 7 / 8);
    // The next day has one contact: a version query, the index build, the log and index opened,
    // one search returning record 13, one read, one further idx_next, then the closes in reverse
    // order.
    const std::vector<std::string> expected = {
        "GetThdllVersion=" + std::to_string(0x50400),
        "MakeIndex(DATE+TIME)=0",
        "HamlogOpen=0",
        "idx_open=0",
        "idx_search(4)=13",
        "THW_readv(13)=0",
        "idx_next=0",
        "idx_close=0",
        "HamlogClose=0",
    };
    EXPECT_EQ(window.trace(), expected);
}

TEST_F(TracedListing, ReadsTheContactsOfThePeriodAlternatingWithTheIndex)
{
    window.listDay(std::chrono::year{2024} / 7 / 7);
    const std::vector<std::string> calls = window.trace();
    ASSERT_GE(calls.size(), 6u);
    // The listed day starts at record 2. Records then follow the index order, which puts record 1
    // after record 12, and the walk ends after reading record 13.
    EXPECT_EQ(calls[4], "idx_search(4)=2");
    EXPECT_EQ(calls[5], "THW_readv(2)=0");
    // Then idx_next and THW_readv in turn up to the first contact of July 8.
    std::size_t at = 6;
    for (const int record : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 13}) {
        // Checks there is room for two more lines, so the loop never reads past the trace.
        ASSERT_LT(at + 1, calls.size());
        EXPECT_EQ(calls[at++], "idx_next=" + std::to_string(record));
        EXPECT_EQ(calls[at++], "THW_readv(" + std::to_string(record) + ")=0");
    }
    // After the loop only the two closes may remain.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(at), calls.end()),
              (std::vector<std::string>{"idx_close=0", "HamlogClose=0"}));
}

TEST_F(TracedListing, IndexNotOpenedClosesOnlyTheLog)
{
    window.setLibrarySetting("HAMLOG50_FAIL", "idx_open");
    window.listDay(std::chrono::year{2024} / 7 / 8);
    const std::vector<std::string> calls = window.trace();
    // Five calls: the three up to HamlogOpen, the failed idx_open, then HamlogClose, with no
    // idx_close.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3].substr(0, 9), "idx_open=");
    EXPECT_NE(calls[3], "idx_open=0");
    EXPECT_EQ(calls[4], "HamlogClose=0");
}

TEST_F(TracedListing, EarlyFailuresOpenNothing)
{
    window.setLibrarySetting("HAMLOG50_FAIL", "HamlogOpen");
    window.listDay(std::chrono::year{2024} / 7 / 8);
    const std::vector<std::string> calls = window.trace();
    // With HamlogOpen failing there are three calls only, and nothing is closed afterwards.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].substr(0, 16), "GetThdllVersion=");
    EXPECT_EQ(calls[1], "MakeIndex(DATE+TIME)=0");
    EXPECT_NE(calls[2], "HamlogOpen=0");
}

} // namespace
} // namespace tokoroya::listing::test
