#include "ui/win32/Win32Form.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/win32/Controls.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Win32Application.h"

namespace tokoroya::ui::win32 {
namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
constexpr int kHintWidth = 560;  // 96 DPI; the long hints wrap at their space

// A panel only groups controls: what its children report goes on to the form,
// which routes it to the widgets and colours them.
LRESULT CALLBACK panelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return SendMessageW(GetParent(panel), message, wParam, lParam);
    default:
        return DefWindowProcW(panel, message, wParam, lParam);
    }
}

void registerClass(const WNDCLASSEXW& windowClass)
{
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("cannot register a window class");
}

Size clientSizeOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return Size{client.right - client.left, client.bottom - client.top};
}

// True when the window and its ancestors up to `root` are enabled.
bool takesInput(HWND window, HWND root)
{
    for (HWND current = window; current && current != root; current = GetParent(current)) {
        if (!IsWindowEnabled(current))
            return false;
    }
    return true;
}

} // namespace

void Win32Form::registerClasses(HINSTANCE instance)
{
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = windowProcedure;
    form.hInstance = instance;
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(Win32Application::kIconResourceId));
    if (!form.hIcon)
        form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClassName.data();
    registerClass(form);

    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = panelProcedure;
    panel.hInstance = instance;
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panel.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    panel.lpszClassName = kPanelClassName.data();
    registerClass(panel);
}

Win32Form::Win32Form(Win32Application& application, const std::wstring& caption, Size clientSize)
    : application_(application), designClientSize_(clientSize), dpi_(application.dpiFunctions().screenDpi()),
      gothicFace_(installedFaceName(FontFace::Gothic)), minchoFace_(installedFaceName(FontFace::Mincho))
{
    CreateWindowExW(kFormExStyle, kFormClassName.data(), caption.c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, application.instance(), this);
    if (!window_)
        throw std::runtime_error("cannot create the main window (error " + std::to_string(GetLastError()) + ")");
    dpi_ = application.dpiFunctions().windowDpi(window_);
    createFonts();
    createTooltip();
    sizeClientArea();
}

Win32Form::~Win32Form()
{
    if (window_) {
        destroyingQuietly_ = true;
        DestroyWindow(window_);
    }
    application_.forgetForm(*this);
}

// --- the form itself ------------------------------------------------------------

void Win32Form::setCaption(const std::wstring& caption)
{
    SetWindowTextW(window_, caption.c_str());
}

std::wstring Win32Form::caption() const
{
    return windowText(window_);
}

Point Win32Form::screenOrigin() const
{
    RECT rect{};
    GetWindowRect(window_, &rect);
    return Point{rect.left, rect.top};
}

void Win32Form::show()
{
    // The first time, the way the program was started asks for (normal,
    // minimised, maximised), in a size that fits the screen.
    if (!shownBefore_)
        fitToWorkArea();
    ShowWindow(window_, std::exchange(shownBefore_, true) ? SW_SHOW : SW_SHOWDEFAULT);
    if (!IsChild(window_, GetFocus())) {
        if (const HWND first = GetNextDlgTabItem(window_, nullptr, FALSE))
            SetFocus(first);
    }
    UpdateWindow(window_);
}

