// The controls over the real common controls: IDs, styles, values, fonts and
// hints; the date picker, the list and the status bar have tests of their own.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Win32Window.h"
#include "ui/win32/WindowClasses.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Win32Form.h"

namespace tokoroya::ui::win32::test {
namespace {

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
    // The status bar must sit inside the second panel while the list is a direct child of the
    // form; GetDlgItem searches only the form's immediate children, so this also proves the panel
    // is one of them.
    EXPECT_EQ(GetParent(control(kStatusBar1)), GetDlgItem(formWindow(), kPanel2));
    EXPECT_EQ(GetParent(control(kListView1)), formWindow());
}

// Needs no window: it checks only the static control table.
TEST(ControlIds, AreDistinctAndClearOfDialogAndUnnamedIds)
{
    std::vector<int> ids;
    for (const shell::ControlRow& row : shell::kControls) {
        EXPECT_GE(row.id, 1000);  // clear of IDOK, IDCANCEL and the other dialog IDs
        // IDs from kFirstUnnamedId upward are handed to controls made without an ID, so every
        // named ID must stay below it or the two could collide.
        EXPECT_LT(row.id, kFirstUnnamedId);
        ids.push_back(row.id);
    }
    // Sorting puts equal IDs next to each other, so adjacent_find finds any duplicate; {1001,
    // 1003, 1001} sorts to {1001, 1001, 1003} and stops at the first 1001.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(Win32Window, AControlWithoutAnIdGetsOneOfItsOwn)
{
    // The spec names no ID; the reference dynamic_cast throws std::bad_cast, failing the test, if
    // the form returns something other than a Win32Button.
    const auto extra = form->addButton(*panel1, controlSpec(L"Extra", {0, 0, 10, 10}));
    const int id = GetDlgCtrlID(dynamic_cast<Win32Button&>(*extra).handle());
    // Only the lower bound can be checked, since the exact ID depends on how many unnamed controls
    // were made before this one.
    EXPECT_GE(id, kFirstUnnamedId);
}

// --- buttons, check boxes, edit ------------------------------------------

TEST_F(Win32Window, CaptionStandsLeftOfTheBoxWhereAsked)
{
    // BS_LEFTTEXT puts the caption left of the box; only the second check box asks for it.
    EXPECT_NE(styleOf(control(kCheckBox2)) & BS_LEFTTEXT, 0);
    EXPECT_EQ(styleOf(control(kCheckBox1)) & BS_LEFTTEXT, 0);
    EXPECT_EQ(textOf(control(kCheckBox2)), L"～");
}

TEST_F(Win32Window, EditTakesOneUpperCaseLetter)
{
    const HWND window = control(kEdit1);
    // ES_UPPERCASE makes the edit turn typed letters into capitals, and EM_GETLIMITTEXT of 1 caps
    // the text at one character.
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
    // IsWindowVisible also looks at the parents and would report false here, so visible() must
    // report the control's own flag.
    EXPECT_TRUE(checkBox1->visible());  // although the form is not shown yet

    // Disabling the panel disables its own window, as checked at the end, but leaves each child's
    // own enabled flag as it was.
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
    // Zeroed so that if WM_GETFONT returns no font, GetObjectW fills nothing and the face and
    // height compare as empty and zero.
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

TEST_F(Win32Window, ListHasTheMinchoFontAndTheOthersTheGothicFont13PixelsHigh)
{
    // A negative lfHeight asks for the character height rather than the cell height; 13 pixels at
    // 96 DPI scale to the form's DPI, e.g. 16 at 120.
    const int height = -scaleToDpi(13, dynamic_cast<Win32Form&>(*form).dpi());
    const LOGFONTW listFont = fontOf(control(kListView1));
    EXPECT_EQ(std::wstring(listFont.lfFaceName), installedFaceName(FontFace::Mincho));
    EXPECT_EQ(listFont.lfHeight, height);
    // Every control other than the list, including the picker and the status bar, must use the
    // other face, the same height and the Shift JIS character set.
    for (const int id : {kButton1, kCheckBox1, kEdit1, kLabel1, kDateTimePicker1, kStatusBar1}) {
        const LOGFONTW font = fontOf(control(id));
        EXPECT_EQ(std::wstring(font.lfFaceName), installedFaceName(FontFace::Gothic)) << id;
        EXPECT_EQ(font.lfHeight, height) << id;
        EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET) << id;
    }
}

HWND tooltipOf(HWND form)
{
    // A tooltip is a top-level window owned by the form rather than its child, so it is found by
    // walking this thread's top-level windows and matching class and owner.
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
    // The 256-character buffer matches the size passed in wParam of TTM_GETTEXTW below.
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // A tool is found by the pair of hwnd and uId, so one parent can hold two tools for the same
    // control, keyed by its handle and by its ID.
    tool.hwnd = parent;
    tool.uId = id;
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(Win32Window, ControlsWithAHintShowItAlsoWhileDisabled)
{
    // ASSERT ends the test here, so no message is ever sent to a null tooltip.
    const HWND tooltip = tooltipOf(formWindow());
    ASSERT_NE(tooltip, nullptr);
    // Three hinted controls, each with a tool on itself and one on its area
    // of the parent.
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 6);
    const HWND button = control(kButton1);
    EXPECT_EQ(toolText(tooltip, panel1Window(), reinterpret_cast<UINT_PTR>(button)), L"住所を取得します");
    // button1 starts disabled, so this tool on its area of the panel is the one tested for showing
    // the hint while the button itself is disabled.
    EXPECT_EQ(toolText(tooltip, panel1Window(), kButton1), L"住所を取得します");
    EXPECT_EQ(toolText(tooltip, formWindow(), reinterpret_cast<UINT_PTR>(control(kListView1))), L"ログ一覧です。");
    // TTM_GETMAXTIPWIDTH answers -1 when no maximum width was set, which fails this check.
    EXPECT_GE(SendMessageW(tooltip, TTM_GETMAXTIPWIDTH, 0, 0), 400);
}

} // namespace
} // namespace tokoroya::ui::win32::test
