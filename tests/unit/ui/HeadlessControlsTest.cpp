/*
 * Tests the headless back end directly, reaching through asHeadless for the actions only it
 * offers, such as click, type, pick, closeUp, toggleCheck and select, and for what it lets a test
 * inspect: captions, columns, fonts, lookup by name, focus order and shown exceptions.
 * HeadlessControlsTest gives each test an Application, a 400 by 300 form and Panel1.
 * HeadlessListTest adds a three-column list over a three-row MemoryListSource and records every
 * onChange and onCheckRequest. Beyond the shared contract it covers close-up events, dates the
 * calendar lacks, indices out of range and handlers that throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/MemoryListSource.h"
#include "ui/headless/Application.h"
#include "ui/headless/Form.h"

namespace tokoroya::ui::headless {
namespace {

// Every control made this way gets the bounds 1, 2, 30 by 40 and an empty caption and fourth
// field.
ControlSpec named(const wchar_t* name, bool enabled = true, bool visible = true)
{
    return {name, {1, 2, 30, 40}, L"", L"", enabled, visible};
}

// Members are initialized in declared order: window needs application, the reference form needs
// window, and panel needs form. They are destroyed in reverse, panel first.
class HeadlessControlsTest : public testing::Test {
protected:
    Application application;
    std::unique_ptr<ui::Form> window = application.createForm(L"Test", {400, 300});
    Form& form = asHeadless(*window);
    std::unique_ptr<ui::Panel> panel = form.addPanel(named(L"Panel1"));
};

// Who may act on a control: the control and its panel both enabled and visible.
TEST_F(HeadlessControlsTest, UserActionsReachOnlyEnabledVisibleControlsOnUsablePanels)
{
    struct Case {
        bool controlEnabled, controlVisible, panelEnabled, panelVisible, reached;
    };
    const Case cases[] = {
        {true, true, true, true, true},    {false, true, true, true, false}, {true, false, true, true, false},
        {true, true, false, true, false},  {true, true, true, false, false}, {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlEnabled << c.controlVisible << c.panelEnabled << c.panelVisible);
        // Each case builds its own Application and form, so nothing carries over from the fixture
        // or from earlier cases.
        Application app;
        auto w = app.createForm(L"", {100, 100});
        auto p = w->addPanel(named(L"P", true, c.panelVisible));
        p->setEnabled(c.panelEnabled);
        auto button = w->addButton(*p, named(L"B", c.controlEnabled, c.controlVisible));
        auto box = w->addCheckBox(*p, named(L"C", c.controlEnabled, c.controlVisible), false);
        auto edit = w->addUpperCaseEdit(*p, named(L"E", c.controlEnabled, c.controlVisible), 3);
        // No range is set here, and the pick of 2024-05-03 is taken whenever the flags allow it.
        auto picker = w->addDatePicker(*p, named(L"D", c.controlEnabled, c.controlVisible), L"yyyy/MM/dd");
        int events = 0;
        button->onClick = [&] { ++events; };
        box->onClick = [&] { ++events; };
        picker->onChange = [&] { ++events; };
        // onCloseUp is the fourth counted event, raised by the headless picker's closeUp.
        picker->onCloseUp = [&] { ++events; };

        EXPECT_EQ(asHeadless(*button).click(), c.reached);
        EXPECT_EQ(asHeadless(*box).click(), c.reached);
        EXPECT_EQ(box->checked(), c.reached);
        EXPECT_EQ(asHeadless(*edit).type(L"x"), c.reached);
        EXPECT_EQ(edit->text(), c.reached ? L"X" : L"");
        EXPECT_EQ(asHeadless(*picker).pick({2024, 5, 3}), c.reached);
        EXPECT_EQ(asHeadless(*picker).closeUp(), c.reached);
        // Four events: the button click, the box click, the pick's change and the close-up.
        EXPECT_EQ(events, c.reached ? 4 : 0);
    }
}

// Disabling the panel blocks the click while the button keeps its own flag; enabling the panel
// again lets the click through.
TEST_F(HeadlessControlsTest, ReEnablingThePanelMakesItsControlsReachableAgain)
{
    auto button = form.addButton(*panel, named(L"Button1"));
    panel->setEnabled(false);
    EXPECT_TRUE(button->enabled()) << "a control keeps its own flag on a disabled panel";
    EXPECT_FALSE(asHeadless(*button).click());
    panel->setEnabled(true);
    EXPECT_TRUE(asHeadless(*button).click());
}

TEST_F(HeadlessControlsTest, CheckBoxClickTogglesBeforeTheHandlerRuns)
{
    // The first true starts the box checked; the second is what captionLeft reports.
    auto box = form.addCheckBox(*panel, named(L"CheckBox1"), true, true);
    std::vector<bool> seen;
    box->onClick = [&] { seen.push_back(box->checked()); };
    asHeadless(*box).click();
    asHeadless(*box).click();
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(asHeadless(*box).captionLeft());

    box->setChecked(false);
    EXPECT_EQ(seen.size(), 2u) << "setting from code raises no click";
}

TEST_F(HeadlessControlsTest, TypingUpperCasesAndStopsAtTheLengthLimit)
{
    struct Case {
        const wchar_t* typed;
        int maxLength;
        const wchar_t* expected;
    };
    // The full-width ｑ becomes Ｑ. あ has no upper case but still takes one of the two places.
    // Typing nothing still clears the caption N, and a limit of 0 keeps nothing.
    const Case cases[] = {
        {L"j", 1, L"J"},       {L"ab", 1, L"A"},    {L"q", 3, L"Q"},      {L"\xFF51", 1, L"\xFF31"},
        {L"", 1, L""},         {L"7x", 2, L"7X"},   {L"\x3042z", 2, L"\x3042Z"}, {L"abc", 0, L""},
    };
    for (const Case& c : cases) {
        auto edit = form.addUpperCaseEdit(*panel, {L"Edit", {}, L"N", L"", true, true}, c.maxLength);
        EXPECT_EQ(edit->text(), L"N") << "the caption is the initial text";
        EXPECT_TRUE(asHeadless(*edit).type(c.typed));
        EXPECT_EQ(edit->text(), c.expected) << "typed " << testing::PrintToString(std::wstring(c.typed));
    }
}

TEST_F(HeadlessControlsTest, PickerRaisesChangeForUserAndNotificationButNotForCode)
{
    auto picker = form.addDatePicker(*panel, named(L"DateTimePicker1"), L"yyyy/MM/dd");
    std::vector<Date> seen;
    picker->onChange = [&] { seen.push_back(picker->date()); };

    EXPECT_EQ(picker->date(), Date{}) << "no date before one is set";
    picker->setDate({2020, 2, 29});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(picker->date(), (Date{2020, 2, 29}));

    // The handler reads picker->date(), so seeing 2021-03-04 shows that notifyChanged stores the
    // date before raising onChange.
    picker->notifyChanged({2021, 3, 4});
    asHeadless(*picker).pick({2022, 12, 31});
    EXPECT_EQ(seen, (std::vector<Date>{{2021, 3, 4}, {2022, 12, 31}}));
}

TEST_F(HeadlessControlsTest, PickerRefusesDatesOutsideItsRangeOrTheCalendar)
{
    auto picker = form.addDatePicker(*panel, named(L"DateTimePicker1"), L"yyyy/MM/dd");
    picker->setRange({1950, 1, 1}, {2049, 12, 31});
    picker->setDate({2000, 6, 15});
    int changes = 0;
    picker->onChange = [&] { ++changes; };

    struct Case {
        Date date;
        bool taken;
    };
    // Range ends are inclusive. 2024-02-29 and 2000-02-29 exist and are taken; 2023-02-29, April
    // 31, month 0 or 13 and day 0 are not. 1900-02-29 is refused, being both outside the range and
    // absent from the calendar.
    const Case cases[] = {
        {{1950, 1, 1}, true},   {{2049, 12, 31}, true}, {{1949, 12, 31}, false}, {{2050, 1, 1}, false},
        {{2024, 2, 29}, true},  {{2023, 2, 29}, false}, {{1900, 2, 29}, false},  {{2000, 2, 29}, true},
        {{2024, 4, 31}, false}, {{2024, 13, 1}, false}, {{2024, 0, 10}, false},  {{2024, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date.year << "-" << c.date.month << "-" << c.date.day);
        // Each case starts from 2000-06-15 with the count cleared, so a refused pick must leave
        // exactly that date.
        picker->setDate({2000, 6, 15});
        changes = 0;
        EXPECT_EQ(asHeadless(*picker).pick(c.date), c.taken);
        EXPECT_EQ(picker->date(), c.taken ? c.date : (Date{2000, 6, 15}));
        EXPECT_EQ(changes, c.taken ? 1 : 0);

        // setDate with a refused date keeps the earlier one, just as a refused pick does.
        picker->setDate({2000, 6, 15});
        picker->setDate(c.date);
        EXPECT_EQ(picker->date(), c.taken ? c.date : (Date{2000, 6, 15})) << "code is held to the same range";
    }
}

class HeadlessListTest : public HeadlessControlsTest {
protected:
    // Runs after the members below are initialized, so list already exists; columns, handlers and
    // rows are all in place before setSource, the last step.
    HeadlessListTest()
    {
        list->addColumn(L"A", 80);
        list->addColumn(L"B", 190);
        list->addColumn(L"C", 64);
        // Each change is stored with the mark the source gives at that moment, read back through
        // list->checked.
        list->onChange = [this](int row, ItemChange change) {
            changes.push_back({row, change, list->checked(row)});
        };
        list->onCheckRequest = [this](int row, bool checked) { requests.emplace_back(row, checked); };
        for (const wchar_t* caption : {L"    1", L"    2", L"    3"})
            source.rows.push_back({{caption, L"", L""}, false});
        list->setSource(&source);
    }

    struct Change {
        int row;
        ItemChange change;
        bool checkedThen;
        bool operator==(const Change&) const = default;
    };

    // source is declared before list, so list is destroyed first and never outlives the rows it
    // shows.
    test::MemoryListSource source;
    std::unique_ptr<ui::ListView> list = form.addListView(named(L"ListView1"), FontFace::Mincho);
    // user is the headless side of list, used for what a user would do.
    ListView& user = asHeadless(*list);
    std::vector<Change> changes;
    std::vector<test::MarkRequest> requests;
};

TEST_F(HeadlessListTest, ShowsItsSourceWithEveryColumnAndKeepsNoCopy)
{
    ASSERT_EQ(list->itemCount(), 3);
    EXPECT_EQ(list->columnCount(), 3);
    EXPECT_EQ(user.columns()[1].caption, L"B");
    EXPECT_EQ(user.columns()[1].width, 190);
    EXPECT_EQ(user.font(), FontFace::Mincho);
    EXPECT_EQ(list->text(1, 0), L"    2");
    // A cell left empty in the source reads as an empty text.
    EXPECT_EQ(list->text(1, 2), L"");
    source.rows[1].cells[2] = L"101001";
    list->rowChanged(1);
    EXPECT_EQ(list->text(1, 2), L"101001");
    EXPECT_EQ(list->text(0, 2), L"");
    EXPECT_TRUE(changes.empty()) << "texts changed in the source raise nothing";

    // Row 3 and column 3 are one past the end, and -1 is before the start; each throws
    // std::out_of_range.
    EXPECT_THROW((void)list->text(3, 0), std::out_of_range);
    EXPECT_THROW((void)list->text(0, 3), std::out_of_range);
    EXPECT_THROW(list->rowChanged(-1), std::out_of_range);
    EXPECT_THROW((void)list->checked(3), std::out_of_range);

    source.rows.push_back({{L"    4"}, true});
    EXPECT_EQ(list->itemCount(), 3) << "rows count once announced";
    list->rowCountChanged();
    EXPECT_EQ(list->itemCount(), 4);
    EXPECT_TRUE(list->checked(3));

    // An emptied source leaves no rows but keeps all three columns.
    source.rows.clear();
    list->rowCountChanged();
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_EQ(list->columnCount(), 3);
}

TEST_F(HeadlessListTest, TheUserAsksForTheOtherMarkAndTheSourceDecides)
{
    // toggleCheck returns true and, before returning, asks for the opposite of row 2's mark, true;
    // the mark stays false until the source changes.
    EXPECT_TRUE(user.toggleCheck(2));
    ASSERT_EQ(requests, (std::vector<test::MarkRequest>{{2, true}})) << "raised before the click returned";
    EXPECT_FALSE(list->checked(2)) << "the list does not keep marks";
    source.rows[2].checked = true;
    // No rowChanged comes before this click, yet the request is false: the click reads the mark
    // from the source as it is then.
    EXPECT_TRUE(user.toggleCheck(2));
    EXPECT_EQ(requests.back(), (test::MarkRequest{2, false}));
    EXPECT_TRUE(changes.empty()) << "a mark request is no other state change";
}

TEST_F(HeadlessListTest, TheUserSelectsRowsWithoutChangingMarks)
{
    source.rows[0].checked = true;
    // Selecting row 0 raises one State change for it. Moving to row 1 raises one for row 0, which
    // loses the selection, then one for row 1. Row 0's recorded mark stays true throughout.
    EXPECT_TRUE(user.select(0));
    EXPECT_TRUE(user.select(1));
    EXPECT_EQ(user.selectedRow(), 1);
    EXPECT_EQ(changes, (std::vector<Change>{{0, ItemChange::State, true},
                                            {0, ItemChange::State, true},
                                            {1, ItemChange::State, false}}))
        << "selection changes are state changes of the rows they touch, marks stay";
    EXPECT_TRUE(requests.empty());

    // Out-of-range rows are refused with false rather than an exception, and a disabled list
    // refuses a toggle; neither raises a request.
    EXPECT_FALSE(user.toggleCheck(3));
    EXPECT_FALSE(user.select(-1));
    list->setEnabled(false);
    EXPECT_FALSE(user.toggleCheck(0));
    EXPECT_TRUE(requests.empty());
}

TEST_F(HeadlessControlsTest, AnExceptionInAHandlerIsShownAndTheActionReturns)
{
    auto button = form.addButton(*panel, named(L"Button1"));
    button->onClick = [] { throw std::runtime_error("handler failed"); };
    auto list = form.addListView(named(L"ListView1"), FontFace::Mincho);
    list->addColumn(L"A", 10);
    test::MemoryListSource source;
    source.rows.push_back({{L"1"}, false});
    list->setSource(&source);
    list->onCheckRequest = [](int, bool) { throw 42; };

    // Both handlers throw, yet each action returns true. The application keeps each shown message:
    // what() of the std::runtime_error, and an empty text for the thrown int.
    EXPECT_TRUE(asHeadless(*button).click());
    EXPECT_TRUE(asHeadless(*list).toggleCheck(0));
    EXPECT_EQ(application.shownExceptions(), (std::vector<std::string>{"handler failed", ""}));
}

TEST_F(HeadlessControlsTest, ControlsAreFoundByNameAndKindWhileTheyLive)
{
    auto label = form.addLabel(*panel, {L"Label1", {12, 15, 70, 13}, L"caption", L"", true, true});
    auto button = form.addButton(*panel, named(L"Button1"));
    auto status = form.addStatusBar(*panel, named(L"StatusBar1"));
    {
        // The edit lives only inside this block.
        auto edit = form.addUpperCaseEdit(*panel, named(L"Edit1"), 1);
        EXPECT_EQ(form.find<Edit>(L"Edit1"), &asHeadless(*edit));
    }
    EXPECT_EQ(form.find<Edit>(L"Edit1"), nullptr) << "a destroyed control is gone";
    EXPECT_EQ(form.find<Button>(L"Button1"), &asHeadless(*button));
    // find checks the kind as well as the name: Button1 is no CheckBox.
    EXPECT_EQ(form.find<CheckBox>(L"Button1"), nullptr);
    EXPECT_EQ(form.find<Label>(L"Label1")->caption(), L"caption");
    EXPECT_EQ(form.find<Label>(L"Label1")->parentName(), L"Panel1");
    EXPECT_EQ(label->bounds().width, 70);
    // Of the controls alive here, only Button1 is in the focus order; the label and the status bar
    // are not.
    EXPECT_EQ(form.focusOrder(), (std::vector<std::wstring>{L"Button1"}));
    status->setSimpleText(L" text");
    EXPECT_EQ(form.find<StatusBar>(L"StatusBar1")->simpleText(), L" text");
}

} // namespace
} // namespace tokoroya::ui::headless
