// Places at 96 DPI turned into pixels, children following a resized parent,
// and the choice of font faces.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Win32Window.h"
#include "ui/win32/WindowClasses.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Win32Form.h"

namespace tokoroya::ui::win32::test {
namespace {

TEST(ScaleToDpi, RoundsHalfAwayFromZero)
{
    struct Case {
        int length;
        int dpi;
        int expected;
    };
    // Worked values: 13 x 120 / 96 = 16.25 gives 16; 13 x 144 / 96 = 19.5 gives 20; 1 x 144 / 96 =
    // 1.5 gives 2; -13 at 120 gives -16, the same size as +13.
    for (const Case& c : {Case{13, 96, 13}, Case{13, 120, 16}, Case{13, 144, 20}, Case{49, 120, 61},
                          Case{1, 144, 2}, Case{785, 192, 1570}, Case{-13, 120, -16}, Case{0, 144, 0}}) {
        EXPECT_EQ(scaleToDpi(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi;
    }
}

struct PlaceCase {
    const char* what;
    // Bounds are left, top, width, height, designed at 96 DPI inside a parent of parentDesign;
    // parentActual is already in pixels at dpi.
    Size parentDesign;
    Bounds design;
    Size parentActual;
    int dpi;
    Bounds expected;
};

class PlaceChild : public ::testing::TestWithParam<PlaceCase> {};

// The program's form: 785 x 454 with bands of 49 and 20 pixels.
TEST_P(PlaceChild, KeepsTheDistancesToTheEdgesItTouches)
{
    const PlaceCase& c = GetParam();
    // Example MiddleStretches: the design keeps 49 pixels above and 454 - 434 = 20 below, so in a
    // parent 600 high the height is 600 - 49 - 20 = 531. At 120 DPI the same band starts at 61 and
    // ends 25 above 568, at 543, so its height is 482.
    EXPECT_EQ(placeChild(c.design, c.parentDesign, c.parentActual, c.dpi), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, PlaceChild,
    ::testing::Values(
        PlaceCase{"TopBandAsDesigned", {785, 454}, {0, 0, 785, 49}, {785, 454}, 96, {0, 0, 785, 49}},
        PlaceCase{"TopBandWider", {785, 454}, {0, 0, 785, 49}, {900, 600}, 96, {0, 0, 900, 49}},
        PlaceCase{"MiddleStretches", {785, 454}, {0, 49, 785, 385}, {900, 600}, 96, {0, 49, 900, 531}},
        PlaceCase{"BottomBandMoves", {785, 454}, {0, 434, 785, 20}, {900, 600}, 96, {0, 580, 900, 20}},
        PlaceCase{"ControlOnWiderPanelStays", {785, 49}, {331, 9, 108, 30}, {900, 49}, 96, {331, 9, 108, 30}},
        PlaceCase{"TopBandAt120", {785, 454}, {0, 0, 785, 49}, {981, 568}, 120, {0, 0, 981, 61}},
        PlaceCase{"MiddleAt120", {785, 454}, {0, 49, 785, 385}, {981, 568}, 120, {0, 61, 981, 482}},
        PlaceCase{"BottomBandAt120", {785, 454}, {0, 434, 785, 20}, {981, 568}, 120, {0, 543, 981, 25}},
        PlaceCase{"FillStretchesBothWays", {785, 454}, {0, 0, 785, 454}, {800, 500}, 96, {0, 0, 800, 500}},
        PlaceCase{"ShrinksNoFurtherThanNothing", {785, 454}, {0, 49, 785, 385}, {100, 40}, 96, {0, 49, 100, 0}},
        PlaceCase{"ControlOnPanelAt144", {785, 49}, {717, 23, 16, 21}, {1178, 74}, 144, {1076, 35, 24, 31}}),
    [](const ::testing::TestParamInfo<PlaceCase>& testInfo) { return std::string(testInfo.param.what); });

// Each band is rounded on its own, so at uneven scales a pixel could be lost or doubled between
// bands. At 150 DPI the top band ends at 77 and the client is 709 high, so the bottom band starts
// at 709 - 31 = 678 and the middle must fill exactly 77 to 678.
TEST(PlaceChildEdges, NeighboursMeetWithoutGapAtAnyDpi)
{
    for (const int dpi : {96, 120, 144, 168, 192, 125, 150}) {
        const Size actual{scaleToDpi(785, dpi), scaleToDpi(454, dpi)};
        const Bounds top = placeChild({0, 0, 785, 49}, {785, 454}, actual, dpi);
        const Bounds middle = placeChild({0, 49, 785, 385}, {785, 454}, actual, dpi);
        const Bounds bottom = placeChild({0, 434, 785, 20}, {785, 454}, actual, dpi);
        EXPECT_EQ(top.top + top.height, middle.top) << dpi;
        EXPECT_EQ(middle.top + middle.height, bottom.top) << dpi;
        EXPECT_EQ(bottom.top + bottom.height, actual.height) << dpi;
    }
}

TEST_F(Win32Window, BandsFollowAResizedWindow)
{
    RECT client{};
    GetClientRect(formWindow(), &client);
    const int dpi = dynamic_cast<Win32Form&>(*form).dpi();
    // The fixture's form opens at its design size scaled to the DPI it runs at; without this the
    // later checks would rest on a different start.
    ASSERT_EQ(client.right, scaleToDpi(785, dpi));
    ASSERT_EQ(client.bottom, scaleToDpi(454, dpi));

    const Bounds buttonBefore = button1->bounds();
    EXPECT_EQ(buttonBefore.top, scaleToDpi(9, dpi));
    EXPECT_EQ(buttonBefore.height, scaleToDpi(30, dpi));
    RECT frame{};
    GetWindowRect(formWindow(), &frame);
    // SWP_NOMOVE ignores the position arguments; only the outer size grows, by 100 x 60 pixels.
    SetWindowPos(formWindow(), nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 60,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read again because every check below compares against the new client size.
    GetClientRect(formWindow(), &client);

    const Bounds top = panel1->bounds();
    const Bounds middle = list->bounds();
    const Bounds bottom = panel2->bounds();
    EXPECT_EQ(top.height, scaleToDpi(49, dpi));
    EXPECT_EQ(top.width, client.right);
    EXPECT_EQ(middle.top, top.height);
    EXPECT_EQ(middle.top + middle.height, bottom.top);
    EXPECT_EQ(middle.width, client.right);
    EXPECT_EQ(bottom.height, scaleToDpi(20, dpi));
    EXPECT_EQ(bottom.top + bottom.height, client.bottom);
    EXPECT_EQ(status->bounds().width, client.right);
    // The button keeps its left and top distances to the panel, and the panel keeps its height, so
    // the button must not move or stretch.
    EXPECT_EQ(button1->bounds(), buttonBefore) << "controls of the top band keep their place";
}

TEST_F(Win32Window, MovingToAMonitorOfAnotherDpiScalesPlacesFontsAndColumns)
{
    list->addColumn(L"住所", 190);
    // Always a DPI different from the current one: 192 when the form is already at 144, otherwise
    // 144.
    const int dpi = dynamic_cast<Win32Form&>(*form).dpi() == 144 ? 192 : 144;
    RECT frame{};
    GetWindowRect(formWindow(), &frame);
    // The frame Windows suggests: the client area scaled, plus the borders
    // at the new DPI (taken here from the old ones, near enough for a test).
    RECT client{};
    GetClientRect(formWindow(), &client);
    RECT suggested{frame.left, frame.top, frame.left + scaleToDpi(785, dpi) + (frame.right - frame.left - client.right),
                   frame.top + scaleToDpi(454, dpi) + (frame.bottom - frame.top - client.bottom)};
    // WM_DPICHANGED carries the new X and Y DPI in the low and high words and the suggested frame
    // in lParam; SendMessageW returns after the form has handled it.
    SendMessageW(formWindow(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

    EXPECT_EQ(dynamic_cast<Win32Form&>(*form).dpi(), dpi);
    GetClientRect(formWindow(), &client);
    EXPECT_EQ(panel1->bounds(), (Bounds{0, 0, client.right, scaleToDpi(49, dpi)}));
    EXPECT_EQ(button1->bounds(), (Bounds{scaleToDpi(331, dpi), scaleToDpi(9, dpi), scaleToDpi(108, dpi),
                                         scaleToDpi(30, dpi)}));
    EXPECT_EQ(panel2->bounds().top + panel2->bounds().height, client.bottom);
    // The column was added at the old DPI; its width must now be 190 scaled to the new one.
    EXPECT_EQ(SendMessageW(control(kListView1), LVM_GETCOLUMNWIDTH, 0, 0), scaleToDpi(190, dpi));
    for (const int id : {kListView1, kButton1, kStatusBar1}) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control(id), WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_EQ(font.lfHeight, -scaleToDpi(13, dpi)) << id;
    }
}

struct FaceCase {
    const char* what;
    FontFace face;
    // The faces the installed predicate reports as present.
    std::set<std::wstring> installed;
    std::wstring expected;
};

class ChooseFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(ChooseFace, TakesTheRequestedFaceElseTheJapaneseUiFont)
{
    const FaceCase& c = GetParam();
    // The predicate answers only from the case's set, so the results never depend on the fonts on
    // the machine.
    const auto installed = [&](const std::wstring& face) { return c.installed.count(face) != 0; };
    // The third argument is returned when no face the function tries is installed, as in
    // NoneInstalled.
    EXPECT_EQ(chooseFaceName(c.face, installed, L"Tahoma"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, ChooseFace,
    ::testing::Values(
        FaceCase{"Gothic", FontFace::Gothic, {L"ＭＳ ゴシック", L"Meiryo UI"}, L"ＭＳ ゴシック"},
        FaceCase{"Mincho", FontFace::Mincho, {L"ＭＳ 明朝", L"ＭＳ ゴシック"}, L"ＭＳ 明朝"},
        FaceCase{"MinchoMissing", FontFace::Mincho, {L"ＭＳ ゴシック", L"Yu Gothic UI", L"Meiryo UI"}, L"Meiryo UI"},
        FaceCase{"YuGothicBeforeMsUi", FontFace::Gothic, {L"MS UI Gothic", L"Yu Gothic UI"}, L"Yu Gothic UI"},
        FaceCase{"MsUiGothicLast", FontFace::Gothic, {L"MS UI Gothic"}, L"MS UI Gothic"},
        FaceCase{"NoneInstalled", FontFace::Mincho, {}, L"Tahoma"}),
    [](const ::testing::TestParamInfo<FaceCase>& testInfo) { return std::string(testInfo.param.what); });

// Runs against the machine's real fonts; the made-up face shows isFontInstalled can answer false.
TEST(InstalledFaceName, IsAnInstalledFont)
{
    for (const FontFace face : {FontFace::Gothic, FontFace::Mincho}) {
        const std::wstring chosen = installedFaceName(face);
        EXPECT_FALSE(chosen.empty());
        EXPECT_TRUE(isFontInstalled(chosen));
    }
    EXPECT_FALSE(isFontInstalled(L"No Such Face Anywhere"));
}

} // namespace
} // namespace tokoroya::ui::win32::test
