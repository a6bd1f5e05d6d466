// A window that always fits: the top band flows into two rows rather than
// hiding controls, the window cannot be made smaller than what shows every
// control and the status line, it starts inside the monitor's work area, and
// a date picker has room for its date beside its drop-down button.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "Win32Window.h"
#include "ui/win32/WindowClasses.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Win32Form.h"

namespace tokoroya::ui::win32::test {
namespace {

// The program's top band (Panel1, 785 x 49) with its visible controls and a
// hidden one.
std::vector<BandItem> programBand(int pickerNeeds = 0)
{
    // Tests below address entries by position: 5 is Button2, 6 CheckBox1, 15 Label4 and 16 the
    // hidden Button3. The second field is visibility and the third the width each picker asks for;
    // the default 0 leaves every place as designed.
    return {
        {{12, 15, 70, 13}},                   // Label1
        {{92, 11, 91, 21}, true, pickerNeeds},  // DateTimePicker1
        {{189, 14, 32, 17}},                  // CheckBox2
        {{228, 11, 91, 21}, true, pickerNeeds}, // DateTimePicker2
        {{331, 9, 108, 30}},                  // Button1
        {{448, 9, 68, 30}},                   // Button2
        {{528, 5, 64, 17}},                   // CheckBox1
        {{528, 24, 102, 17}},                 // CheckBox3
        {{601, 5, 73, 17}},                   // CheckBox4
        {{684, 5, 80, 17}},                   // CheckBox5
        {{631, 26, 7, 13}},                   // Label3
        {{644, 24, 70, 17}},                  // CheckBox8
        {{717, 23, 16, 21}},                  // Edit1
        {{737, 26, 14, 13}},                  // Label2
        {{752, 23, 16, 21}},                  // Edit2
        {{774, 26, 7, 13}},                   // Label4
        {{63, 33, 57, 30}, false},            // Button3, hidden
    };
}

// Panel1's designed size.
constexpr Size kBand{785, 49};

TEST(FlowBand, OneRowAsDesignedWhereItFits)
{
    const auto items = programBand();
    // At the designed width and at a wider one, every control keeps its designed place and the
    // band stays 49 high.
    for (const int available : {785, 1000}) {
        const BandFlow flow = flowBand(items, kBand, available);
        EXPECT_FALSE(flow.wrapped);
        EXPECT_EQ(flow.size.height, 49);
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(flow.places[i], items[i].design) << i;
    }
    // Label4 ends at 774 + 7 = 781, and with the gap of 4 kept at the right end this gives 785.
    EXPECT_EQ(bandRowWidth(items, kBand), 785);
}

TEST(FlowBand, TooNarrowTheFiltersMoveToASecondRowUnderTheFirst)
{
    const auto items = programBand();
    // At 600 the first row ends with Button2 at 448 + 68 = 516; CheckBox1 would end at 592, and
    // 592 + 4 is over 600, so it starts a second row at Label1's left of 12 and top 5 + 49 = 54.
    // The band grows to 98 high.
    const BandFlow flow = flowBand(items, kBand, 600);
    ASSERT_TRUE(flow.wrapped);
    EXPECT_EQ(flow.size.height, 98);
    EXPECT_EQ(flow.places[5], items[5].design) << "Button2 stays in the first row";
    EXPECT_EQ(flow.places[6], (Bounds{12, 54, 64, 17})) << "CheckBox1 starts the second row";
    // Label4 keeps its offset from CheckBox1: 774 - 528 = 246 right of 12, and 49 lower.
    EXPECT_EQ(flow.places[15], (Bounds{12 + 774 - 528, 26 + 49, 7, 13})) << "Label4 moves with it";
    EXPECT_EQ(flow.places[16], items[16].design) << "the hidden button stays";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].visible) {
            // Each visible control ends at least the gap of 4 short of the 600 available.
            EXPECT_LE(flow.places[i].left + flow.places[i].width + 4, 600) << i;
        }
    }
    // Narrowest: Button1 ends the first row, Button2 and the filters below.
    EXPECT_EQ(bandMinimumWidth(items, kBand), 439 + 4);
}

TEST(FlowBand, AWidenedControlPushesTheOthersOnlyPastTheGapBeforeThem)
{
    // Each picker needs 95: the first leaves 189 - (92 + 95) = 2 before
    // CheckBox2, 2 short of the gap kept; the second then ends at 230 + 95
    // and Button1, moved by 2 already, keeps its gap of 4 at 333.
    const auto items = programBand(95);
    const BandFlow flow = flowBand(items, kBand, 2000);
    EXPECT_EQ(flow.places[1], (Bounds{92, 11, 95, 21}));
    // CheckBox2 moves by the 2 pixels its gap was short: 189 + 2.
    EXPECT_EQ(flow.places[2].left, 191);
    EXPECT_EQ(flow.places[3], (Bounds{230, 11, 95, 21}));
    EXPECT_EQ(flow.places[4].left, 333);
    // Every control after the pickers moves by 2, so Label4 ends at 783 and the row needs 787. At
    // the designed 785 it then wraps, as the next line checks.
    EXPECT_EQ(bandRowWidth(items, kBand), 787);
    EXPECT_TRUE(flowBand(items, kBand, 785).wrapped);
}

