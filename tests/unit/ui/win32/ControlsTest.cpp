// The controls over the real common controls: styles, IDs, values, and which
// changes raise events.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "Win32Window.h"
#include "shell/StatusPace.h"
#include "support/MemoryListSource.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Win32Form.h"

namespace tokoroya::ui::win32::test {
namespace {

LONG_PTR styleOf(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}

std::wstring textOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// --- IDs ------------------------------------------------------------------------

TEST_F(Win32Window, EveryNamedControlIsFoundByItsIdOnItsParent)
{
    const std::vector<std::pair<int, const wchar_t*>> expected{
        {kPanel1, kPanelClassName.data()}, {kPanel2, kPanelClassName.data()}, {kListView1, WC_LISTVIEWW},
        {kStatusBar1, STATUSCLASSNAMEW},   {kLabel1, WC_STATICW},            {kDateTimePicker1, DATETIMEPICK_CLASSW},
        {kCheckBox2, WC_BUTTONW},          {kButton1, WC_BUTTONW},           {kCheckBox1, WC_BUTTONW},
        {kEdit1, WC_EDITW},                {kButton3, WC_BUTTONW},
    };
    for (const auto& [id, windowClass] : expected) {
        const HWND window = control(id);
        ASSERT_NE(window, nullptr) << id;
        EXPECT_EQ(_wcsicmp(className(window).c_str(), windowClass), 0) << id;
    }
    EXPECT_EQ(GetParent(control(kStatusBar1)), GetDlgItem(formWindow(), kPanel2));
    EXPECT_EQ(GetParent(control(kListView1)), formWindow());
}

TEST(ControlIds, AreDistinctAndClearOfDialogAndUnnamedIds)
{
    std::vector<int> ids;
    for (const int id : kControlIds) {
        EXPECT_GE(id, 1000);  // clear of IDOK, IDCANCEL and the other dialog IDs
        EXPECT_LT(id, kFirstUnnamedId);
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(Win32Window, AControlWithoutAnIdGetsOneOfItsOwn)
{
    const auto extra = form->addButton(*panel1, controlSpec(L"Extra", {0, 0, 10, 10}));
    const int id = GetDlgCtrlID(dynamic_cast<Win32Button&>(*extra).handle());
    EXPECT_GE(id, kFirstUnnamedId);
}

// --- date picker -----------------------------------------------------------------

TEST_F(Win32Window, PickerShowsItsFormatWithoutCheckBoxAndKeepsItsRange)
{
    const HWND window = control(kDateTimePicker1);
    EXPECT_EQ(styleOf(window) & DTS_SHOWNONE, 0);
    picker->setDate(std::chrono::year{2024} / 3 / 9);
    EXPECT_EQ(textOf(window), L"2024/03/09");

    SYSTEMTIME range[2] = {};
    EXPECT_EQ(SendMessageW(window, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)), GDTR_MIN | GDTR_MAX);
    EXPECT_EQ((std::chrono::year{range[0].wYear} / range[0].wMonth / range[0].wDay), (std::chrono::year{1950} / 1 / 1));
    EXPECT_EQ((std::chrono::year{range[1].wYear} / range[1].wMonth / range[1].wDay), (std::chrono::year{2049} / 12 / 31));
}

TEST_F(Win32Window, CloseUpNotificationRaisesCloseUp)
{
    int closeUps = 0;
    int changes = 0;
    picker->onCloseUp = [&] { ++closeUps; };
    picker->onChange = [&] { ++changes; };
    NMHDR header{control(kDateTimePicker1), static_cast<UINT_PTR>(kDateTimePicker1), DTN_CLOSEUP};
    SendMessageW(panel1Window(), WM_NOTIFY, kDateTimePicker1, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(changes, 0);
}

// A change notification as another program sends it to the picker's panel:
// the picker takes the date, then raises its change event.
struct NotificationCase {
    const char* what;
    std::chrono::year_month_day notified;
    DWORD flags;
    bool namesSender;  // hwndFrom set; otherwise only the ID tells the sender
    bool raises;
    std::chrono::year_month_day shown;        // the picker's date afterwards
};

class PickerNotification : public Win32Window, public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(PickerNotification, TakesTheDateThenRaisesChange)
{
    const NotificationCase& c = GetParam();
    std::vector<std::chrono::year_month_day> seen;
    picker->onChange = [&] { seen.push_back(picker->date()); };

    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = c.namesSender ? control(kDateTimePicker1) : nullptr;
    change.nmhdr.idFrom = kDateTimePicker1;
    change.nmhdr.code = DTN_DATETIMECHANGE;
    change.dwFlags = c.flags;
    change.st.wYear = static_cast<WORD>(static_cast<int>(c.notified.year()));
    change.st.wMonth = static_cast<WORD>(static_cast<unsigned>(c.notified.month()));
    change.st.wDay = static_cast<WORD>(static_cast<unsigned>(c.notified.day()));
    change.st.wHour = 12;
    SendMessageW(panel1Window(), WM_NOTIFY, kDateTimePicker1, reinterpret_cast<LPARAM>(&change));

    EXPECT_EQ(picker->date(), c.shown);
    EXPECT_EQ(seen, c.raises ? std::vector<std::chrono::year_month_day>{c.shown} : std::vector<std::chrono::year_month_day>{});
}

INSTANTIATE_TEST_SUITE_P(
    Win32, PickerNotification,
    ::testing::Values(NotificationCase{"another day", std::chrono::year{2024} / 12 / 24, GDT_VALID, true, true, std::chrono::year{2024} / 12 / 24},
                      NotificationCase{"sender by ID only", std::chrono::year{2024} / 12 / 25, GDT_VALID, false, true, std::chrono::year{2024} / 12 / 25},
                      NotificationCase{"the day shown", std::chrono::year{2020} / 5 / 5, GDT_VALID, true, true, std::chrono::year{2020} / 5 / 5},
                      NotificationCase{"earliest day", std::chrono::year{1950} / 1 / 1, GDT_VALID, true, true, std::chrono::year{1950} / 1 / 1},
                      NotificationCase{"latest day", std::chrono::year{2049} / 12 / 31, GDT_VALID, true, true, std::chrono::year{2049} / 12 / 31},
                      NotificationCase{"before the range", std::chrono::year{1949} / 12 / 31, GDT_VALID, true, false, std::chrono::year{2020} / 5 / 5},
                      NotificationCase{"after the range", std::chrono::year{2050} / 1 / 1, GDT_VALID, true, false, std::chrono::year{2020} / 5 / 5},
                      NotificationCase{"no date", std::chrono::year{2024} / 1 / 1, GDT_NONE, true, false, std::chrono::year{2020} / 5 / 5}),
    [](const ::testing::TestParamInfo<NotificationCase>& testInfo) {
        std::string name = testInfo.param.what;
        for (char& c : name)
            c = (c == ' ') ? '_' : c;
        return name;
    });

// --- list view --------------------------------------------------------------------

class Win32List : public Win32Window {
protected:
    Win32List()
    {
        list->addColumn(L"更新/No", 80);
        list->addColumn(L"住所", 190);
        list->addColumn(L"Flag", 54);
        list->onChange = [this](int row, ItemChange change) { changes.emplace_back(row, change); };
        list->onCheckRequest = [this](int row, bool checked) { requests.emplace_back(row, checked); };
        list->setSource(&source);
    }
    ~Win32List() override { list->setSource(nullptr); }

    void addRow(const std::wstring& caption, bool checked = false)
    {
        source.rows.push_back({{caption, L"", L""}, checked});
        list->rowCountChanged();
    }

    // As another program reads a row's mark: state image 2 is the ticked box.
    UINT stateImage(int row) const
    {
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
    EXPECT_EQ(styleOf(window) & LVS_OWNERDATA, LVS_OWNERDATA);
    const auto extended = static_cast<DWORD>(SendMessageW(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    for (const DWORD style : {DWORD{LVS_EX_CHECKBOXES}, DWORD{LVS_EX_GRIDLINES}, DWORD{LVS_EX_FULLROWSELECT}})
        EXPECT_EQ(extended & style, style);
    EXPECT_EQ(list->columnCount(), 3);
    const int dpi = dynamic_cast<Win32Form&>(*form).dpi();
    EXPECT_EQ(SendMessageW(window, LVM_GETCOLUMNWIDTH, 1, 0), scaleToDpi(190, dpi));
}

TEST_F(Win32List, ShowsItsSourceToItselfAndToOtherPrograms)
{
    const std::wstring longText(700, L'住');
    addRow(L"    1");
    addRow(L"    2", true);
    source.rows[1].cells[2] = L"0003";
    source.rows[0].cells[1] = longText;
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
    item.cchTextMax = 16;
    const auto length = SendMessageW(control(kListView1), LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length)), L"0003");
    EXPECT_EQ(stateImage(0), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(stateImage(1), INDEXTOSTATEIMAGEMASK(2));
    source.rows[0].checked = true;
    list->rowChanged(0);
    EXPECT_EQ(stateImage(0), INDEXTOSTATEIMAGEMASK(2)) << "the list asks the source every time";
    EXPECT_TRUE(changes.empty()) << "rows and texts changed in the source raise nothing";

    source.rows.clear();
    list->rowCountChanged();
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_TRUE(changes.empty());
}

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
    ASSERT_TRUE(SetWindowSubclass(window, recordItemCounts, 1, reinterpret_cast<DWORD_PTR>(&told)));
    for (int row = 1; row <= 50; ++row)
        addRow(std::to_wstring(row));
    EXPECT_EQ(told, (std::vector<WPARAM>{1})) << "the first row is painted at once, the others wait";
    EXPECT_EQ(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0), 50) << "as another program asks";
    EXPECT_EQ(told, (std::vector<WPARAM>{1, 50}));

    addRow(L"51");
    EXPECT_EQ(list->text(50, 0), L"51");
    EXPECT_EQ(told, (std::vector<WPARAM>{1, 50, 51}));

    addRow(L"52");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until && told.back() != 52) {
        pump();
        Sleep(5);
    }
    EXPECT_EQ(told, (std::vector<WPARAM>{1, 50, 51, 52})) << "the held rows are painted within 200 ms";
    RemoveWindowSubclass(window, recordItemCounts, 1);
}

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
    const auto shown = static_cast<int>(SendMessageW(window, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(shown, 3);
    for (int row = 0; row < shown + 20; ++row)
        addRow(std::to_wstring(row + 1));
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
    list->rowChanged(shown + 10);
    EXPECT_EQ(redrawn.size(), 1u) << "the others wait";
    EXPECT_EQ(list->text(3, 1), L"東京都港区") << "what the list answers is current";

    LVITEMW focus{};
    focus.stateMask = LVIS_FOCUSED;
    focus.state = LVIS_FOCUSED;
    SendMessageW(window, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&focus));
    SendMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(window, WM_KEYUP, VK_SPACE, 0);
    ASSERT_EQ(redrawn.size(), 2u) << "the user's own mark does not wait";
    EXPECT_EQ(redrawn.back(), (std::pair<WPARAM, LPARAM>{4, 4}));

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until && redrawn.size() < 3) {
        pump();
        Sleep(5);
    }
    // Rows 2 to shown + 10 changed; the list shows rows 0 to shown - 1 whole
    // and the next one in part.
    EXPECT_EQ(redrawn, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 1}, {4, 4}, {2, static_cast<LPARAM>(shown)}}))
        << "the held changes are painted within 200 ms";
    EXPECT_THROW(list->rowChanged(shown + 20), std::out_of_range);
    RemoveWindowSubclass(window, recordRedraws, 1);
}