void Win32Form::close()
{
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

bool Win32Form::takesEscapeFrom(HWND window) const
{
    if (window == window_ || std::find(escapeSources_.begin(), escapeSources_.end(), window) != escapeSources_.end())
        return true;
    return !takesInput(window, window_);
}

// --- controls ---------------------------------------------------------------------

std::unique_ptr<Panel> Win32Form::addPanel(const ControlSpec& spec)
{
    const ChildKind kind{kPanelClassName.data(), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, L""};
    const HWND panel = createChild(window_, designClientSize_, kind, spec, FontFace::Gothic);
    const bool topBand = spec.bounds.top <= 0 && spec.bounds.top + spec.bounds.height < designClientSize_.height;
    if (!band_ && topBand) {
        band_ = panel;
        bandDesign_ = spec.bounds;
    }
    return std::make_unique<Win32Panel>(panel, routes_, spec.bounds);
}

std::unique_ptr<StatusBar> Win32Form::addStatusBar(Panel& parent, const ControlSpec& spec)
{
    Win32Panel& panel = panelOf(parent);
    const ChildKind kind{STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0, L""};
    const HWND bar = createChild(panel.handle(), panel.designSize(), kind, spec, FontFace::Gothic);
    return std::make_unique<Win32StatusBar>(bar, routes_);
}

std::unique_ptr<ListView> Win32Form::addListView(const ControlSpec& spec, FontFace font)
{
    const ChildKind kind{WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA | WS_TABSTOP, WS_EX_CLIENTEDGE, L""};
    const HWND list = createChild(window_, designClientSize_, kind, spec, font);
    const DWORD extended = LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    escapeSources_.push_back(list);
    return std::make_unique<Win32ListView>(list, routes_, dpi_);
}

std::unique_ptr<Label> Win32Form::addLabel(Panel& parent, const ControlSpec& spec)
{
    Win32Panel& panel = panelOf(parent);
    const ChildKind kind{WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, spec.caption.c_str()};
    return std::make_unique<Win32Label>(createChild(panel.handle(), panel.designSize(), kind, spec, FontFace::Gothic),
                                        routes_);
}

std::unique_ptr<Button> Win32Form::addButton(Panel& parent, const ControlSpec& spec)
{
    Win32Panel& panel = panelOf(parent);
    const ChildKind kind{WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, spec.caption.c_str()};
    return std::make_unique<Win32Button>(createChild(panel.handle(), panel.designSize(), kind, spec, FontFace::Gothic),
                                         routes_);
}

std::unique_ptr<CheckBox> Win32Form::addCheckBox(Panel& parent, const ControlSpec& spec, bool checked,
                                                 bool captionLeft)
{
    Win32Panel& panel = panelOf(parent);
    const DWORD style = BS_AUTOCHECKBOX | WS_TABSTOP | (captionLeft ? BS_LEFTTEXT : 0);
    const ChildKind kind{WC_BUTTONW, style, 0, spec.caption.c_str()};
    auto box = std::make_unique<Win32CheckBox>(
        createChild(panel.handle(), panel.designSize(), kind, spec, FontFace::Gothic), routes_);
    box->setChecked(checked);
    return box;
}

std::unique_ptr<Edit> Win32Form::addUpperCaseEdit(Panel& parent, const ControlSpec& spec, int maxLength)
{
    Win32Panel& panel = panelOf(parent);
    const ChildKind kind{WC_EDITW, ES_LEFT | ES_AUTOHSCROLL | ES_UPPERCASE | WS_TABSTOP, WS_EX_CLIENTEDGE,
                         spec.caption.c_str()};
    const HWND edit = createChild(panel.handle(), panel.designSize(), kind, spec, FontFace::Gothic);
    SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength), 0);
    return std::make_unique<Win32Edit>(edit, routes_);
}

std::unique_ptr<DatePicker> Win32Form::addDatePicker(Panel& parent, const ControlSpec& spec,
                                                     const std::wstring& format)
{
    Win32Panel& panel = panelOf(parent);
    const ChildKind kind{DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | WS_TABSTOP, 0, L""};
    const HWND picker = createChild(panel.handle(), panel.designSize(), kind, spec, FontFace::Gothic);
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format.c_str()));
    placements_.back().datePicker = true;
    measureDatePickers();
    layOut();
    return std::make_unique<Win32DatePicker>(picker, routes_);
}

HWND Win32Form::createChild(HWND parent, Size parentDesign, const ChildKind& kind, const ControlSpec& spec,
                            FontFace font)
{
    DWORD style = kind.style | WS_CHILD | WS_CLIPSIBLINGS;
    if (spec.visible)
        style |= WS_VISIBLE;
    if (!spec.enabled)
        style |= WS_DISABLED;
    const Bounds place = placeChild(spec.bounds, parentDesign, clientSizeOf(parent), dpi_);
    const int id = spec.id != 0 ? spec.id : nextUnnamedId_++;
    const HWND child = CreateWindowExW(kind.exStyle, kind.windowClass, kind.text, style, place.left, place.top,
                                       place.width, place.height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), application_.instance(),
                                       nullptr);
    if (!child)
        throw std::runtime_error("cannot create a control");
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(font)), FALSE);
    placements_.push_back(Placement{child, parentDesign, spec.bounds, font, !spec.hint.empty()});
    if (!spec.hint.empty())
        addHint(child, spec.hint);
    if (band_ && parent == band_)
        layOut();  // the band flows as a whole
    return child;
}

