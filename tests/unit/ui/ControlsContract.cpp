// What every widget back end does alike: the same tests run against the
// headless controls natively and against the real common controls under
// Wine. Each back end's test program instantiates the suite with its own
// WidgetBackEnd.
#include "ControlsContract.h"

#include <vector>

#include "platform/Clock.h"
#include "support/MemoryListSource.h"

namespace tokoroya::test {
namespace {

using ui::ItemChange;

// Builds a spec with the given name, bounds and flags; the third field, the caption, is left
// empty, as is the fourth. The default bounds put a button-sized control near its panel's top
// left.
ui::ControlSpec named(const wchar_t* name, bool enabled = true, bool visible = true, ui::Bounds bounds = {4, 4, 60, 21})
{
    return {name, bounds, L"", L"", enabled, visible};
}

} // namespace

// GetParam() is the back end's factory, called once per test, so each test starts with a fresh
// back end, a 400 by 300 form from that back end's application and Panel1 across the form's top 49
// pixels. Members are initialized in declared order, back end first, which the form and panel
// need.
ControlsContract::ControlsContract()
    : backEnd_(GetParam()()),
      form_(backEnd_->application().createForm(L"Contract", {400, 300})),
      panel_(form_->addPanel(named(L"Panel1", true, true, {0, 0, 400, 49})))
{
}

// Members are destroyed in reverse order: panel, form, then back end.
ControlsContract::~ControlsContract() = default;

// Who may act on a control: the control and its panel both enabled and visible.
TEST_P(ControlsContract, UserActionsReachOnlyEnabledVisibleControlsOnUsablePanels)
{
    // reached is the expected result of every user action in the case.
    struct Case {
        bool controlEnabled, controlVisible, panelEnabled, panelVisible, reached;
    };
    // With all four flags on, the controls are reached; turning off any one of them, or all four,
    // stops every action.
    const Case cases[] = {
        {true, true, true, true, true},    {false, true, true, true, false}, {true, false, true, true, false},
        {true, true, false, true, false},  {true, true, true, false, false}, {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlEnabled << c.controlVisible << c.panelEnabled << c.panelVisible);
        // A fresh panel per case, placed below Panel1, holds the four controls; all of them are
        // destroyed at the end of the iteration.
        auto panel = form().addPanel(named(L"P", true, c.panelVisible, {0, 60, 400, 49}));
        panel->setEnabled(c.panelEnabled);
        auto button = form().addButton(*panel, named(L"B", c.controlEnabled, c.controlVisible, {4, 4, 60, 21}));
        auto box = form().addCheckBox(*panel, named(L"C", c.controlEnabled, c.controlVisible, {70, 4, 60, 17}), false);
        auto edit = form().addUpperCaseEdit(*panel, named(L"E", c.controlEnabled, c.controlVisible, {140, 4, 40, 21}), 3);
        auto picker = form().addDatePicker(*panel, named(L"D", c.controlEnabled, c.controlVisible, {190, 4, 91, 21}),
                                           L"yyyy/MM/dd");
        // The range holds both the start date and the picked one, so only the flags decide whether
        // the pick is taken.
        picker->setRange(std::chrono::year{1950} / 1 / 1, std::chrono::year{2049} / 12 / 31);
        picker->setDate(std::chrono::year{2024} / 5 / 2);
        int events = 0;
        button->onClick = [&] { ++events; };
        box->onClick = [&] { ++events; };
        picker->onChange = [&] { ++events; };

        EXPECT_EQ(backEnd().click(*button), c.reached);
        EXPECT_EQ(backEnd().click(*box), c.reached);
        // The box starts unchecked, so it is checked only if the click got through.
        EXPECT_EQ(box->checked(), c.reached);
        EXPECT_EQ(backEnd().type(*edit, L"x"), c.reached);
        // The edit starts empty because its caption is empty, and the typed x is upper-cased.
        EXPECT_EQ(edit->text(), c.reached ? L"X" : L"");
        EXPECT_EQ(backEnd().pick(*picker, std::chrono::year{2024} / 5 / 3), c.reached);
        EXPECT_EQ(picker->date(), c.reached ? (std::chrono::year{2024} / 5 / 3) : (std::chrono::year{2024} / 5 / 2));
        // Three counted events: the button click, the box click and the picker change; typing adds
        // none here.
        EXPECT_EQ(events, c.reached ? 3 : 0);
    }
}

// A hidden button refuses clicks; disabling the panel blocks clicks without touching the button's
// own enabled flag, re-enabling brings them back, and the button's own flag blocks them again.
TEST_P(ControlsContract, ControlsKeepTheirOwnFlagsAndComeBackWithTheirPanel)
{
    auto button = form().addButton(panel(), named(L"Button1"));
    auto hidden = form().addButton(panel(), named(L"Button3", true, false, {70, 4, 60, 21}));
    EXPECT_FALSE(hidden->visible());
    EXPECT_FALSE(backEnd().click(*hidden));

    panel().setEnabled(false);
    EXPECT_FALSE(panel().enabled());
    EXPECT_TRUE(button->enabled()) << "a control keeps its own flag on a disabled panel";
    EXPECT_FALSE(backEnd().click(*button));
    panel().setEnabled(true);
    EXPECT_TRUE(backEnd().click(*button));

    button->setEnabled(false);
    EXPECT_FALSE(button->enabled());
    EXPECT_FALSE(backEnd().click(*button));
}

TEST_P(ControlsContract, AButtonClickRaisesClickOnce)
{
    auto button = form().addButton(panel(), named(L"Button1"));
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    EXPECT_TRUE(backEnd().click(*button));
    EXPECT_EQ(clicks, 1);
}

// The box is created checked, so its handler sees false on the first click and true on the second.
TEST_P(ControlsContract, ACheckBoxTogglesBeforeItsHandlerRunsAndCodeRaisesNothing)
{
    auto box = form().addCheckBox(panel(), named(L"CheckBox1"), true);
    std::vector<bool> seen;
    box->onClick = [&] { seen.push_back(box->checked()); };
    backEnd().click(*box);
    backEnd().click(*box);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    box->setChecked(false);
    EXPECT_FALSE(box->checked());
    EXPECT_EQ(seen.size(), 2u) << "setting from code raises no click";
}

TEST_P(ControlsContract, TypingUpperCasesAndStopsAtTheLengthLimit)
{
    struct Case {
        const wchar_t* typed;
        int maxLength;
        const wchar_t* expected;
    };
    // Typing replaces the caption rather than following it: with N shown and a limit of 2, 7x
    // gives 7X, not N7. Letters beyond the limit are dropped, so abc with 2 gives AB.
    const Case cases[] = {
        {L"j", 1, L"J"}, {L"ab", 1, L"A"}, {L"q", 3, L"Q"}, {L"7x", 2, L"7X"}, {L"abc", 2, L"AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        auto edit = form().addUpperCaseEdit(panel(), {L"Edit", {4, 4, 40, 21}, L"N", L"", true, true}, c.maxLength);
        EXPECT_EQ(edit->text(), L"N") << "the caption is the initial text";
        EXPECT_TRUE(backEnd().type(*edit, c.typed));
        EXPECT_EQ(edit->text(), c.expected);
        // setText from code takes the text as given.
        edit->setText(L"J");
        EXPECT_EQ(edit->text(), L"J");
    }
}

// setDate from code raises nothing. notifyChanged and a user pick each raise onChange once, and
// the handler already reads the new date, so the date is stored before onChange runs.
TEST_P(ControlsContract, APickerRaisesChangeForTheUserAndNotificationsButNotForCode)
{
    auto picker = form().addDatePicker(panel(), named(L"DateTimePicker1", true, true, {4, 4, 91, 21}), L"yyyy/MM/dd");
    picker->setRange(std::chrono::year{1950} / 1 / 1, std::chrono::year{2049} / 12 / 31);
    std::vector<std::chrono::year_month_day> seen;
    picker->onChange = [&] { seen.push_back(picker->date()); };

    picker->setDate(std::chrono::year{2020} / 2 / 29);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(picker->date(), (std::chrono::year{2020} / 2 / 29));

    picker->notifyChanged(std::chrono::year{2021} / 3 / 4);
    backEnd().pick(*picker, std::chrono::year{2022} / 12 / 31);
    EXPECT_EQ(seen, (std::vector<std::chrono::year_month_day>{std::chrono::year{2021} / 3 / 4, std::chrono::year{2022} / 12 / 31})) << "each raised once, the date already taken";
}

TEST_P(ControlsContract, APickerKeepsItsDateWhenOneOutsideItsRangeIsPicked)
{
    auto picker = form().addDatePicker(panel(), named(L"DateTimePicker1", true, true, {4, 4, 91, 21}), L"yyyy/MM/dd");
    picker->setRange(std::chrono::year{1950} / 1 / 1, std::chrono::year{2049} / 12 / 31);
    int changes = 0;
    picker->onChange = [&] { ++changes; };
    struct Case {
        std::chrono::year_month_day date;
        bool taken;
    };
    // Both ends of the range are taken and the day beyond either end is refused, the picker
    // keeping 2000/06/15 and raising no change.
    const Case cases[] = {
        {std::chrono::year{1950} / 1 / 1, true}, {std::chrono::year{2049} / 12 / 31, true}, {std::chrono::year{1949} / 12 / 31, false}, {std::chrono::year{2050} / 1 / 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::dateText(c.date));
        // The date is reset and the count cleared before each pick, so every case starts alike.
        picker->setDate(std::chrono::year{2000} / 6 / 15);
        changes = 0;
        backEnd().pick(*picker, c.date);
        EXPECT_EQ(picker->date(), c.taken ? c.date : (std::chrono::year{2000} / 6 / 15));
        EXPECT_EQ(changes, c.taken ? 1 : 0);
    }
}

// The list shows what its owner holds and keeps no copy; a click on a row's
// box asks the owner for the other mark, and the mark shown is the owner's.
TEST_P(ControlsContract, TheListShowsItsOwnersRowsAndAsksItForEveryMark)
{
    // The source owns the rows: each has three cells and a mark, all unmarked at first.
    MemoryListSource source;
    for (const wchar_t* caption : {L"    1", L"    2", L"    3"})
        source.rows.push_back({{caption, L"", L""}, false});
    auto list = form().addListView(named(L"ListView1", true, true, {0, 49, 400, 230}), ui::FontFace::Mincho);
    for (const wchar_t* caption : {L"A", L"B", L"C"})
        list->addColumn(caption, 80);
    std::vector<MarkRequest> requests;
    list->onCheckRequest = [&](int row, bool checked) { requests.emplace_back(row, checked); };
    // The columns are added before the source is set, and processMessages is called after show so
    // the back end has handled the form before the list is read.
    list->setSource(&source);
    form().show();
    backEnd().application().processMessages();

    ASSERT_EQ(list->itemCount(), 3);
    EXPECT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->text(1, 0), L"    2");
    // The changed cell is read only after rowChanged tells the list about that row.
    source.rows[1].cells[2] = L"101001";
    list->rowChanged(1);
    EXPECT_EQ(list->text(1, 2), L"101001");

    // A click on row 1's box asks the owner for the opposite of the current mark, true, and
    // changes nothing itself.
    EXPECT_TRUE(backEnd().clickRowBox(*list, 1));
    EXPECT_EQ(requests, (std::vector<MarkRequest>{{1, true}}));
    EXPECT_FALSE(list->checked(1)) << "the owner did not take the mark";

    source.rows[1].checked = true;
    list->rowChanged(1);
    EXPECT_TRUE(list->checked(1));
    backEnd().clickRowBox(*list, 1);
    EXPECT_EQ(requests.back(), (MarkRequest{1, false}));

    // A new row, already marked, appears once rowCountChanged is called.
    source.rows.push_back({{L"    4", L"", L""}, true});
    list->rowCountChanged();
    EXPECT_EQ(list->itemCount(), 4);
    EXPECT_TRUE(list->checked(3));
    list->setSource(nullptr);
}

// The columns can be shown in another order; each keeps its number, so the
// owner's texts stay in their columns.
TEST_P(ControlsContract, TheListShowsItsColumnsInTheOrderGivenAndKeepsTheirNumbers)
{
    MemoryListSource source;
    source.rows.push_back({{L"    1", L"b", L"c"}, false});
    auto list = form().addListView(named(L"ListView1", true, true, {0, 49, 400, 230}), ui::FontFace::Mincho);
    for (const wchar_t* caption : {L"A", L"B", L"C"})
        list->addColumn(caption, 80);
    list->setSource(&source);
    form().show();
    // Columns start in the order they were added.
    EXPECT_EQ(list->columnOrder(), (std::vector<int>{0, 1, 2})) << "as added";

    list->setColumnOrder({0, 2, 1});
    backEnd().application().processMessages();
    EXPECT_EQ(list->columnOrder(), (std::vector<int>{0, 2, 1}));
    // text takes a column's number, not its place on screen, so column 1 still gives b after being
    // shown last.
    EXPECT_EQ(list->text(0, 1), L"b");
    EXPECT_EQ(list->text(0, 2), L"c");
    list->setSource(nullptr);
}

TEST_P(ControlsContract, TheStatusBarShowsOneSimpleText)
{
    // The status bar sits on its own panel, Panel2, along the form's bottom 20 pixels; each
    // setSimpleText replaces the whole text.
    auto band = form().addPanel(named(L"Panel2", true, true, {0, 280, 400, 20}));
    auto status = form().addStatusBar(*band, named(L"StatusBar1", true, true, {0, 0, 400, 20}));
    status->setSimpleText(L" ＤＬＬが使用できません");
    EXPECT_EQ(status->simpleText(), L" ＤＬＬが使用できません");
    status->setSimpleText(L" ログ更新対象 0／0／0");
    EXPECT_EQ(status->simpleText(), L" ログ更新対象 0／0／0");
}

} // namespace tokoroya::test
