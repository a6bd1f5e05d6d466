#pragma once
// A small window like the program's, built over the Win32 back end, and a
// helper that answers message boxes from another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "shell/ControlIds.h"
#include "ui/Widgets.h"
#include "ui/win32/WindowClasses.h"
#include "ui/win32/Win32Application.h"

namespace tokoroya::ui {

inline bool operator==(const Bounds& a, const Bounds& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

inline std::ostream& operator<<(std::ostream& out, const Bounds& b)
{
    return out << '(' << b.left << ',' << b.top << ' ' << b.width << 'x' << b.height << ')';
}

} // namespace tokoroya::ui

namespace tokoroya::ui::win32::test {

// The IDs the main window gives the controls this window has too.
inline constexpr int kPanel1 = shell::controlId(L"Panel1");
inline constexpr int kPanel2 = shell::controlId(L"Panel2");
inline constexpr int kListView1 = shell::controlId(L"ListView1");
inline constexpr int kStatusBar1 = shell::controlId(L"StatusBar1");
inline constexpr int kLabel1 = shell::controlId(L"Label1");
inline constexpr int kDateTimePicker1 = shell::controlId(L"DateTimePicker1");
inline constexpr int kCheckBox1 = shell::controlId(L"CheckBox1");
inline constexpr int kCheckBox2 = shell::controlId(L"CheckBox2");
inline constexpr int kButton1 = shell::controlId(L"Button1");
inline constexpr int kButton3 = shell::controlId(L"Button3");
inline constexpr int kEdit1 = shell::controlId(L"Edit1");

ControlSpec controlSpec(const std::wstring& name, Bounds bounds, const std::wstring& caption = {},
                        const std::wstring& hint = {});

std::wstring className(HWND window);
LONG_PTR styleOf(HWND window);
// The window's text, up to 255 characters.
std::wstring textOf(HWND window);

// The form of 785 x 454 with Panel1 on top, ListView1 in the middle and
// Panel2 with StatusBar1 at the bottom; on Panel1 a picker, two buttons, two
// check boxes, an edit and a label, all named as in the program.
class Win32Window : public ::testing::Test {
protected:
    Win32Window();
    ~Win32Window() override;

    void pump() { application.processMessages(); }
    HWND formWindow() const;
    HWND panel1Window() const;
    // A control of Panel1 (or of the form for the panels and the list) by ID.
    HWND control(int id) const;

    Win32Application application{GetModuleHandleW(nullptr)};
    std::vector<std::string> shownErrors;  // what() of every exception shown

    std::unique_ptr<Form> form;
    std::unique_ptr<Panel> panel1;
    std::unique_ptr<Panel> panel2;
    std::unique_ptr<DatePicker> picker;
    std::unique_ptr<Button> button1;
    std::unique_ptr<Button> button3;  // hidden
    std::unique_ptr<CheckBox> checkBox1;
    std::unique_ptr<CheckBox> checkBox2;  // caption left of the box
    std::unique_ptr<Edit> edit1;
    std::unique_ptr<Label> label1;
    std::unique_ptr<ListView> list;
    std::unique_ptr<StatusBar> status;
};

// Waits on its own thread for a message box with `caption` of this process,
// notes its place and text and closes it with `button` (IDOK, IDCANCEL).
class BoxAnswerer {
public:
    BoxAnswerer(std::wstring caption, int button);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // Valid once the box was answered (after the call that showed it returned).
    bool answered() const { return answered_; }
    POINT place() const { return place_; }
    const std::wstring& text() const { return text_; }

private:
    void answer();

    std::wstring caption_;
    int button_;
    std::atomic<bool> answered_{false};
    std::atomic<bool> stop_{false};
    POINT place_{};
    std::wstring text_;
    std::thread thread_;
};

} // namespace tokoroya::ui::win32::test