Win32Panel& Win32Form::panelOf(Panel& panel) const
{
    auto* own = dynamic_cast<Win32Panel*>(&panel);
    if (!own || GetParent(own->handle()) != window_)
        throw std::invalid_argument("the panel is not one of this window's");
    return *own;
}

// --- fonts, hints, layout -----------------------------------------------------

HFONT Win32Form::fontFor(FontFace face) const
{
    return face == FontFace::Mincho ? minchoFont_.get() : gothicFont_.get();
}

void Win32Form::createFonts()
{
    gothicFont_ = createFont(gothicFace_, kFontPixelHeight, dpi_);
    minchoFont_ = createFont(minchoFace_, kFontPixelHeight, dpi_);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(gothicFont_.get()), FALSE);
}

void Win32Form::createTooltip()
{
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               application_.instance(), nullptr);
    if (!tooltip_)
        return;  // the window works without hints
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaleToDpi(kHintWidth, dpi_));
    SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(gothicFont_.get()), FALSE);
}

// Two tools per control: one on the control itself, and one on its area of
// the parent, because a disabled control gets no mouse messages; its parent
// gets them instead.
void Win32Form::addHint(HWND control, const std::wstring& hint)
{
    if (!tooltip_)
        return;
    const HWND parent = GetParent(control);
    TTTOOLINFOW onControl{};
    onControl.cbSize = TTTOOLINFOW_V2_SIZE;
    onControl.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    onControl.hwnd = parent;
    onControl.uId = reinterpret_cast<UINT_PTR>(control);
    onControl.lpszText = const_cast<wchar_t*>(hint.c_str());
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&onControl));

    TTTOOLINFOW onArea{};
    onArea.cbSize = TTTOOLINFOW_V2_SIZE;
    onArea.uFlags = TTF_SUBCLASS;
    onArea.hwnd = parent;
    onArea.uId = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    const Bounds area = boundsInParent(control);
    onArea.rect = RECT{area.left, area.top, area.left + area.width, area.top + area.height};
    onArea.lpszText = const_cast<wchar_t*>(hint.c_str());
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&onArea));
}