TEST_F(Win32List, ACheckMarkSetByMessageIsAskedOfTheOwnerBeforeItReturns)
{
    addRow(L"    1");
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessageW(control(kListView1), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(requests, (std::vector<::tokoroya::test::MarkRequest>{{0, true}}));
    EXPECT_FALSE(list->checked(0)) << "the owner decides; this one did not take it";
}

TEST_F(Win32List, AClickOnABoxAndTheSpaceKeyAskForTheOtherMark)
{
    addRow(L"    1");
    addRow(L"    2", true);
    pump();
    RECT box{};
    box.left = LVIR_BOUNDS;
    ASSERT_NE(SendMessageW(control(kListView1), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&box)), 0);
    // The state image (the box) stands at the row's left end.
    const LPARAM where = MAKELPARAM(box.left + 8, (box.top + box.bottom) / 2);
    SendMessageW(control(kListView1), WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(control(kListView1), WM_LBUTTONUP, 0, where);
    ASSERT_EQ(requests, (std::vector<::tokoroya::test::MarkRequest>{{1, false}}));

    SendMessageW(control(kListView1), WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(control(kListView1), WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(requests.back(), (::tokoroya::test::MarkRequest{1, false})) << "the focused row, as the click left it";
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(Win32List, ItemChangeNotificationsNameWhatChanged)
{
    addRow(L"    1");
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
        SendMessageW(formWindow(), WM_NOTIFY, kListView1, reinterpret_cast<LPARAM>(&change));
        EXPECT_EQ(changes, expected) << changed;
    }
    EXPECT_TRUE(requests.empty());
}

// --- status bar, buttons, check boxes, edit ------------------------------------------

TEST_F(Win32Window, StatusBarShowsOneSimpleTextThatOthersCanRead)
{
    status->setSimpleText(L" ＤＬＬが使用できません");
    EXPECT_EQ(status->simpleText(), L" ＤＬＬが使用できません");
    wchar_t text[128] = {};
    const auto result = SendMessageW(control(kStatusBar1), SB_GETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text, LOWORD(result)), L" ＤＬＬが使用できません");
    EXPECT_NE(SendMessageW(control(kStatusBar1), SB_ISSIMPLE, 0, 0), 0);

    status->setSimpleText(L" ログ更新対象 0／0／0");
    EXPECT_EQ(status->simpleText(), L" ログ更新対象 0／0／0");
}

// The window's pace over the real bar: a progress text for every contact,
// a pump after each, as a listing makes them.
LRESULT CALLBACK recordTexts(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR texts)
{
    if (message == SB_SETTEXTW)
        reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(reinterpret_cast<const wchar_t*>(lParam));
    return DefSubclassProc(bar, message, wParam, lParam);
}

TEST_F(Win32Window, ProgressTextsReachTheBarAtMostEveryFortyMillisecondsAndTheLastJustBeforeTheFinalLine)
{
    std::vector<std::wstring> painted;
    const HWND bar = control(kStatusBar1);
    ASSERT_TRUE(SetWindowSubclass(bar, recordTexts, 1, reinterpret_cast<DWORD_PTR>(&painted)));
    shell::StatusPace pace([this](const std::wstring& text) { status->setSimpleText(text); });
    const auto progress = [](int contact) { return L" ログ検索中… " + std::to_wstring(contact); };
    constexpr int kContacts = 400;
    const auto start = std::chrono::steady_clock::now();
    for (int contact = 1; contact <= kContacts; ++contact) {
        Sleep(1);  // reading the contact
        pace.showProgress(progress(contact));
        pace.paintIfDue();
        pump();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    pace.show(L" ログ更新対象 400／400／400");
    pump();
    RemoveWindowSubclass(bar, recordTexts, 1);

    ASSERT_GE(painted.size(), 3U);
    EXPECT_EQ(painted.front(), progress(1));
    EXPECT_EQ(painted[painted.size() - 2], progress(kContacts));
    EXPECT_EQ(painted.back(), L" ログ更新対象 400／400／400");
    EXPECT_LE(static_cast<long long>(painted.size()), took / shell::kProgressInterval + 3)
        << "over " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(status->simpleText(), L" ログ更新対象 400／400／400");
}

TEST_F(Win32Window, StatusBarFillsItsPanel)
{
    RECT panel{};
    GetClientRect(GetDlgItem(formWindow(), kPanel2), &panel);
    const Bounds bar = status->bounds();
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.width, panel.right);
    EXPECT_EQ(bar.height, panel.bottom);
}

TEST_F(Win32Window, CaptionStandsLeftOfTheBoxWhereAsked)
{
    EXPECT_NE(styleOf(control(kCheckBox2)) & BS_LEFTTEXT, 0);
    EXPECT_EQ(styleOf(control(kCheckBox1)) & BS_LEFTTEXT, 0);
    EXPECT_EQ(textOf(control(kCheckBox2)), L"～");
}

TEST_F(Win32Window, EditTakesOneUpperCaseLetter)
{
    const HWND window = control(kEdit1);
    EXPECT_NE(styleOf(window) & ES_UPPERCASE, 0);
    EXPECT_EQ(SendMessageW(window, EM_GETLIMITTEXT, 0, 0), 1);
    EXPECT_EQ(edit1->text(), L"J");
    edit1->setText(L"N");
    EXPECT_EQ(edit1->text(), L"N");
}

TEST_F(Win32Window, ControlsKeepTheirOwnEnabledAndVisibleFlags)
{
    EXPECT_FALSE(button1->enabled());
    EXPECT_TRUE(checkBox1->enabled());
    EXPECT_FALSE(button3->visible());
    EXPECT_TRUE(checkBox1->visible());  // although the form is not shown yet

    panel1->setEnabled(false);
    EXPECT_FALSE(panel1->enabled());
    EXPECT_TRUE(checkBox1->enabled());
    button1->setEnabled(true);
    EXPECT_TRUE(button1->enabled());
    EXPECT_FALSE(IsWindowEnabled(panel1Window()));
}

// --- fonts and hints -------------------------------------------------------------------

LOGFONTW fontOf(HWND window)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

TEST_F(Win32Window, ListHasTheMinchoFontAndTheOthersTheGothicFont13PixelsHigh)
{
    const int height = -scaleToDpi(13, dynamic_cast<Win32Form&>(*form).dpi());
    const LOGFONTW listFont = fontOf(control(kListView1));
    EXPECT_EQ(std::wstring(listFont.lfFaceName), installedFaceName(FontFace::Mincho));
    EXPECT_EQ(listFont.lfHeight, height);
    for (const int id : {kButton1, kCheckBox1, kEdit1, kLabel1, kDateTimePicker1, kStatusBar1}) {
        const LOGFONTW font = fontOf(control(id));
        EXPECT_EQ(std::wstring(font.lfFaceName), installedFaceName(FontFace::Gothic)) << id;
        EXPECT_EQ(font.lfHeight, height) << id;
        EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET) << id;
    }
}

HWND tooltipOf(HWND form)
{
    struct Search {
        HWND owner;
        HWND found;
    } search{form, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (_wcsicmp(className(window).c_str(), TOOLTIPS_CLASSW) == 0 && GetWindow(window, GW_OWNER) == s->owner) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring toolText(HWND tooltip, HWND parent, UINT_PTR id)
{
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = parent;
    tool.uId = id;
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(Win32Window, ControlsWithAHintShowItAlsoWhileDisabled)
{
    const HWND tooltip = tooltipOf(formWindow());
    ASSERT_NE(tooltip, nullptr);
    // Three hinted controls, each with a tool on itself and one on its area
    // of the parent.
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 6);
    const HWND button = control(kButton1);
    EXPECT_EQ(toolText(tooltip, panel1Window(), reinterpret_cast<UINT_PTR>(button)), L"住所を取得します");
    EXPECT_EQ(toolText(tooltip, panel1Window(), kButton1), L"住所を取得します");
    EXPECT_EQ(toolText(tooltip, formWindow(), reinterpret_cast<UINT_PTR>(control(kListView1))), L"ログ一覧です。");
    EXPECT_GE(SendMessageW(tooltip, TTM_GETMAXTIPWIDTH, 0, 0), 400);
}

} // namespace
} // namespace tokoroya::ui::win32::test
