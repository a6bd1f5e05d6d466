// The owner-data list over the real common control: what it shows of its
// source to itself and to other programs, when it paints, and which clicks,
// keys and messages ask for a mark.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Win32Window.h"
#include "support/MemoryListSource.h"
#include "ui/win32/WindowClasses.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Win32Form.h"

namespace tokoroya::ui::win32::test {
namespace {

// Binds the list to an in-memory source with three columns and records every change event and
// check request the list raises.
class Win32List : public Win32Window {
protected:
    Win32List()
    {
        list->addColumn(L"更新/No", 80);
        list->addColumn(L"住所", 190);
        list->addColumn(L"Flag", 54);
        // Both handlers capture this and append to the fixture's vectors, so each test can compare
        // what was raised with an exact list.
        list->onChange = [this](int row, ItemChange change) { changes.emplace_back(row, change); };
        list->onCheckRequest = [this](int row, bool checked) { requests.emplace_back(row, checked); };
        list->setSource(&source);
    }
    // Members are destroyed after this body runs, so unbinding here keeps the list from holding a
    // pointer to the destroyed source.
    ~Win32List() override { list->setSource(nullptr); }

    void addRow(const std::wstring& caption, bool checked = false)
    {
        // The row's three cells and its mark go straight into the source; the owner-data list
        // keeps no items, so it must be told that the count changed.
        source.rows.push_back({{caption, L"", L""}, checked});
        list->rowCountChanged();
    }

    // As another program reads a row's mark: state image 2 is the ticked box.
    UINT stateImage(int row) const
    {
        // With LVIS_STATEIMAGEMASK the answer holds only the state-image bits, which
        // INDEXTOSTATEIMAGEMASK(n) builds from image index n.
        return static_cast<UINT>(SendMessageW(control(kListView1), LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                                              LVIS_STATEIMAGEMASK));
    }

