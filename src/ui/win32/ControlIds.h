#pragma once
// Stable control IDs of the main window's controls, by control name, so that
// a program driving the window from outside finds each control with
// GetDlgItem on its parent: the panels and the list on the form, the other
// controls on their panel. Plain constants: no Windows header needed.
#include <array>
#include <string_view>

namespace tokoroya::ui::win32 {

// Window class names of the form and of its panels.
inline constexpr std::wstring_view kFormClassName = L"TokoroyaForm";
inline constexpr std::wstring_view kPanelClassName = L"TokoroyaPanel";

// A program driving the window from outside cannot send WM_NOTIFY across
// processes. It registers this message instead and posts it to the form with
// the picker's window handle in wParam and the date as yyyymmdd in lParam;
// the form delivers the picker a date-time change notification carrying that
// date, exactly as the control itself would.
inline constexpr std::wstring_view kDateChangeMessageName = L"Tokoroya.DateTimeChange";

// Children of the form.
inline constexpr int kPanel1 = 1001;
inline constexpr int kPanel2 = 1002;
inline constexpr int kListView1 = 1003;

// Child of Panel2.
inline constexpr int kStatusBar1 = 1011;

// Children of Panel1.
inline constexpr int kLabel1 = 1101;
inline constexpr int kLabel2 = 1102;
inline constexpr int kLabel3 = 1103;
inline constexpr int kLabel4 = 1104;
inline constexpr int kDateTimePicker1 = 1111;
inline constexpr int kDateTimePicker2 = 1112;
inline constexpr int kCheckBox1 = 1121;
inline constexpr int kCheckBox2 = 1122;
inline constexpr int kCheckBox3 = 1123;
inline constexpr int kCheckBox4 = 1124;
inline constexpr int kCheckBox5 = 1125;
inline constexpr int kCheckBox6 = 1126;
inline constexpr int kCheckBox7 = 1127;
inline constexpr int kCheckBox8 = 1128;
inline constexpr int kButton1 = 1131;
inline constexpr int kButton2 = 1132;
inline constexpr int kButton3 = 1133;
inline constexpr int kEdit1 = 1141;
inline constexpr int kEdit2 = 1142;

// Controls with other names get IDs from here on, in creation order.
inline constexpr int kFirstUnnamedId = 2001;

struct NamedControlId {
    std::wstring_view name;
    int id;
};

inline constexpr std::array<NamedControlId, 23> kNamedControlIds{{
    {L"Panel1", kPanel1},
    {L"Panel2", kPanel2},
    {L"ListView1", kListView1},
    {L"StatusBar1", kStatusBar1},
    {L"Label1", kLabel1},
    {L"Label2", kLabel2},
    {L"Label3", kLabel3},
    {L"Label4", kLabel4},
    {L"DateTimePicker1", kDateTimePicker1},
    {L"DateTimePicker2", kDateTimePicker2},
    {L"CheckBox1", kCheckBox1},
    {L"CheckBox2", kCheckBox2},
    {L"CheckBox3", kCheckBox3},
    {L"CheckBox4", kCheckBox4},
    {L"CheckBox5", kCheckBox5},
    {L"CheckBox6", kCheckBox6},
    {L"CheckBox7", kCheckBox7},
    {L"CheckBox8", kCheckBox8},
    {L"Button1", kButton1},
    {L"Button2", kButton2},
    {L"Button3", kButton3},
    {L"Edit1", kEdit1},
    {L"Edit2", kEdit2},
}};

// The fixed ID of a named control, or 0 for a name without one.
constexpr int namedControlId(std::wstring_view name)
{
    for (const NamedControlId& entry : kNamedControlIds) {
        if (entry.name == name)
            return entry.id;
    }
    return 0;
}

} // namespace tokoroya::ui::win32
