/*
 * Checks the headless controls that a headless Form creates. The cases cover check-box caption
 * sides, upper-casing edits with a length limit, date pickers limited to a range and to real
 * dates, list views that read from a MemoryListSource, exceptions in handlers, and finding
 * controls by name and kind. The fixture builds an application, a form and one panel in member
 * order, because the form reference and the panel both need the window created before them.
 * HeadlessListTest adds a three-column list over three unmarked rows and records every onChange
 * and onCheckRequest it raises.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/Clock.h"
#include "support/MemoryListSource.h"
#include "ui/headless/Application.h"
#include "ui/headless/Form.h"

namespace tokoroya::ui::headless {
namespace {

// Builds a spec with the given name, fixed bounds and flags, and an empty caption and empty fourth
// text.
ControlSpec named(const wchar_t* name, bool enabled = true, bool visible = true)
{
    return {name, {1, 2, 30, 40}, L"", L"", enabled, visible};
}

class HeadlessControlsTest : public testing::Test {
protected:
    Application application;
    std::unique_ptr<ui::Form> window = application.createForm(L"Test", {400, 300});
    Form& form = asHeadless(*window);
    std::unique_ptr<ui::Panel> panel = form.addPanel(named(L"Panel1"));
};

TEST_F(HeadlessControlsTest, CheckBoxKeepsWhereItsCaptionStands)
{
    // The last argument to addCheckBox decides the caption side: true puts the caption on the
    // left.
    EXPECT_TRUE(asHeadless(*form.addCheckBox(*panel, named(L"CheckBox2"), false, true)).captionLeft());
    EXPECT_FALSE(asHeadless(*form.addCheckBox(*panel, named(L"CheckBox1"), false, false)).captionLeft());
}

TEST_F(HeadlessControlsTest, TypingUpperCasesAndStopsAtTheLengthLimit)
{
    struct Case {
        const wchar_t* typed;
        int maxLength;
        const wchar_t* expected;
    };
    // Beside the contract's cases: full-width and kana letters, nothing
    // typed, and no room at all.
    const Case cases[] = {
        {L"\xFF51", 1, L"\xFF31"}, {L"", 1, L""}, {L"\x3042z", 2, L"\x3042Z"}, {L"abc", 0, L""},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh edit whose caption "N" is its starting text.
        auto edit = form.addUpperCaseEdit(*panel, {L"Edit", {}, L"N", L"", true, true}, c.maxLength);
        EXPECT_EQ(edit->text(), L"N") << "the caption is the initial text";
        // type returns true even when the limit cuts everything off. The result replaces the
        // starting text rather than being appended to it: "abc" with a limit of 0 leaves "", and
        // with a limit of 2 only the first two characters are kept, with z upper-cased to Z.
        EXPECT_TRUE(asHeadless(*edit).type(c.typed));
        EXPECT_EQ(edit->text(), c.expected) << "typed " << testing::PrintToString(std::wstring(c.typed));
    }
}

TEST_F(HeadlessControlsTest, PickerRefusesDatesOutsideItsRangeOrTheCalendar)
{
    auto picker = form.addDatePicker(*panel, named(L"DateTimePicker1"), L"yyyy/MM/dd");
    // The range is inclusive at both ends, so 1950-01-01 and 2049-12-31 are taken, and the day
    // just outside each end is refused.
    picker->setRange(std::chrono::year{1950} / 1 / 1, std::chrono::year{2049} / 12 / 31);
    picker->setDate(std::chrono::year{2000} / 6 / 15);
    int changes = 0;
    picker->onChange = [&] { ++changes; };

    struct Case {
        std::chrono::year_month_day date;
        bool taken;
    };
    // The calendar cases come from leap-year rules. 2024 and 2000 (divisible by 400) have February
    // 29, while 2023 and 1900 (divisible by 100 but not by 400) do not. April 31, month 13, month
    // 0 and day 0 are not dates.
    const Case cases[] = {
        {std::chrono::year{1950} / 1 / 1, true},   {std::chrono::year{2049} / 12 / 31, true}, {std::chrono::year{1949} / 12 / 31, false}, {std::chrono::year{2050} / 1 / 1, false},
        {std::chrono::year{2024} / 2 / 29, true},  {std::chrono::year{2023} / 2 / 29, false}, {std::chrono::year{1900} / 2 / 29, false},  {std::chrono::year{2000} / 2 / 29, true},
        {std::chrono::year{2024} / 4 / 31, false}, {std::chrono::year{2024} / 13 / 1, false}, {std::chrono::year{2024} / 0 / 10, false},  {std::chrono::year{2024} / 1 / 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::dateText(c.date));
        // The date is reset and the counter cleared before each case, so a refused pick can be
        // checked against the known date and must raise no onChange.
        picker->setDate(std::chrono::year{2000} / 6 / 15);
        changes = 0;
        EXPECT_EQ(asHeadless(*picker).pick(c.date), c.taken);
        EXPECT_EQ(picker->date(), c.taken ? c.date : (std::chrono::year{2000} / 6 / 15));
        EXPECT_EQ(changes, c.taken ? 1 : 0);

        picker->setDate(std::chrono::year{2000} / 6 / 15);
        // setDate from code is held to the same range and calendar checks as the user's pick;
        // onChange is not counted for it here.
        picker->setDate(c.date);
        EXPECT_EQ(picker->date(), c.taken ? c.date : (std::chrono::year{2000} / 6 / 15)) << "code is held to the same range";
    }
}

class HeadlessListTest : public HeadlessControlsTest {
protected:
    HeadlessListTest()
    {
        list->addColumn(L"A", 80);
        list->addColumn(L"B", 190);
        list->addColumn(L"C", 64);
        // The handler reads checked(row) when the change is raised, so checkedThen records the
        // source's mark at that moment.
        list->onChange = [this](int row, ItemChange change) {
            changes.push_back({row, change, list->checked(row)});
        };
        list->onCheckRequest = [this](int row, bool checked) { requests.emplace_back(row, checked); };
        for (const wchar_t* caption : {L"    1", L"    2", L"    3"})
            source.rows.push_back({{caption, L"", L""}, false});
        // The columns are added before the source is set. All three rows start unmarked.
        list->setSource(&source);
    }

    struct Change {
        int row;
        ItemChange change;
        bool checkedThen;
        bool operator==(const Change&) const = default;
    };

    test::MemoryListSource source;
    std::unique_ptr<ui::ListView> list = form.addListView(named(L"ListView1"), FontFace::Mincho);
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
    EXPECT_EQ(list->text(1, 2), L"");
    source.rows[1].cells[2] = L"101001";
    // The list keeps no copy of the cells: text(1, 2) shows the source's new cell after
    // rowChanged(1), and the other rows are unaffected. A text change raises no onChange.
    list->rowChanged(1);
    EXPECT_EQ(list->text(1, 2), L"101001");
    EXPECT_EQ(list->text(0, 2), L"");
    EXPECT_TRUE(changes.empty()) << "texts changed in the source raise nothing";

    // Any row or column index outside the known range, negative included, throws
    // std::out_of_range.
    EXPECT_THROW((void)list->text(3, 0), std::out_of_range);
    EXPECT_THROW((void)list->text(0, 3), std::out_of_range);
    EXPECT_THROW(list->rowChanged(-1), std::out_of_range);
    EXPECT_THROW((void)list->checked(3), std::out_of_range);

    source.rows.push_back({{L"    4"}, true});
    // The row count is read only when announced. A row added to the source stays invisible until
    // rowCountChanged, and after that its mark comes from the source.
    EXPECT_EQ(list->itemCount(), 3) << "rows count once announced";
    list->rowCountChanged();
    EXPECT_EQ(list->itemCount(), 4);
    EXPECT_TRUE(list->checked(3));

    source.rows.clear();
    list->rowCountChanged();
    // Emptying the source leaves no rows but keeps the columns.
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_EQ(list->columnCount(), 3);
}

TEST_F(HeadlessListTest, TheUserAsksForTheOtherMarkAndTheSourceDecides)
{
    // toggleCheck raises onCheckRequest for the opposite of the source's current mark and changes
    // nothing itself. Once the source holds the mark, the next request asks for false.
    EXPECT_TRUE(user.toggleCheck(2));
    ASSERT_EQ(requests, (std::vector<test::MarkRequest>{{2, true}})) << "raised before the click returned";
    EXPECT_FALSE(list->checked(2)) << "the list does not keep marks";
    source.rows[2].checked = true;
    EXPECT_TRUE(user.toggleCheck(2));
    EXPECT_EQ(requests.back(), (test::MarkRequest{2, false}));
    EXPECT_TRUE(changes.empty()) << "a mark request is no other state change";
}

TEST_F(HeadlessListTest, TheUserSelectsRowsWithoutChangingMarks)
{
    source.rows[0].checked = true;
    // Selecting row 0 raises one State change for it. Selecting row 1 raises one for row 0, which
    // loses the selection, and one for row 1. The recorded marks are the source's, untouched by
    // selecting.
    EXPECT_TRUE(user.select(0));
    EXPECT_TRUE(user.select(1));
    EXPECT_EQ(changes, (std::vector<Change>{{0, ItemChange::State, true},
                                            {0, ItemChange::State, true},
                                            {1, ItemChange::State, false}}))
        << "selection changes are state changes of the rows they touch, marks stay";
    EXPECT_TRUE(requests.empty());

    // A row past the end, row -1, or a disabled list makes the action return false without raising
    // a request.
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

    // Both actions still return true. A std::exception is recorded by its message, and the thrown
    // int, which is no exception class, is recorded as an empty string.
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
        auto edit = form.addUpperCaseEdit(*panel, named(L"Edit1"), 1);
        // find<T> returns a control only while it is alive and only if both its name and its kind
        // match.
        EXPECT_EQ(form.find<Edit>(L"Edit1"), &asHeadless(*edit));
    }
    EXPECT_EQ(form.find<Edit>(L"Edit1"), nullptr) << "a destroyed control is gone";
    EXPECT_EQ(form.find<Button>(L"Button1"), &asHeadless(*button));
    EXPECT_EQ(form.find<CheckBox>(L"Button1"), nullptr);
    EXPECT_EQ(form.find<Label>(L"Label1")->caption(), L"caption");
    EXPECT_EQ(form.find<Label>(L"Label1")->parentName(), L"Panel1");
    EXPECT_EQ(label->bounds().width, 70);
    // Of the controls created here, only the button is in the focus order.
    EXPECT_EQ(form.focusOrder(), (std::vector<std::wstring>{L"Button1"}));
    status->setSimpleText(L" text");
    EXPECT_EQ(form.find<StatusBar>(L"StatusBar1")->simpleText(), L" text");
}

} // namespace
} // namespace tokoroya::ui::headless
