/*
 * Tests how the main window's handlers react to the list: ticking rows, the code check box, the
 * filter and date controls that list again, and the enabled states of Button1 and Button2. The
 * ListHandlers fixture writes the listing/day.csv log, installs the library, opens the window and
 * lists 2024-07-07, so every test starts from the seven rows named below. afterLookupRun puts
 * addresses or markers into chosen rows and turns Button1 off, which is the state the tests rely
 * on for Button2 and CheckBox7 to act. TracedHandlers opens the window with a call trace instead
 * and counts the library calls. It uses them to show that a listing asked for during another runs
 * once after it, and that a close during a listing ends that listing first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ListingWindow.h"
#include "rows/ContactRow.h"
#include "rows/ContactRows.h"
#include "support/FormProbe.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

namespace tokoroya::shell::test {
namespace {

using listing::test::countsLine;
using listing::test::plainContact;
using listing::test::ListingWindow;

using rows::colCall;
using rows::colFlag;
using rows::colLicenceAddress;
// Both markers go through text::sjisToWide so they can be written into the list's wide-string
// cells and compared with what the window puts there.
const std::wstring kBusyMarker = text::sjisToWide(rows::kBusyMarker);
const std::wstring kNoLicenceMarker = text::sjisToWide(rows::kNoLicenceMarker);
using Calls = std::vector<std::wstring>;

// The day of day.csv: rows in this order with the initial filters.
//   0 JA1ABC (checked)  1 JA1CDE (code only)  2 JA1EFG/2 (code only)
//   3 JE1DEF            4 JA2CCC (code only)  5 JA3CCC (code only)
//   6 7K1ABC (checked)
class ListHandlers : public testing::Test {
protected:
    // Each test gets a fresh window and folder from this; the ASSERT stops the test early if the
    // fixture log does not give the seven rows the row numbers below depend on.
    void SetUp() override
    {
        window.writeLogFromFixture("listing/day.csv");
        window.installLibrary();
        window.open();
        window.listDay(std::chrono::year{2024} / 7 / 7);
        ASSERT_EQ(window.list().itemCount(), 7);
    }

    // What a lookup run leaves: addresses or markers in the rows, Button1 off.
    void afterLookupRun(const std::vector<std::pair<int, std::wstring>>& addresses)
    {
        for (const auto& [row, address] : addresses)
            window.setLicenceAddress(row, address);
        // The tests below show Button2 never turns on and CheckBox7Click changes no mark while
        // Button1 is enabled, so this step is what lets those handlers act.
        window.button(1).setEnabled(false);
    }

    // Shared by every step of a test; each TEST_F builds its own, so no marks or status carry from
    // one test to the next.
    ListingWindow window;
};

// --- ListView1Change ---------------------------------------------------------

TEST_F(ListHandlers, SelectingARowChangesNothing)
{
    // A status text the listing would never write, so any repaint of the counts line shows up as a
    // change.
    window.statusBar().setSimpleText(L" other");
    ASSERT_TRUE(window.list().select(3));
    ASSERT_TRUE(window.list().select(4));
    // Selecting rows 3 and 4 leaves the two initial marks (rows 0 and 6) as they were.
    EXPECT_EQ(window.checkedRows(), 2);
    EXPECT_EQ(window.status(), L" other");
    EXPECT_FALSE(window.button(2).enabled());
}

TEST_F(ListHandlers, TickingRowsCountsThem)
{
    // Row 3 starts unchecked, so ticking it raises the checked count from 2 to 3.
    window.list().toggleCheck(3);
    EXPECT_EQ(window.checkedRows(), 3);
    // countsLine is given the checked rows, the listed rows and 12, which is the row count the
    // show-all listing gives in ShowAllDisablesTheOtherFiltersAndReLists.
    EXPECT_EQ(window.status(), countsLine(3, 7, 12));
    // Taking the marks off rows 0 and 6 leaves only row 3: 3 - 2 = 1.
    window.list().toggleCheck(0);
    window.list().toggleCheck(6);
    EXPECT_EQ(window.checkedRows(), 1);
    EXPECT_EQ(window.status(), countsLine(1, 7, 12));
}

TEST_F(ListHandlers, FreshListingNeverEnablesButton2)
{
    // Ticks only the unchecked rows, since toggleCheck on a checked row would take its mark off.
    for (int row = 0; row < 7; ++row) {
        if (!window.list().checked(row))
            window.list().toggleCheck(row);
    }
    EXPECT_EQ(window.checkedRows(), 7);
    // No lookup has run, so Button1 is still on and the rule that would turn Button2 on is not
    // applied.
    EXPECT_FALSE(window.button(2).enabled());
}

TEST_F(ListHandlers, Button2FollowsTheAddressRuleAfterALookupRun)
{
    window.list().toggleCheck(0);
    window.list().toggleCheck(6);
    ASSERT_EQ(window.checkedRows(), 0);
    // Only row 5 holds an address; rows 0 and 6 were unticked first so the ticks below are the
    // only marks.
    afterLookupRun({{5, L"東京都新宿区"}});

    window.list().toggleCheck(2);  // the first checked row; the address is on another row
    EXPECT_TRUE(window.button(2).enabled());
    window.list().toggleCheck(2);  // the last checked row
    // With no checked row left, the address on row 5 alone does not keep Button2 on.
    EXPECT_FALSE(window.button(2).enabled());
}

TEST_F(ListHandlers, MarkersCountAsAddresses)
{
    window.list().toggleCheck(0);
    window.list().toggleCheck(6);
    // Row 0 gets the no-licence marker and row 1 the busy marker, and no row holds a real address;
    // ticking row 3 still turns Button2 on.
    afterLookupRun({{0, std::wstring(kNoLicenceMarker)}, {1, std::wstring(kBusyMarker)}});
    window.list().toggleCheck(3);
    EXPECT_TRUE(window.button(2).enabled());
}

// After a listing that listed nothing, a change the list reports leaves
// the status line and Button2 alone.
TEST_F(ListHandlers, EmptyListingIgnoresChanges)
{
    // 2024-07-09 lists no rows from the fixture log.
    window.listDay(std::chrono::year{2024} / 7 / 9);
    ASSERT_EQ(window.list().itemCount(), 0);
    window.statusBar().setSimpleText(L" other");
    // The list has no item to toggle, so the handler is called directly with a state change for
    // index 0.
    window.form().ListView1Change(0, ui::ItemChange::State);
    EXPECT_EQ(window.status(), L" other");
    EXPECT_FALSE(window.button(2).enabled());
}

// While an operation holds the list, the mark changes; the status line and
// Button2 are left alone.
TEST_F(ListHandlers, BusyListIgnoresChanges)
{
    afterLookupRun({{5, L"東京都新宿区"}});
    bool toggled = false;
    std::wstring statusInside;
    // runOperation runs the lambda while the window counts a lookup as running, so the toggle
    // arrives as the list reports a change during a busy operation.
    const bool ran = tokoroya::test::FormProbe::runOperation(window.form(), shell::Operation::Lookup, [&] {
        window.statusBar().setSimpleText(L" other");
        toggled = window.list().toggleCheck(3);
        statusInside = window.status();
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(toggled);
    EXPECT_TRUE(window.list().checked(3));
    EXPECT_EQ(statusInside, L" other");
    // Row 5 has an address and row 3 is now ticked, yet Button2 stays off because the handler
    // ignored that change.
    EXPECT_FALSE(window.button(2).enabled());
}

// The listing's line counts the marks as they are when it ends, the one
// the user took off meanwhile included.
TEST_F(ListHandlers, MarksToggledDuringAListingAreCountedAsTheyStand)
{
    // On the second pump of the listing below, row 0's mark is taken off; of the two initial marks
    // only row 6 is left when the counts line is written.
    window.application().afterPumps(2, [this] { window.list().toggleCheck(0); });
    window.listDay(std::chrono::year{2024} / 7 / 7);
    EXPECT_FALSE(window.list().checked(0));
    EXPECT_EQ(window.checkedRows(), 1);
    EXPECT_EQ(window.status(), countsLine(1, 7, 12));
}

// --- CheckBox7Click ----------------------------------------------------------

TEST_F(ListHandlers, CodeCheckChangesNothingWhileButton1IsEnabled)
{
    // An address set without afterLookupRun leaves Button1 on, so the code check box is ignored.
    window.setLicenceAddress(1, L"東京都新宿区");
    ASSERT_TRUE(window.button(1).enabled());
    window.form().CheckBox7Click();
    EXPECT_FALSE(window.list().checked(1));
    EXPECT_EQ(window.checkedRows(), 2);
}

TEST_F(ListHandlers, CodeCheckMarksCodeOnlyRowsWithARealAddress)
{
    // Of the code-only rows 1, 2, 4 and 5, only row 1 gets a real address; row 2 gets the
    // no-licence marker, row 4 the busy marker and row 5 nothing, while row 3 has an address but
    // is not code-only.
    afterLookupRun({{0, L"東京都港区"},
                    {1, L"東京都新宿区"},
                    {2, std::wstring(kNoLicenceMarker)},
                    {3, L"大阪府大阪市北区"},
                    {4, std::wstring(kBusyMarker)}});
    ASSERT_TRUE(window.checkBox(7).checked());
    window.form().CheckBox7Click();
    // Row 1 is the only new mark; rows 0 and 6 keep theirs, giving three checked rows.
    EXPECT_EQ(window.checkMarks(), (std::vector<bool>{true, true, false, false, false, false, true}));
    EXPECT_EQ(window.checkedRows(), 3);
    EXPECT_EQ(window.status(), countsLine(3, 7, 12));
    EXPECT_TRUE(window.button(2).enabled());
}

TEST_F(ListHandlers, CodeCheckOffClearsOnlyThoseRows)
{
    afterLookupRun({{1, L"東京都新宿区"}, {4, L"愛知県名古屋市"}});
    // Rows 1 and 4 are the code-only rows with an address here; row 5 is code-only too but has
    // none.
    window.list().toggleCheck(5);  // a code-only row without an address keeps its mark
    window.checkBox(7).setChecked(false);
    window.form().CheckBox7Click();
    // Rows 1 and 4 were not ticked, so unchecking the box changes nothing visible, and row 5 keeps
    // the mark set by hand.
    EXPECT_EQ(window.checkMarks(), (std::vector<bool>{true, false, false, false, false, true, true}));
    EXPECT_EQ(window.checkedRows(), 3);

    window.checkBox(7).setChecked(true);
    window.form().CheckBox7Click();
    // Turning the box back on ticks rows 1 and 4: 3 + 2 = 5 checked rows.
    EXPECT_EQ(window.checkMarks(), (std::vector<bool>{true, true, false, false, true, true, true}));
    EXPECT_EQ(window.checkedRows(), 5);
}

TEST_F(ListHandlers, CodeCheckOnAnEmptyListDoesNothing)
{
    window.listDay(std::chrono::year{2024} / 7 / 9);
    ASSERT_EQ(window.list().itemCount(), 0);
    // Button1 is turned off by hand so that only the empty list can be what stops the handler.
    window.button(1).setEnabled(false);
    window.statusBar().setSimpleText(L" other");
    window.form().CheckBox7Click();
    EXPECT_EQ(window.status(), L" other");
}

// --- the controls that re-list ----------------------------------------------

TEST_F(ListHandlers, ShowAllDisablesTheOtherFiltersAndReLists)
{
    // A click on CheckBox1 turns show-all on; the listing then shows all 12 rows of the day.
    window.checkBox(1).click();
    for (const int box : {3, 4, 5, 6})
        EXPECT_FALSE(window.checkBox(box).enabled()) << box;
    EXPECT_FALSE(window.checkBox(3).checked());
    EXPECT_TRUE(window.checkBox(4).checked());
    EXPECT_TRUE(window.checkBox(5).checked());
    EXPECT_TRUE(window.checkBox(6).checked());
    EXPECT_EQ(window.list().itemCount(), 12);

    // A second click turns show-all off again, which gives the filter boxes back and returns to
    // the seven filtered rows.
    window.checkBox(1).click();
    for (const int box : {3, 4, 5, 6})
        EXPECT_TRUE(window.checkBox(box).enabled()) << box;
    EXPECT_EQ(window.list().itemCount(), 7);
}

TEST_F(ListHandlers, FilterBoxesReapplyTheEnabledStatesAndReList)
{
    // Only a program would change CheckBox1 without its click; the next
    // filter click brings the others in line.
    window.checkBox(1).setChecked(true);
    // This click also flips CheckBox4, but with show-all on the listing still shows all 12 rows.
    window.checkBox(4).click();
    for (const int box : {3, 4, 5, 6})
        EXPECT_FALSE(window.checkBox(box).enabled()) << box;
    EXPECT_EQ(window.list().itemCount(), 12);
}

TEST_F(ListHandlers, NoLicenceBoxReLists)
{
    // Including the no-licence contacts adds two rows to the seven.
    window.checkBox(3).click();
    EXPECT_EQ(window.list().itemCount(), 9);
    window.checkBox(3).click();
    EXPECT_EQ(window.list().itemCount(), 7);
}

TEST_F(ListHandlers, PeriodSwitchOnlySetsUpTheEndPicker)
{
    window.statusBar().setSimpleText(L" other");
    // Turning the period on only enables the end picker; the status text stays, so no listing ran.
    window.checkBox(2).click();
    EXPECT_TRUE(window.picker2().enabled());
    EXPECT_EQ(window.status(), L" other");

    // Picking an end date lists the range 2024-07-07 to 2024-07-08, which has eight rows.
    window.picker2().pick(std::chrono::year{2024} / 7 / 8);
    EXPECT_EQ(window.list().itemCount(), 8);
    window.statusBar().setSimpleText(L" other");
    // Turning the period off disables the end picker and sets it back to the start date, yet it
    // does not list again: the eight rows and the status text stay.
    window.checkBox(2).click();
    EXPECT_FALSE(window.picker2().enabled());
    EXPECT_EQ(window.picker2().date(), (std::chrono::year{2024} / 7 / 7));
    EXPECT_EQ(window.list().itemCount(), 8);
    EXPECT_EQ(window.status(), L" other");
}

TEST_F(ListHandlers, ReloadAndCloseUpReList)
{
    // The log on disk is replaced by a single contact, so only a new read of the log can put
    // JA1NEW in the list.
    window.writeLog({plainContact("JA1NEW", "24/07/07", "12:00J")});
    window.form().Button3Click();
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1NEW"}));

    window.writeLog({plainContact("JA1NEW", "24/07/07", "12:00J"), plainContact("JA1TWO", "24/07/07", "13:00J")});
    // Closing the start picker's drop-down lists again as well, now with two contacts.
    ASSERT_TRUE(window.picker1().closeUp());
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1NEW", L"JA1TWO"}));
}

// --- enabled states ------------------------------------------------------------

TEST_F(ListHandlers, ListingDisablesButton2AndSetsButton1ByItsRows)
{
    // Set on by hand so the listing below has to turn it off.
    window.button(2).setEnabled(true);
    window.listDay(std::chrono::year{2024} / 7 / 9);
    EXPECT_FALSE(window.button(2).enabled());
    // The empty day leaves Button1 off, since there is nothing to look up.
    EXPECT_FALSE(window.button(1).enabled());
    // The eight rows of 2024-07-08 turn Button1 back on.
    window.listDay(std::chrono::year{2024} / 7 / 8);
    EXPECT_TRUE(window.button(1).enabled());
    EXPECT_TRUE(window.panel(1).enabled());
}

TEST_F(ListHandlers, ListingStoppedBeforeTheLogWasOpenLeavesButton1)
{
    window.listDay(std::chrono::year{2024} / 7 / 9);
    ASSERT_FALSE(window.button(1).enabled());
    // From here on the library's HamlogOpen call fails, so the listing below stops before the log
    // is open.
    window.setLibrarySetting("HAMLOG50_FAIL", "HamlogOpen");
    // Set on by hand so the test can see that the stopped listing did not touch it.
    window.button(1).setEnabled(true);
    window.listDay(std::chrono::year{2024} / 7 / 7);
    EXPECT_TRUE(window.button(1).enabled());
}

// --- one listing at a time -----------------------------------------------------

class TracedHandlers : public ListHandlers {
protected:
    // Replaces the parent's SetUp instead of calling it, so the window runs with a call trace and
    // no first listing is checked.
    void SetUp() override { window.openTraced("listing/day.csv"); }

    // rfind with a start position of 0 can only match at the front, so this counts the trace lines
    // that start with call.
    static long count(const std::vector<std::string>& calls, const std::string& call)
    {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& line) { return line.rfind(call, 0) == 0; });
    }
};

TEST_F(TracedHandlers, ReListingAskedForDuringAListingRunsOnceAfterIt)
{
    // The seven calls of 2024-07-07 in listing order; every pump snapshot must be a prefix of
    // this.
    const Calls rowsOfTheDay = {L"JA1ABC", L"JA1CDE", L"JA1EFG/2", L"JE1DEF", L"JA2CCC", L"JA3CCC", L"7K1ABC"};
    // On the first pump of the listing, a new date and a click on CheckBox3 each ask for another
    // listing while this one runs.
    window.application().onNextPump([this] {
        window.picker1().pick(std::chrono::year{2024} / 7 / 8);
        window.checkBox(3).click();
    });
    std::vector<Calls> rowsAtPumps;
    // Takes a snapshot of the call column at each pump; recording is held so the hook stays in
    // place for the listing below.
    const auto recording = window.atEveryPump([&] { rowsAtPumps.push_back(window.column(colCall)); });
    window.listDay(std::chrono::year{2024} / 7 / 7);

    // The first listing went on undisturbed to the last contact of its day
    // (the second, of one contact, pumps nothing) ...
    ASSERT_FALSE(rowsAtPumps.empty());
    for (const Calls& rows : rowsAtPumps) {
        // A snapshot that is longer than the day, or differs from it anywhere, would mean the
        // second listing cleared or filled the list while the first was still running.
        EXPECT_TRUE(rows.size() <= rowsOfTheDay.size() && std::equal(rows.begin(), rows.end(), rowsOfTheDay.begin()))
            << "a pump saw rows of another day";
    }
    EXPECT_EQ(rowsAtPumps.back(), rowsOfTheDay);
    // ... and the second, run once after it, listed the new day.
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1NXT"}));
    EXPECT_EQ(window.status(), countsLine(1, 1, 1));

    const std::vector<std::string> calls = window.trace();
    // One index build per listing: the two requests made during the first listing led to a single
    // second listing.
    EXPECT_EQ(count(calls, "MakeIndex"), 2);
    // The second index build comes after the first listing closed the log.
    const auto firstBuild = std::find(calls.begin(), calls.end(), "MakeIndex(DATE+TIME)=0");
    const auto secondBuild = std::find(firstBuild + 1, calls.end(), "MakeIndex(DATE+TIME)=0");
    const auto firstClose = std::find(calls.begin(), calls.end(), "HamlogClose=0");
    ASSERT_NE(secondBuild, calls.end());
    // The first listing's HamlogClose comes before the second listing's index build, so the two
    // listings never hold the log at the same time.
    EXPECT_LT(firstClose, secondBuild);
    EXPECT_EQ(calls.back(), "HamlogClose=0");
    EXPECT_EQ(tokoroya::test::FormProbe::runningOperation(window.form()), shell::Operation::None);
}

TEST_F(TracedHandlers, CloseDuringAListingEndsItFirst)
{
    // Read before the listing so the end of the test can show that the close left the log file
    // byte for byte as it was.
    const std::string logBefore = tokoroya::test::readFile(hamlog::logPath(window.folder()));
    window.application().onNextPump([this] { window.window().close(); });
    window.listDay(std::chrono::year{2024} / 7 / 7);

    // The window pumps first after the first contact (listed): the second
    // was read when the close came.
    const std::vector<std::string> calls = window.trace();
    ASSERT_GE(calls.size(), 3u);
    // The listing stops right after the read that was under way, then closes the index and the
    // log, in that order.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"THW_readv(3)=0", "idx_close=0", "HamlogClose=0"}));
    EXPECT_EQ(count(calls, "THW_readv"), 2);
    EXPECT_EQ(window.column(colCall), (Calls{L"JA1ABC"}));
    // recountedStatus is non-empty once the list reacts to mark changes again after the
    // interrupted listing.
    EXPECT_NE(window.recountedStatus(), L"") << "the list follows the marks again";
    EXPECT_EQ(tokoroya::test::FormProbe::runningOperation(window.form()), shell::Operation::None);
    EXPECT_TRUE(window.window().closed());
    EXPECT_FALSE(tokoroya::test::FormProbe::libraryBound(window.form()));
    EXPECT_EQ(tokoroya::test::readFile(hamlog::logPath(window.folder())), logBefore);
}

} // namespace
} // namespace tokoroya::shell::test
