// The listed rows: their count of marks, the status line's counts and the
// markers that stand for no address.
#include "rows/ContactRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rows/ContactRow.h"
#include "rows/Counters.h"
#include "text/Codec.h"

namespace tokoroya::rows {
namespace {

// The rows keep their one count of marks through every kind of change; the
// status line reads it from them.
TEST(CheckedCount, FollowsEveryChangeOfTheMarks)
{
    // Counters reads the checked count from the rows it was given, so its text follows every step
    // without being told of changes.
    ContactRows rows;
    const Counters counters(rows);
    // This builds a row whose only setting is its mark.
    auto row = [](bool checked) {
        ContactRow contact;
        contact.checked = checked;
        return contact;
    };
    // The steps run in order, and each step's expected count builds on what the steps before it
    // left.
    struct Step {
        const char* what;
        std::function<void()> change;
        int count;
        const wchar_t* status;
    };
    // Tracing the counts: three rows added with two checked gives 2, and unticking row 0 gives 1.
    // Unticking row 0 again must not subtract twice, so it stays 1. Ticking row 1 gives 2.
    // Checking row 0 through update gives 3, so update must recount after its lambda runs.
    // Changing a field that is not the mark keeps 3. Clearing gives 0, and one later add counts up
    // from there.
    const Step steps[] = {
        {"three added, two checked", [&] { rows.add(row(true)); rows.add(row(false)); rows.add(row(true)); }, 2, L" ログ更新対象 2／0／0"},
        {"one unticked", [&] { rows.setChecked(0, false); }, 1, L" ログ更新対象 1／0／0"},
        {"the same mark again", [&] { rows.setChecked(0, false); }, 1, L" ログ更新対象 1／0／0"},
        {"one ticked", [&] { rows.setChecked(1, true); }, 2, L" ログ更新対象 2／0／0"},
        {"ticked in place", [&] { rows.update(0, [](ContactRow& c) { c.checked = true; }); }, 3, L" ログ更新対象 3／0／0"},
        {"another change in place", [&] { rows.update(0, [](ContactRow& c) { c.recordNumber = 5; }); }, 3, L" ログ更新対象 3／0／0"},
        {"cleared", [&] { rows.clear(); }, 0, L" ログ更新対象 0／0／0"},
        {"one added after the clear", [&] { rows.add(row(true)); }, 1, L" ログ更新対象 1／0／0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(rows.checkedCount(), step.count);
        // Nothing here sets the listed or period counts, so both stay 0 throughout.
        EXPECT_EQ(counters.text(), step.status);
    }
}

// text(checked) takes the checked count as an argument, while listed and period come from the
// fields set directly, so these rows being empty does not matter.
TEST(CountsTest, TheCountsTextShowsCheckedListedAndPeriodInThatOrder)
{
    const ContactRows rows;
    Counters counters(rows);
    struct Case {
        std::int32_t checked, listed, period;
        const wchar_t* text;
    };
    // Numbers are printed in plain decimal without grouping, separated by full-width slashes, and
    // -1 is shown as it is rather than clamped.
    const Case cases[] = {
        {0, 0, 0, L" ログ更新対象 0／0／0"},
        {3, 7, 12, L" ログ更新対象 3／7／12"},
        {1000, 1000, 200000, L" ログ更新対象 1000／1000／200000"},
        {-1, 0, 5, L" ログ更新対象 -1／0／5"},
    };
    for (const Case& c : cases) {
        counters.listedCount = c.listed;
        counters.periodCount = c.period;
        EXPECT_EQ(counters.text(c.checked), c.text);
    }
}

// The rows that change are told, and only they.
class ChangedRows : public RowsObserver {
public:
    std::vector<int> rows;
    void rowCountChanged() override {}
    void rowChanged(int row) override { rows.push_back(row); }
    void markChanged(int) override {}
};

TEST(Results, GoAllAtOnceAndANewAnswerReplacesTheAgeOfTheOld)
{
    ContactRows rows;
    for (int row = 0; row < 4; ++row)
        rows.add(ContactRow{});
    rows.setResult(1, RowResult::Written);
    rows.setResult(3, RowResult::ChangedSince);
    ChangedRows changed;
    // The observer is attached after setResult, so its list holds only the rows that clearResults
    // reports: the two rows that had a result.
    rows.observe(&changed);
    rows.clearResults();
    EXPECT_EQ(changed.rows, (std::vector<int>{1, 3}));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(rows.at(row).result, RowResult::None);

    // The age is {12 days kept, 3 years since the contact}. A later lookup given no age must reset
    // the age to the default instead of keeping the old one.
    rows.setLookup(0, Lookup::AddressFound, "a", AnswerAge{12, 3});
    EXPECT_EQ(rows.at(0).answerAge, (AnswerAge{12, 3}));
    rows.setLookup(0, Lookup::ServiceBusy);
    EXPECT_EQ(rows.at(0).answerAge, AnswerAge{});
    // The observer is detached because `changed` is destroyed before rows, which would otherwise
    // still hold its address.
    rows.observe(nullptr);
}

// Only exact texts count as no address: the empty text and the two markers as Shift-JIS bytes. A
// space, a marker with a trailing space, a marker missing its closing bracket, and a real address
// do not.
TEST(IsNoAddress, RecognisesTheMarkersAndTheEmptyText)
{
    EXPECT_TRUE(isNoAddress(""));
    EXPECT_TRUE(isNoAddress(text::utf8ToSjis("【免許情報なし】")));
    EXPECT_TRUE(isNoAddress(text::utf8ToSjis("≪混み合っている≫")));
    EXPECT_FALSE(isNoAddress(" "));
    EXPECT_FALSE(isNoAddress(text::utf8ToSjis("【免許情報なし】 ")));
    EXPECT_FALSE(isNoAddress(text::utf8ToSjis("≪混み合っている")));
    EXPECT_FALSE(isNoAddress(text::utf8ToSjis("東京都千代田区")));
}

} // namespace
} // namespace tokoroya::rows
