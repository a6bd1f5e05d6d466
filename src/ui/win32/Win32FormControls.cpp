// The main window's control factory: each widget of the interface made as
// its common control, placed for the DPI, with its font and hint.
#include "ui/win32/Win32Form.h"

#include <commctrl.h>

#include <stdexcept>

#include "ui/win32/Controls.h"
#include "ui/win32/DatePicker.h"
#include "ui/win32/ListView.h"
#include "ui/win32/StatusBar.h"
#include "ui/win32/Win32Application.h"

namespace tokoroya::ui::win32 {

std::unique_ptr<Panel> Win32Form::addPanel(const ControlSpec& spec)
{
    const ChildKind kind{kPanelClassName.data(), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, L""};
    const HWND panel = createChild(window_, designClientSize_, kind, spec, FontFace::Gothic);
    // The first panel that starts at or above the top and ends above the client's bottom becomes
    // the flowing band. With a design height of 400, a panel at top 0 and 40 high qualifies, but
    // one at top 0 and 400 high fills the window and does not.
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
    // CCS_NOPARENTALIGN and CCS_NORESIZE keep the bar at the place createChild gives it, instead
    // of docking at the panel's bottom edge.
    const ChildKind kind{STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0, L""};
    const HWND bar = createChild(panel.handle(), panel.designSize(), kind, spec, FontFace::Gothic);
    return std::make_unique<Win32StatusBar>(bar, routes_);
}

std::unique_ptr<ListView> Win32Form::addListView(const ControlSpec& spec, FontFace font)
{
    // LVS_OWNERDATA makes a virtual list that stores no items of its own; the control asks for
    // their text through notifications.
    const ChildKind kind{WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA | WS_TABSTOP, WS_EX_CLIENTEDGE, L""};
    const HWND list = createChild(window_, designClientSize_, kind, spec, font);
    const DWORD extended = LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    // ESC pressed in the list goes to the form's key handler, through takesEscapeFrom, rather than
    // to the dialog keyboard.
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
    // The check state is set after creation because the creation style carries none.
    box->setChecked(checked);
    return box;
}

std::unique_ptr<Edit> Win32Form::addUpperCaseEdit(Panel& parent, const ControlSpec& spec, int maxLength)
{
    Win32Panel& panel = panelOf(parent);
    const ChildKind kind{WC_EDITW, ES_LEFT | ES_AUTOHSCROLL | ES_UPPERCASE | WS_TABSTOP, WS_EX_CLIENTEDGE,
                         spec.caption.c_str()};
    const HWND edit = createChild(panel.handle(), panel.designSize(), kind, spec, FontFace::Gothic);
    // Caps how many characters can be typed into the edit.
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
    // back() is this picker's own entry, since createChild pushed it last. It is flagged before
    // measuring so the new picker gets room for its date, and the layout is then redone.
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
    // Scales the design bounds, given at 96 DPI within a parent of the design size, to the
    // parent's current client size and the form's DPI.
    const Bounds place = placeChild(spec.bounds, parentDesign, clientSizeOf(parent), dpi_);
    // An id of 0 asks for an automatic one, taken from a counter that starts at kFirstUnnamedId
    // and rises by one for each such control.
    const int id = spec.id != 0 ? spec.id : nextUnnamedId_++;
    const HWND child = CreateWindowExW(kind.exStyle, kind.windowClass, kind.text, style, place.left, place.top,
                                       place.width, place.height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), application_.instance(),
                                       nullptr);
    if (!child)
        throw std::runtime_error("cannot create a control");
    // FALSE sets the font without redrawing now; the control is painted later.
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(font)), FALSE);
    // Recorded so the control is placed again on resize or a DPI change. Parents come before
    // children because a panel is always created before the controls put into it.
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
    // Rejects a panel of another type, or one whose window is not a direct child of this form,
    // such as another form's panel.
    if (!own || GetParent(own->handle()) != window_)
        throw std::invalid_argument("the panel is not one of this window's");
    return *own;
}

} // namespace tokoroya::ui::win32