void Win32Form::sizeClientArea()
{
    const RECT client{0, 0, scaleToDpi(designClientSize_.width, dpi_), scaleToDpi(designClientSize_.height, dpi_)};
    const RECT frame = application_.dpiFunctions().windowRectForClient(client, kFormStyle, kFormExStyle, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The top band flows for the client width; what lies below it moves down by
// as much as the band grows.
void Win32Form::layOut()
{
    const Size client = clientSizeOf(window_);
    const auto items = bandItems();
    const int available = client.width * kDesignDpi / dpi_;
    const BandFlow flow = band_ ? flowBand(items, Size{bandDesign_.width, bandDesign_.height}, available) : BandFlow{};
    const int grow = band_ ? flow.size.height - bandDesign_.height : 0;
    const int bandBottom = bandDesign_.top + bandDesign_.height;
    std::size_t bandIndex = 0;
    for (const Placement& placement : placements_) {
        const HWND parent = GetParent(placement.window);
        Bounds place;
        if (band_ && parent == band_) {
            place = scaleBounds(flow.places[bandIndex++], dpi_);
        } else if (parent == window_) {
            Bounds design = placement.design;
            if (placement.window == band_)
                design.height += grow;
            else if (design.top >= bandBottom)
                design.top += grow;
            const Size formDesign{designClientSize_.width, designClientSize_.height + grow};
            place = placeChild(design, formDesign, client, dpi_);
        } else {
            place = placeChild(placement.design, placement.parentDesign, clientSizeOf(parent), dpi_);
        }
        SetWindowPos(placement.window, nullptr, place.left, place.top, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (placement.hinted && tooltip_) {
            TTTOOLINFOW onArea{};
            onArea.cbSize = TTTOOLINFOW_V2_SIZE;
            onArea.hwnd = parent;
            onArea.uId = static_cast<UINT_PTR>(GetDlgCtrlID(placement.window));
            onArea.rect = RECT{place.left, place.top, place.left + place.width, place.top + place.height};
            SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&onArea));
        }
    }
}

std::vector<BandItem> Win32Form::bandItems() const
{
    std::vector<BandItem> items;
    for (const Placement& placement : placements_) {
        if (!band_ || GetParent(placement.window) != band_)
            continue;
        const bool visible = (GetWindowLongPtrW(placement.window, GWL_STYLE) & WS_VISIBLE) != 0;
        items.push_back(BandItem{placement.design, visible, placement.neededWidth});
    }
    return items;
}

// A date picker needs its widest date, the drop-down button, its border and
// a little air on both sides of the text.
void Win32Form::measureDatePickers()
{
    for (Placement& placement : placements_) {
        if (!placement.datePicker)
            continue;
        const ScreenDcHandle dc(GetDC(nullptr));
        if (!dc)
            continue;
        const HGDIOBJ previous = SelectObject(dc.get(), fontFor(placement.font));
        int textWidth = 0;
        for (const wchar_t* sample : {L"2026/12/17", L"8888/88/88", L"0000/00/00"}) {
            SIZE extent{};
            GetTextExtentPoint32W(dc.get(), sample, static_cast<int>(std::wcslen(sample)), &extent);
            textWidth = std::max(textWidth, static_cast<int>(extent.cx));
        }
        SelectObject(dc.get(), previous);
        const int frame = 2 * (GetSystemMetrics(SM_CXEDGE) + scaleToDpi(3, dpi_));
        const int needed = textWidth + GetSystemMetrics(SM_CXVSCROLL) + frame;
        placement.neededWidth = (needed * kDesignDpi + dpi_ - 1) / dpi_;
    }
}

Size Win32Form::minimumClientSize() const
{
    if (!band_)
        return Size{0, 0};
    const auto items = bandItems();
    const Size bandSize{bandDesign_.width, bandDesign_.height};
    const int width = bandMinimumWidth(items, bandSize);
    int height = flowBand(items, bandSize, width).size.height + kMinimumFillHeight;
    for (const Placement& placement : placements_) {
        const bool onForm = GetParent(placement.window) == window_ && placement.window != band_;
        const bool bottomBand = placement.design.top > 0 &&
                                placement.design.top + placement.design.height >= designClientSize_.height;
        if (onForm && bottomBand)
            height += placement.design.height;
    }
    return Size{width, height};
}

Size Win32Form::minimumClientArea() const
{
    const Size least = minimumClientSize();
    return Size{scaleToDpi(least.width, dpi_), scaleToDpi(least.height, dpi_)};
}

// At start the window takes its designed size (wider if a control needs
// it) where the monitor's work area has room, and no more than that area.
void Win32Form::fitToWorkArea()
{
    const int oneRow = band_ ? bandRowWidth(bandItems(), Size{bandDesign_.width, bandDesign_.height}) : 0;
    const RECT client{0, 0, scaleToDpi(std::max(designClientSize_.width, oneRow), dpi_),
                      scaleToDpi(designClientSize_.height, dpi_)};
    const RECT wanted = application_.dpiFunctions().windowRectForClient(client, kFormStyle, kFormExStyle, dpi_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    const int width = static_cast<int>(std::min(wanted.right - wanted.left, work.right - work.left));
    const int height = static_cast<int>(std::min(wanted.bottom - wanted.top, work.bottom - work.top));
    RECT now{};
    GetWindowRect(window_, &now);
    const int left = std::clamp(static_cast<int>(now.left), static_cast<int>(work.left),
                                static_cast<int>(work.right) - width);
    const int top = std::clamp(static_cast<int>(now.top), static_cast<int>(work.top),
                               static_cast<int>(work.bottom) - height);
    SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
}

void Win32Form::onDpiChanged(int dpi, const RECT& suggested)
{
    dpi_ = dpi;
    // The new fonts go to the controls before the old ones are deleted.
    FontHandle oldGothic = std::move(gothicFont_);
    FontHandle oldMincho = std::move(minchoFont_);
    createFonts();
    for (const Placement& placement : placements_)
        SendMessageW(placement.window, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(placement.font)), TRUE);
    if (tooltip_) {
        SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(gothicFont_.get()), FALSE);
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaleToDpi(kHintWidth, dpi_));
    }
    routes_->forEach([dpi](EventTarget& target) { target.onDpiChanged(dpi); });
    measureDatePickers();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
}

