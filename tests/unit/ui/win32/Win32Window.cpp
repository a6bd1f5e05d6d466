/*
 * Builds the test fixture's small form over the Win32 back end, and answers message boxes from a
 * second thread. The constructor makes the form, then the two panels, the status bar inside Panel2
 * and the list, then the Panel1 controls. Each control gets the ID the main window uses for that
 * name, through controlSpec. Lookups by ID then search the form, Panel1 and Panel2 in that order.
 * BoxAnswerer starts polling as soon as it is built, and its destructor stops and joins that
 * thread.
 */
#include "Win32Window.h"

#include <chrono>
#include <cstddef>
#include <utility>

#include "ui/win32/WindowClasses.h"
#include "ui/win32/Win32Form.h"

namespace tokoroya::ui::win32::test {

namespace {

// The ID the main window gives the control of this name; 0 for a name it
// has not.
int idOf(const std::wstring& name)
{
    // A name not in the main window's table gives kNoControl here, and then ID 0.
    const std::size_t row = shell::rowOf(name);
    return row == shell::kNoControl ? 0 : shell::kControls[row].id;
}

} // namespace

ControlSpec controlSpec(const std::wstring& name, Bounds bounds, const std::wstring& caption,
                        const std::wstring& hint)
{
    // Fields not set here keep ControlSpec's defaults; the constructor below changes enabled or
    // visible afterwards where a test needs it.
    ControlSpec spec;
    spec.name = name;
    spec.id = idOf(name);
    spec.bounds = bounds;
    spec.caption = caption;
    spec.hint = hint;
    return spec;
}

LONG_PTR styleOf(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}

std::wstring textOf(HWND window)
{
    // A longer text comes back cut to 255 characters, one place being kept for the terminator.
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring className(HWND window)
{
    // Class names longer than 127 characters come back cut.
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

Win32Window::Win32Window()
{
    // The presenter only records what(), so a test reads shownErrors to see which errors the
    // application would have shown.
    application.setExceptionPresenter([this](const std::exception& error) { shownErrors.emplace_back(error.what()); });
    form = application.createForm(L"Tokoroya test", Size{785, 454});
    panel1 = form->addPanel(controlSpec(L"Panel1", {0, 0, 785, 49}));
    // Panel2 sits at the bottom: top 434 plus height 20 ends at the form's height of 454.
    panel2 = form->addPanel(controlSpec(L"Panel2", {0, 434, 785, 20}));
    status = form->addStatusBar(*panel2, controlSpec(L"StatusBar1", {0, 0, 785, 20}));
    // The list fills the room between the bands: it starts at 49, under Panel1, and 49 + 385 = 434
    // is where Panel2 begins.
    list = form->addListView(controlSpec(L"ListView1", {0, 49, 785, 385}, {}, L"ログ一覧です。"), FontFace::Mincho);

    label1 = form->addLabel(*panel1, controlSpec(L"Label1", {12, 15, 70, 13}, L"交信年月日"));
    picker = form->addDatePicker(*panel1, controlSpec(L"DateTimePicker1", {92, 11, 91, 21}, {}, L"交信年月日を指定します"),
                                 L"yyyy/MM/dd");
    // The date set next, 2020/5/5, lies inside this range.
    picker->setRange(std::chrono::year{1950} / 1 / 1, std::chrono::year{2049} / 12 / 31);
    picker->setDate(std::chrono::year{2020} / 5 / 5);
    checkBox2 = form->addCheckBox(*panel1, controlSpec(L"CheckBox2", {189, 14, 32, 17}, L"～"), false, true);
    ControlSpec disabledButton = controlSpec(L"Button1", {331, 9, 108, 30}, L"無線局情報検索", L"住所を取得します");
    // Button1 starts disabled and Button3 hidden, so the tests also cover controls that a user
    // cannot reach.
    disabledButton.enabled = false;
    button1 = form->addButton(*panel1, disabledButton);
    checkBox1 = form->addCheckBox(*panel1, controlSpec(L"CheckBox1", {528, 5, 64, 17}, L"全表示"), true);
    edit1 = form->addUpperCaseEdit(*panel1, controlSpec(L"Edit1", {717, 23, 16, 21}, L"J"), 1);
    ControlSpec hiddenButton = controlSpec(L"Button3", {63, 33, 57, 30}, L"再読込");
    hiddenButton.visible = false;
    button3 = form->addButton(*panel1, hiddenButton);
}

Win32Window::~Win32Window()
{
    // The status bar and the list are released before the form that holds their windows; the
    // remaining controls go afterwards, as members, in reverse order of declaration.
    status.reset();
    list.reset();
    form.reset();
    // Empties this thread's queue of every message left after the windows were destroyed.
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

HWND Win32Window::formWindow() const
{
    // Null once the form has been released.
    return form ? dynamic_cast<Win32Form&>(*form).handle() : nullptr;
}

HWND Win32Window::panel1Window() const
{
    return GetDlgItem(formWindow(), kPanel1);
}

HWND Win32Window::control(int id) const
{
    // The form is searched first for the panels and the list, then Panel1, then Panel2 for the
    // status bar; null if no window has the ID.
    if (const HWND onForm = GetDlgItem(formWindow(), id))
        return onForm;
    if (const HWND onPanel1 = GetDlgItem(panel1Window(), id))
        return onPanel1;
    return GetDlgItem(GetDlgItem(formWindow(), kPanel2), id);
}

// thread_ is declared last in the class, so every other member is initialized before answer()
// starts on the new thread.
BoxAnswerer::BoxAnswerer(std::wstring caption, int button)
    : caption_(std::move(caption)), button_(button), thread_([this] { answer(); })
{
}

BoxAnswerer::~BoxAnswerer()
{
    // Setting stop_ ends the polling early when no box appeared; the join then waits at most about
    // one 10 ms sleep.
    stop_ = true;
    thread_.join();
}

void BoxAnswerer::answer()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 10 ms for up to 30 seconds; if no visible box with this caption appears,
    // answered_ stays false.
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        const HWND box = FindWindowW(L"#32770", caption_.c_str());
        if (box && IsWindowVisible(box)) {
            RECT rect{};
            GetWindowRect(box, &rect);
            // place_ and text_ are written before answered_ is set, so a reader who sees
            // answered() true also sees them.
            place_ = POINT{rect.left, rect.top};
            wchar_t text[512] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 512);  // the box's message
            text_ = text;
            answered_ = true;
            // Posted rather than sent, so this thread does not wait on the box's thread; the box's
            // own message loop handles the click and closes it with button_.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, button_)));
            return;
        }
        Sleep(10);
    }
}

} // namespace tokoroya::ui::win32::test
