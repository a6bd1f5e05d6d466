// The date picker over the real common control: its format, its range, and
// which notifications raise its events.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Win32Window.h"
#include "ui/win32/WindowClasses.h"

namespace tokoroya::ui::win32::test {
namespace {

TEST_F(Win32Window, PickerShowsItsFormatWithoutCheckBoxAndKeepsItsRange)
{
    const HWND window = control(kDateTimePicker1);
    // DTS_SHOWNONE would add a check box that lets the date be empty; this picker must not have
    // one.
    EXPECT_EQ(styleOf(window) & DTS_SHOWNONE, 0);
    picker->setDate(std::chrono::year{2024} / 3 / 9);
    // The text shows the picker's own format, with month and day padded to two digits.
    EXPECT_EQ(textOf(window), L"2024/03/09");

    SYSTEMTIME range[2] = {};
    // DTM_GETRANGE fills range[0] with the minimum and range[1] with the maximum and returns flags
    // for the limits that are set; both must be.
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
    // NMHDR fields are hwndFrom, idFrom, code; the message goes to panel1, the picker's parent,
    // which must route it to the picker's events.
    NMHDR header{control(kDateTimePicker1), static_cast<UINT_PTR>(kDateTimePicker1), DTN_CLOSEUP};
    SendMessageW(panel1Window(), WM_NOTIFY, kDateTimePicker1, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(closeUps, 1);
    // Closing the calendar alone must not count as a change.
    EXPECT_EQ(changes, 0);
}

// A change notification as another program sends it to the picker's panel:
// the picker takes the date, then raises its change event.
struct NotificationCase {
    // Also the test's name, once its spaces are replaced.
    const char* what;
    std::chrono::year_month_day notified;
    // GDT_VALID sends the date in st; GDT_NONE says there is no date.
    DWORD flags;
    bool namesSender;  // hwndFrom set; otherwise only the ID tells the sender
    // Whether onChange must fire exactly once.
    bool raises;
    std::chrono::year_month_day shown;        // the picker's date afterwards
};

class PickerNotification : public Win32Window, public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(PickerNotification, TakesTheDateThenRaisesChange)
{
    const NotificationCase& c = GetParam();
    std::vector<std::chrono::year_month_day> seen;
    // Records the date the picker reports while the event runs, so raising the event before taking
    // the date would record the old date and fail.
    picker->onChange = [&] { seen.push_back(picker->date()); };

    NMDATETIMECHANGE change{};
    // With hwndFrom left null the parent can find the picker by idFrom alone.
    change.nmhdr.hwndFrom = c.namesSender ? control(kDateTimePicker1) : nullptr;
    change.nmhdr.idFrom = kDateTimePicker1;
    change.nmhdr.code = DTN_DATETIMECHANGE;
    change.dwFlags = c.flags;
    change.st.wYear = static_cast<WORD>(static_cast<int>(c.notified.year()));
    change.st.wMonth = static_cast<WORD>(static_cast<unsigned>(c.notified.month()));
    change.st.wDay = static_cast<WORD>(static_cast<unsigned>(c.notified.day()));
    // A time of day is filled in, while the picker's date is compared by day only.
    change.st.wHour = 12;
    // SendMessageW returns only after the handler has run, so the event has fired, or not, by the
    // next line.
    SendMessageW(panel1Window(), WM_NOTIFY, kDateTimePicker1, reinterpret_cast<LPARAM>(&change));

    // In the rejected cases the picker keeps 2020/5/5; "the day shown" sends that same date and
    // still raises the event.
    EXPECT_EQ(picker->date(), c.shown);
    EXPECT_EQ(seen, c.raises ? std::vector<std::chrono::year_month_day>{c.shown} : std::vector<std::chrono::year_month_day>{});
}

// The range cases test one day on each side of both limits: 1950/1/1 and 2049/12/31 are taken,
// 1949/12/31 and 2050/1/1 are dropped without an event.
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
        // Test names may hold only letters, digits and underscores, so "sender by ID only" becomes
        // "sender_by_ID_only".
        std::string name = testInfo.param.what;
        for (char& c : name)
            c = (c == ' ') ? '_' : c;
        return name;
    });

} // namespace
} // namespace tokoroya::ui::win32::test