// --- messages -----------------------------------------------------------------------

LRESULT Win32Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (EventTarget* target = routes_->find(reinterpret_cast<HWND>(lParam)))
            target->onCommand(HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return routeNotification(*reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_KEYDOWN:
        if (wParam == VK_F5) {
            if (onRefreshKey)
                onRefreshKey();
            return 0;
        }
        break;
    case WM_CHAR:
        if (onKeyPress)
            onKeyPress(static_cast<wchar_t>(wParam));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            rememberFocus();
        else if (restoreFocus())
            return 0;
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            layOut();
        return 0;
    case WM_GETMINMAXINFO: {
        const Size least = minimumClientArea();
        if (least.width > 0) {
            const RECT frame = application_.dpiFunctions().windowRectForClient(
                RECT{0, 0, least.width, least.height}, kFormStyle, kFormExStyle, dpi_);
            // Never larger than the screen's work area: the window must fit.
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            LONG width = frame.right - frame.left;
            LONG height = frame.bottom - frame.top;
            if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
                width = std::min(width, monitor.rcWork.right - monitor.rcWork.left);
                height = std::min(height, monitor.rcWork.bottom - monitor.rcWork.top);
            }
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            limits.ptMinTrackSize = POINT{width, height};
        }
        return 0;
    }
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        closeOnRequest();
        return 0;
    case WM_DESTROY:
        if (!destroyingQuietly_ && application_.isMainForm(*this))
            PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        application_.forgetForm(*this);
        break;
    default:
        if (message == dateChangeMessage())
            return deliverDateChange(reinterpret_cast<HWND>(wParam), lParam);
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

UINT Win32Form::dateChangeMessage()
{
    static const UINT message = RegisterWindowMessageW(std::wstring(kDateChangeMessageName).c_str());
    return message;
}

LRESULT Win32Form::deliverDateChange(HWND picker, LPARAM yyyymmdd)
{
    if (!IsWindow(picker) || !IsChild(window_, picker))
        return 0;
    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = picker;
    change.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(picker));
    change.nmhdr.code = DTN_DATETIMECHANGE;
    change.dwFlags = GDT_VALID;
    change.st.wYear = static_cast<WORD>(yyyymmdd / 10000);
    change.st.wMonth = static_cast<WORD>(yyyymmdd / 100 % 100);
    change.st.wDay = static_cast<WORD>(yyyymmdd % 100);
    return routeNotification(change.nmhdr);
}

void Win32Form::reportException(const std::exception& error) noexcept
{
    try {
        application_.showException(error);
    } catch (...) {
        // Nothing is left to tell it with.
    }
}

// A notification normally names its sender; one that does not (a sender
// handle of no window) is routed by the control ID it carries.
LRESULT Win32Form::routeNotification(NMHDR& header)
{
    EventTarget* target = routes_->find(header.hwndFrom);
    if (!target && !IsWindow(header.hwndFrom))
        target = routes_->findById(header.idFrom);
    return target ? target->onNotify(header) : 0;
}

void Win32Form::closeOnRequest()
{
    if (onCloseQuery && !onCloseQuery())
        return;
    if (onClose)
        onClose();
    DestroyWindow(window_);
}

void Win32Form::rememberFocus()
{
    const HWND focus = GetFocus();
    focusBeforeDeactivation_ = IsChild(window_, focus) ? focus : nullptr;
}

bool Win32Form::restoreFocus()
{
    const HWND focus = std::exchange(focusBeforeDeactivation_, nullptr);
    if (!focus || !IsWindow(focus) || !takesInput(focus, window_))
        return false;
    SetFocus(focus);
    return true;
}

} // namespace tokoroya::ui::win32