TEST_F(Win32Window, TheSmallestWindowStillShowsTheWholeTopBandAndTheStatusLine)
{
    form->show();
    // Asks for an outer size of 302 x 202; the client area checked next must still be at least
    // minimumClientArea.
    SetWindowPos(formWindow(), nullptr, 0, 0, 302, 202, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    RECT client{};
    GetClientRect(formWindow(), &client);
    const Size least = dynamic_cast<Win32Form&>(*form).minimumClientArea();
    EXPECT_GE(client.right, least.width);
    EXPECT_GE(client.bottom, least.height);
    EXPECT_LT(client.right, 785) << "narrower than designed: the band has flowed";

    const Bounds band = panel1->bounds();
    for (const int id : {kLabel1, kDateTimePicker1, kCheckBox2, kButton1, kCheckBox1, kEdit1}) {
        RECT place{};
        GetWindowRect(control(id), &place);
        // Converts the screen rectangle into Panel1's client coordinates, so that it compares
        // directly with the band's width and height.
        MapWindowPoints(nullptr, panel1Window(), reinterpret_cast<POINT*>(&place), 2);
        EXPECT_GE(place.left, 0) << id;
        EXPECT_LE(place.right, band.width) << id;
        EXPECT_LE(place.bottom, band.height) << id;
    }
    const Bounds middle = list->bounds();
    const Bounds bottom = panel2->bounds();
    // The list starts under the band at its grown height, Panel2 ends at the client bottom, and
    // the status bar spans the client width.
    EXPECT_EQ(middle.top, band.height);
    EXPECT_GT(middle.height, 0);
    EXPECT_EQ(bottom.top + bottom.height, client.bottom);
    EXPECT_EQ(status->bounds().width, client.right);
}

TEST_F(Win32Window, WiderAgainTheBandReturnsToOneRow)
{
    form->show();
    const Bounds designed = panel1->bounds();
    RECT frame{};
    GetWindowRect(formWindow(), &frame);
    // No pump follows: the bounds are read right after SetWindowPos, which sends the size messages
    // to this thread's window before it returns.
    SetWindowPos(formWindow(), nullptr, 0, 0, 302, 202, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_GT(panel1->bounds().height, designed.height);
    // Restoring the first frame size must give back exactly the designed band and put the list
    // right under it.
    SetWindowPos(formWindow(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(panel1->bounds(), designed);
    EXPECT_EQ(list->bounds().top, designed.height);
}

TEST(Win32WindowFit, AWindowDesignedLargerThanTheScreenStartsInsideTheWorkArea)
{
    Win32Application application(GetModuleHandleW(nullptr));
    // The 4000 x 3000 design is used because it is larger than the monitor the test runs on.
    auto form = application.createForm(L"Tokoroya fit", Size{4000, 3000});
    auto band = form->addPanel(controlSpec(L"Panel1", {0, 0, 4000, 49}));
    auto bottom = form->addPanel(controlSpec(L"Panel2", {0, 2980, 4000, 20}));
    auto status = form->addStatusBar(*bottom, controlSpec(L"StatusBar1", {0, 0, 4000, 20}));
    form->show();
    const HWND window = dynamic_cast<Win32Form&>(*form).handle();
    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_GE(frame.left, monitor.rcWork.left);
    EXPECT_GE(frame.top, monitor.rcWork.top);
    EXPECT_LE(frame.right, monitor.rcWork.right);
    EXPECT_LE(frame.bottom, monitor.rcWork.bottom);
    RECT client{};
    GetClientRect(window, &client);
    // Even when the window is shrunk to fit, Panel2 still ends at the client bottom.
    EXPECT_EQ(bottom->bounds().top + bottom->bounds().height, client.bottom) << "the status line stays in view";
}

TEST_F(Win32Window, ThePickersDateStandsClearOfItsDropDownButton)
{
    const HWND pickerWindow = control(kDateTimePicker1);
    RECT client{};
    GetClientRect(pickerWindow, &client);
    const HDC dc = GetDC(pickerWindow);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pickerWindow, WM_GETFONT, 0, 0)));
    SIZE text{};
    // A sample of the yyyy/MM/dd format at its full 10 characters.
    GetTextExtentPoint32W(dc, L"2026/12/17", 10, &text);
    SelectObject(dc, previous);
    ReleaseDC(pickerWindow, dc);
    const int dpi = dynamic_cast<Win32Form&>(*form).dpi();
    // The gap kept on each side of the text: 2 pixels at 96 DPI and 3 at 144.
    const int air = scaleToDpi(2, dpi);
    // The drop-down button is counted as SM_CXVSCROLL wide; the client width left beside it must
    // hold the text with the gap on both sides.
    EXPECT_GE(client.right - GetSystemMetrics(SM_CXVSCROLL), text.cx + 2 * air)
        << "picker " << client.right << " wide, text " << text.cx;
    // And it still leaves the check box beside it clear.
    RECT pickerPlace{};
    RECT boxPlace{};
    GetWindowRect(pickerWindow, &pickerPlace);
    GetWindowRect(control(kCheckBox2), &boxPlace);
    EXPECT_LE(pickerPlace.right, boxPlace.left);
}

} // namespace
} // namespace tokoroya::ui::win32::test
