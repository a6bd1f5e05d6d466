#pragma once
// The main window over Win32: a top-level window that creates the controls,
// routes their notifications to the widgets, keeps them placed and scaled for
// the monitor's DPI, shows their hints and handles closing.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Widgets.h"
#include "ui/win32/BaseWindow.h"
#include "ui/win32/WindowClasses.h"
#include "ui/win32/EventRoutes.h"
#include "ui/win32/Handles.h"
#include "ui/win32/Layout.h"

namespace tokoroya::ui::win32 {

class Win32Application;
class Win32Panel;

class Win32Form final : public Form, public BaseWindow<Win32Form> {
public:
    static constexpr std::wstring_view kClassName = kFormClassName;

    // The window classes of the form and its panels; once per process.
    static void registerClasses(HINSTANCE instance);

    // The window is created hidden with a client area of `clientSize` at
    // 96 DPI, scaled to the monitor. The application must outlive the form.
    Win32Form(Win32Application& application, const std::wstring& caption, Size clientSize);
    ~Win32Form() override;

    void setCaption(const std::wstring& caption) override;
    std::wstring caption() const override;
    Point screenOrigin() const override;
    void show() override;
    void close() override;

    std::unique_ptr<Panel> addPanel(const ControlSpec& spec) override;
    std::unique_ptr<StatusBar> addStatusBar(Panel& parent, const ControlSpec& spec) override;
    std::unique_ptr<ListView> addListView(const ControlSpec& spec, FontFace font) override;
    std::unique_ptr<Label> addLabel(Panel& parent, const ControlSpec& spec) override;
    std::unique_ptr<Button> addButton(Panel& parent, const ControlSpec& spec) override;
    std::unique_ptr<CheckBox> addCheckBox(Panel& parent, const ControlSpec& spec, bool checked,
                                          bool captionLeft) override;
    std::unique_ptr<Edit> addUpperCaseEdit(Panel& parent, const ControlSpec& spec, int maxLength) override;
    std::unique_ptr<DatePicker> addDatePicker(Panel& parent, const ControlSpec& spec,
                                              const std::wstring& format) override;

    // True when ESC pressed in `window` (this window or one of its
    // descendants) is the form's own key: pressed in the window itself, in
    // the list, or in a control that takes no input now.
    bool takesEscapeFrom(HWND window) const;

    int dpi() const noexcept { return dpi_; }

    // The least client size (at the current DPI) at which the top band, with
    // its controls in two rows, and the bottom band are wholly visible.
    Size minimumClientArea() const;

    // Height of the list between the bands that the smallest window keeps, at 96 DPI.
    static constexpr int kMinimumFillHeight = 60;

private:
    friend class BaseWindow<Win32Form>;

    // Where a control sits: its design place at 96 DPI within a parent of
    // the design size, and its font.
    struct Placement {
        HWND window;
        Size parentDesign;
        Bounds design;
        FontFace font;
        bool hinted;
        bool datePicker = false;  // needs room for its date in its font
        int neededWidth = 0;      // at 96 DPI; 0 for the design width
    };
    struct ChildKind {
        const wchar_t* windowClass;
        DWORD style;
        DWORD exStyle;
        const wchar_t* text;
    };

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void reportException(const std::exception& error) noexcept;

    static constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    static constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

    LRESULT routeNotification(NMHDR& header);
    void closeOnRequest();
    void rememberFocus();
    bool restoreFocus();
    void onDpiChanged(int dpi, const RECT& suggested);

    HWND createChild(HWND parent, Size parentDesign, const ChildKind& kind, const ControlSpec& spec, FontFace font);
    Win32Panel& panelOf(Panel& panel) const;
    HFONT fontFor(FontFace face) const;
    void createFonts();
    void createTooltip();
    void scaleTooltip();
    void addHint(HWND control, const std::wstring& hint);
    void moveHintArea(HWND control, const Bounds& place);
    static Size clientSizeOf(HWND window);
    void sizeClientArea();
    void fitToWorkArea();
    void layOut();
    void measureDatePickers();
    std::vector<BandItem> bandItems() const;
    Size minimumClientSize() const;  // at 96 DPI

    Win32Application& application_;
    Size designClientSize_;
    HWND band_ = nullptr;  // the top band, whose controls flow into two rows when narrow
    Bounds bandDesign_;
    int dpi_;
    std::wstring gothicFace_;
    std::wstring minchoFace_;
    FontHandle gothicFont_;
    FontHandle minchoFont_;
    HWND tooltip_ = nullptr;
    std::shared_ptr<EventRoutes> routes_ = std::make_shared<EventRoutes>();
    std::vector<Placement> placements_;  // parents before their children
    std::vector<HWND> escapeSources_;
    int nextUnnamedId_ = kFirstUnnamedId;
    HWND focusBeforeDeactivation_ = nullptr;
    bool shownBefore_ = false;
    bool destroyingQuietly_ = false;  // the owner destroys the form: no quit, no handlers
};

} // namespace tokoroya::ui::win32