    ::tokoroya::test::MemoryListSource source;
    std::vector<std::pair<int, ItemChange>> changes;
    std::vector<::tokoroya::test::MarkRequest> requests;
};

TEST_F(Win32List, IsAnOwnerDataReportWithCheckBoxesGridLinesAndWholeRowsWithoutEditing)
{
    const HWND window = control(kListView1);
    EXPECT_EQ(styleOf(window) & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(styleOf(window) & LVS_EDITLABELS, 0);
    // LVS_OWNERDATA makes the control ask its owner for every row's text and state instead of
    // storing them.
    EXPECT_EQ(styleOf(window) & LVS_OWNERDATA, LVS_OWNERDATA);
    const auto extended = static_cast<DWORD>(SendMessageW(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    for (const DWORD style : {DWORD{LVS_EX_CHECKBOXES}, DWORD{LVS_EX_GRIDLINES}, DWORD{LVS_EX_FULLROWSELECT}})
        EXPECT_EQ(extended & style, style);
    EXPECT_EQ(list->columnCount(), 3);
    const int dpi = dynamic_cast<Win32Form&>(*form).dpi();
    // Column 1 was added at 190 design pixels and shows scaled to the form's DPI.
    EXPECT_EQ(SendMessageW(window, LVM_GETCOLUMNWIDTH, 1, 0), scaleToDpi(190, dpi));
}

TEST_F(Win32List, ShowsItsSourceToItselfAndToOtherPrograms)
{
    // 700 characters, so text() is shown to return the whole cell and not a shortened copy.
    const std::wstring longText(700, L'住');
    addRow(L"    1");
    addRow(L"    2", true);
    source.rows[1].cells[2] = L"0003";
    source.rows[0].cells[1] = longText;
    // rowChanged tells the list of edits made directly to the source.
    list->rowChanged(1);
    list->rowChanged(0);

    EXPECT_EQ(list->itemCount(), 2);
    EXPECT_EQ(SendMessageW(control(kListView1), LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(list->text(1, 0), L"    2");
    EXPECT_EQ(list->text(1, 1), L"");
    EXPECT_EQ(list->text(1, 2), L"0003");
    EXPECT_EQ(list->text(0, 1), longText);
    EXPECT_FALSE(list->checked(0));
    EXPECT_TRUE(list->checked(1));

    // What LVM_GETITEMTEXT and LVM_GETITEMSTATE answer, as the end-to-end driver reads them.
    wchar_t text[16] = {};
    LVITEMW item{};
    item.iSubItem = 2;
    item.pszText = text;
    // cchTextMax limits the copy to 16 characters including the terminator; the result is the
    // length copied, used below to cut the string.
    item.cchTextMax = 16;
    const auto length = SendMessageW(control(kListView1), LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length)), L"0003");
    // Unmarked row 0 shows state image 1 and marked row 1 image 2.
    EXPECT_EQ(stateImage(0), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(stateImage(1), INDEXTOSTATEIMAGEMASK(2));
    source.rows[0].checked = true;
    list->rowChanged(0);
    EXPECT_EQ(stateImage(0), INDEXTOSTATEIMAGEMASK(2)) << "the list asks the source every time";
    EXPECT_TRUE(changes.empty()) << "rows and texts changed in the source raise nothing";

    // Clearing the source and telling the list brings its count to zero without raising a change
    // event.
    source.rows.clear();
    list->rowCountChanged();
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_TRUE(changes.empty());
}

// Records each count the list is told through LVM_SETITEMCOUNT, then lets the control handle the
// message; the reference data is the test's vector.
LRESULT CALLBACK recordItemCounts(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR counts)
{
    if (message == LVM_SETITEMCOUNT)
        reinterpret_cast<std::vector<WPARAM>*>(counts)->push_back(wParam);
    return DefSubclassProc(list, message, wParam, lParam);
}

// A listing adds a row per contact; the list is told of them when it
// paints them, or when anyone asks it.
TEST_F(Win32List, RowsAddedInABurstAreCountedWhenPaintedOrAskedFor)
{
    std::vector<WPARAM> told;
    const HWND window = control(kListView1);
    // The vector must outlive the subclass, which is removed with the same procedure and ID 1
    // before the test ends.
    ASSERT_TRUE(SetWindowSubclass(window, recordItemCounts, 1, reinterpret_cast<DWORD_PTR>(&told)));
    for (int row = 1; row <= 50; ++row)
        addRow(std::to_wstring(row));
    EXPECT_EQ(told, (std::vector<WPARAM>{1})) << "the first row is painted at once, the others wait";
    // Asking for the count first tells the control the held count, so told grows to {1, 50} before
    // the answer returns.
    EXPECT_EQ(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0), 50) << "as another program asks";
    EXPECT_EQ(told, (std::vector<WPARAM>{1, 50}));

    addRow(L"51");
    // Reading a row's text also tells the held count first, so 51 is told at once.
    EXPECT_EQ(list->text(50, 0), L"51");
    EXPECT_EQ(told, (std::vector<WPARAM>{1, 50, 51}));

    addRow(L"52");
    // Waits at most 400 ms, pumping messages so a timer can run, and stops as soon as 52 has been
    // told.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until && told.back() != 52) {
        pump();
        Sleep(5);
    }
    EXPECT_EQ(told, (std::vector<WPARAM>{1, 50, 51, 52})) << "the held rows are painted within 200 ms";
    RemoveWindowSubclass(window, recordItemCounts, 1);
}

// Records the first and last row of each LVM_REDRAWITEMS before the control handles it.
LRESULT CALLBACK recordRedraws(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR spans)
{
    if (message == LVM_REDRAWITEMS)
        reinterpret_cast<std::vector<std::pair<WPARAM, LPARAM>>*>(spans)->emplace_back(wParam, lParam);
    return DefSubclassProc(list, message, wParam, lParam);
}

// A lookup changes a row for every answer: the first change after a quiet
// spell is painted at once, those that follow within 200 ms together, and
// only where the list shows them; the user's own mark is painted at once.
TEST_F(Win32List, RowsChangedInABurstArePaintedTogetherWhereShown)
{
    const HWND window = control(kListView1);
    // Rows fully visible; more than 3 are needed so that rows 1 to 4 are all on screen.
    const auto shown = static_cast<int>(SendMessageW(window, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(shown, 3);
    for (int row = 0; row < shown + 20; ++row)
        addRow(std::to_wstring(row + 1));
    // 500 quiet milliseconds let the painting held from adding rows finish, so the next change is
    // the first after a quiet spell.
    const auto quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < quietUntil) {
        pump();
        Sleep(5);
    }
    std::vector<std::pair<WPARAM, LPARAM>> redrawn;
    ASSERT_TRUE(SetWindowSubclass(window, recordRedraws, 1, reinterpret_cast<DWORD_PTR>(&redrawn)));

    list->rowChanged(1);
    EXPECT_EQ(redrawn, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 1}})) << "the first change is painted at once";
    source.rows[3].cells[1] = L"東京都港区";
    list->rowChanged(3);
    list->rowChanged(2);
    // Row shown + 10 lies below the visible rows.
    list->rowChanged(shown + 10);
    EXPECT_EQ(redrawn.size(), 1u) << "the others wait";
    // text() reads the source directly, so it is current even while the painting waits.
    EXPECT_EQ(list->text(3, 1), L"東京都港区") << "what the list answers is current";

    LVITEMW focus{};
    focus.stateMask = LVIS_FOCUSED;
    focus.state = LVIS_FOCUSED;
    // Focuses row 4 so the space key below works on it.
    SendMessageW(window, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&focus));
    SendMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(window, WM_KEYUP, VK_SPACE, 0);
    ASSERT_EQ(redrawn.size(), 2u) << "the user's own mark does not wait";
    EXPECT_EQ(redrawn.back(), (std::pair<WPARAM, LPARAM>{4, 4}));

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    // Waits at most 400 ms for a third redraw, pumping messages so the timer can run.
    while (std::chrono::steady_clock::now() < until && redrawn.size() < 3) {
        pump();
        Sleep(5);
    }
    // Rows 2 to shown + 10 changed; the list shows rows 0 to shown - 1 whole
    // and the next one in part.
    EXPECT_EQ(redrawn, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 1}, {4, 4}, {2, static_cast<LPARAM>(shown)}}))
        << "the held changes are painted within 200 ms";
    // The rows are 0 to shown + 19, so shown + 20 is one past the end.
    EXPECT_THROW(list->rowChanged(shown + 20), std::out_of_range);
    RemoveWindowSubclass(window, recordRedraws, 1);
}

