#pragma once
// Stable control IDs of the main window's controls, so that a program
// driving the window from outside finds each control with GetDlgItem on its
// parent: the panels and the list on the form, the other controls on their
// panel. Plain constants: no Windows header needed.
#include <array>

namespace tokoroya::shell {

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
inline constexpr int kButton4 = 1134;
inline constexpr int kEdit1 = 1141;
inline constexpr int kEdit2 = 1142;

inline constexpr std::array<int, 24> kControlIds{
    kPanel1,    kPanel2,    kListView1, kStatusBar1, kLabel1,    kLabel2,    kLabel3,    kLabel4,
    kDateTimePicker1,       kDateTimePicker2,        kCheckBox1, kCheckBox2, kCheckBox3, kCheckBox4,
    kCheckBox5, kCheckBox6, kCheckBox7, kCheckBox8,  kButton1,   kButton2,   kButton3,   kEdit1,
    kEdit2,     kButton4,
};

} // namespace tokoroya::shell