TEST_F(Win32List, ACheckMarkSetByMessageIsAskedOfTheOwnerBeforeItReturns)
{
    addRow(L"    1");
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(2);
    // Asking for state image 2 asks for the mark; the request must reach onCheckRequest before
    // SendMessageW returns.
    SendMessageW(control(kListView1), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(requests, (std::vector<::tokoroya::test::MarkRequest>{{0, true}}));
    // The handler only records the request and the source stays unmarked, so the list still shows
    // no mark.
    EXPECT_FALSE(list->checked(0)) << "the owner decides; this one did not take it";
}

TEST_F(Win32List, AClickOnABoxAndTheSpaceKeyAskForTheOtherMark)
{
    addRow(L"    1");
    addRow(L"    2", true);
    // Lets pending messages run so the row's rectangle can be read.
    pump();
    RECT box{};
    // On input, left carries the LVIR code; LVIR_BOUNDS asks for the whole row.
    box.left = LVIR_BOUNDS;
    ASSERT_NE(SendMessageW(control(kListView1), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&box)), 0);
    // The state image (the box) stands at the row's left end.
    const LPARAM where = MAKELPARAM(box.left + 8, (box.top + box.bottom) / 2);
    SendMessageW(control(kListView1), WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(control(kListView1), WM_LBUTTONUP, 0, where);
    // Row 1 was marked, so the click asks for the opposite: false.
    ASSERT_EQ(requests, (std::vector<::tokoroya::test::MarkRequest>{{1, false}}));

    SendMessageW(control(kListView1), WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(control(kListView1), WM_KEYUP, VK_SPACE, 0);
    // The click left row 1 focused and the source unchanged, so the space key again asks for
    // false.
    EXPECT_EQ(requests.back(), (::tokoroya::test::MarkRequest{1, false})) << "the focused row, as the click left it";
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(Win32List, ItemChangeNotificationsNameWhatChanged)
{
    addRow(L"    1");
    // When LVIF_STATE and LVIF_TEXT come together only State is raised; LVIF_PARAM alone raises
    // nothing.
    const std::vector<std::pair<UINT, std::vector<std::pair<int, ItemChange>>>> cases{
        {LVIF_STATE, {{0, ItemChange::State}}},
        {LVIF_TEXT, {{0, ItemChange::Text}}},
        {LVIF_IMAGE, {{0, ItemChange::Image}}},
        {LVIF_STATE | LVIF_TEXT, {{0, ItemChange::State}}},
        {LVIF_PARAM, {}},
    };
    for (const auto& [changed, expected] : cases) {
        changes.clear();
        NMLISTVIEW change{};
        change.hdr = NMHDR{control(kListView1), static_cast<UINT_PTR>(kListView1), LVN_ITEMCHANGED};
        change.iItem = 0;
        change.uChanged = changed;
        // Sent to the form, the list's parent, whose WM_NOTIFY handling turns the notification
        // into change events.
        SendMessageW(formWindow(), WM_NOTIFY, kListView1, reinterpret_cast<LPARAM>(&change));
        EXPECT_EQ(changes, expected) << changed;
    }
    // Item-change notifications never ask the owner for a mark.
    EXPECT_TRUE(requests.empty());
}

} // namespace
} // namespace tokoroya::ui::win32::test
