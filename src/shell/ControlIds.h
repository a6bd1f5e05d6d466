#pragma once
// Every control of the main window, one row each: its ID, name, kind, the
// panel it sits on, its place, caption and hint, how it starts and which of
// the window's handlers its event calls. The window is built from this
// table, row by row, and a program driving the window from outside finds a
// control by name here and then with GetDlgItem on its parent by ID. Plain
// values: no Windows header needed.
#include <cstddef>
#include <string_view>

#include "ui/Geometry.h"

namespace tokoroya::shell {

enum class ControlKind { Panel, Label, DatePicker, CheckBox, Button, UpperCaseEdit, ListView, StatusBar };

// The handlers of the window that a control's event calls.
enum class Handler {
    None,
    DateTimePicker1Change,
    DateTimePicker1CloseUp,
    CheckBox1Click,
    CheckBox2Click,
    CheckBox3Click,
    CheckBox7Click,
    Button1Click,
    Button2Click,
    Button3Click,
    Button4Click,
};

struct ControlRow {
    int id;  // unique within the window, clear of the dialog IDs (IDOK, ...)
    std::wstring_view name;
    ControlKind kind;
    std::wstring_view parent;  // the panel it sits on; empty: the form itself
    ui::Bounds bounds;         // within the parent, at 96 DPI
    std::wstring_view caption = L"";  // the caption, or an edit's first text
    std::wstring_view hint = L"";     // the tooltip; empty: none
    bool enabled = true;
    bool visible = true;
    bool checked = false;      // a check box's first state
    bool captionLeft = false;  // a check box's caption stands left of the box
    int maxLength = 0;         // an edit takes at most this many characters
    // A button's or check box's click, a date picker's change.
    Handler handler = Handler::None;
    // A date picker's drop-down calendar closed.
    Handler closeUp = Handler::None;
};

inline constexpr ui::Size kClientSize{862, 454};
inline constexpr int kTopBandHeight = 49;
inline constexpr int kBottomBandHeight = 20;
inline constexpr int kListHeight = kClientSize.height - kTopBandHeight - kBottomBandHeight;

inline constexpr std::wstring_view kLookupHint =
    L"リスト上の住所を総務省の無線局情報検索サイトから取得します。 "
    L"30日以内に取得した住所（「免許情報なし」は7日以内）は、問い合わせずに使います。 "
    L"Shiftキーを押しながらクリックすると、すべて問い合わせ直します。";

// The write-back overwrites, and copies the log before it does.
inline constexpr std::wstring_view kWriteBackHint =
    L"HAMLOGのログのQTHとCODEを、検索で見つけた住所とコードに書き換えます"
    L"（書き換える前にログをTokoroya-backupフォルダーにコピーします）。 "
    L"先頭チェックボックスがオフの行は更新されません。";

// A contact with a Code but no QTH ticks itself once the lookup finds its
// Code in the master; the others listed by this box wait for the user.
inline constexpr std::wstring_view kQthEmptyHint =
    L"QTHが空欄の交信を含めます。 Codeのある交信は、検索でそのCodeがマスターにあれば行頭チェックボックスがオンになります。 "
    L"それ以外を更新するときは手動で行頭チェックボックスをオンにしてください";

inline constexpr std::wstring_view kQslReplaceHint = L"QTH欄を「免許情報なし」に更新するとき同時にQSL欄の置換を行います。";

// The rows in the order the controls are made, which is the keyboard focus
// order; each label comes just before the control it names. The window is a
// band of commands on top (Panel1), the list, and the status line at the
// bottom (Panel2). In the band, from the left: the date "交信年月日" with its
// picker, "～" and the picker of the period's end, the buttons
// "無線局情報検索", "ログ更新" and "元に戻す", then the choices of what is
// listed in two lines: "全表示", "QTH空欄", "Code空欄" above, "免許情報なし"
// and "(QSL置換 J → N)" below. "再読込", "移動QTH空欄" and "Code有りﾁｪｯｸ"
// stay hidden under the dates. A narrow window flows the band into two rows
// (the widgets' back end does that).
inline constexpr ControlRow kControls[] = {
    {.id = 1001, .name = L"Panel1", .kind = ControlKind::Panel, .parent = L"",
     .bounds = {0, 0, kClientSize.width, kTopBandHeight}},
    {.id = 1101, .name = L"Label1", .kind = ControlKind::Label, .parent = L"Panel1", .bounds = {12, 15, 70, 13},
     .caption = L"交信年月日"},
    {.id = 1111, .name = L"DateTimePicker1", .kind = ControlKind::DatePicker, .parent = L"Panel1",
     .bounds = {92, 11, 91, 21},
     .hint = L"交信年月日を指定します",
     .handler = Handler::DateTimePicker1Change, .closeUp = Handler::DateTimePicker1CloseUp},
    {.id = 1122, .name = L"CheckBox2", .kind = ControlKind::CheckBox, .parent = L"Panel1", .bounds = {189, 14, 32, 17},
     .caption = L"～", .hint = L"期間を指定するときオンにします",
     .checked = false, .captionLeft = true, .handler = Handler::CheckBox2Click},
    {.id = 1112, .name = L"DateTimePicker2", .kind = ControlKind::DatePicker, .parent = L"Panel1",
     .bounds = {228, 11, 91, 21},
     .hint = L"期間を指定します",
     .enabled = false, .handler = Handler::DateTimePicker1Change, .closeUp = Handler::DateTimePicker1CloseUp},
    {.id = 1131, .name = L"Button1", .kind = ControlKind::Button, .parent = L"Panel1", .bounds = {331, 9, 108, 30},
     .caption = L"無線局情報検索", .hint = kLookupHint,
     .enabled = false, .handler = Handler::Button1Click},
    {.id = 1132, .name = L"Button2", .kind = ControlKind::Button, .parent = L"Panel1", .bounds = {448, 9, 68, 30},
     .caption = L"ログ更新", .hint = kWriteBackHint,
     .enabled = false, .handler = Handler::Button2Click},
    {.id = 1134, .name = L"Button4", .kind = ControlKind::Button, .parent = L"Panel1", .bounds = {525, 9, 68, 30},
     .caption = L"元に戻す",
     .hint = L"まだ元に戻していない最後の「ログ更新」で書き込んだQTH・CODE・QSLを、書き込む前の値に戻します。 "
             L"その後に変更された交信はそのままにします。",
     .enabled = false, .handler = Handler::Button4Click},
    {.id = 1121, .name = L"CheckBox1", .kind = ControlKind::CheckBox, .parent = L"Panel1", .bounds = {605, 5, 64, 17},
     .caption = L"全表示",
     .hint = L"対象期間の全てを表示します。 QTHとCODEが空白でない行の先頭チェックボックスはオフになります。",
     .checked = false, .handler = Handler::CheckBox1Click},
    {.id = 1124, .name = L"CheckBox4", .kind = ControlKind::CheckBox, .parent = L"Panel1", .bounds = {678, 5, 73, 17},
     .caption = L"QTH空欄", .hint = kQthEmptyHint,
     .checked = true, .handler = Handler::CheckBox1Click},
    {.id = 1125, .name = L"CheckBox5", .kind = ControlKind::CheckBox, .parent = L"Panel1", .bounds = {761, 5, 80, 17},
     .caption = L"Code空欄",
     .hint = L"Codeが空欄の交信を含めます。検索後に更新するときは手動で行頭チェックボックスをオンにしてください",
     .checked = true, .handler = Handler::CheckBox1Click},
    {.id = 1123, .name = L"CheckBox3", .kind = ControlKind::CheckBox, .parent = L"Panel1", .bounds = {605, 24, 102, 17},
     .caption = L"免許情報なし",
     .hint = L"QTH/CODE/RMK欄に「免許情報なし」の記述があるログを含めて表示します。 "
             L"当該行の先頭チェックボックスはオフになります。",
     .checked = false, .handler = Handler::CheckBox3Click},
    {.id = 1103, .name = L"Label3", .kind = ControlKind::Label, .parent = L"Panel1", .bounds = {708, 26, 7, 13},
     .caption = L"("},
    {.id = 1128, .name = L"CheckBox8", .kind = ControlKind::CheckBox, .parent = L"Panel1", .bounds = {721, 24, 70, 17},
     .caption = L"QSL置換", .hint = kQslReplaceHint,
     .checked = false},
    {.id = 1141, .name = L"Edit1", .kind = ControlKind::UpperCaseEdit, .parent = L"Panel1", .bounds = {794, 23, 16, 21},
     .caption = L"J", .hint = kQslReplaceHint,
     .maxLength = 1},
    {.id = 1102, .name = L"Label2", .kind = ControlKind::Label, .parent = L"Panel1", .bounds = {814, 26, 14, 13},
     .caption = L"→"},
    {.id = 1142, .name = L"Edit2", .kind = ControlKind::UpperCaseEdit, .parent = L"Panel1", .bounds = {829, 23, 16, 21},
     .caption = L"N", .hint = kQslReplaceHint,
     .maxLength = 1},
    {.id = 1104, .name = L"Label4", .kind = ControlKind::Label, .parent = L"Panel1", .bounds = {851, 26, 7, 13},
     .caption = L")"},
    {.id = 1133, .name = L"Button3", .kind = ControlKind::Button, .parent = L"Panel1", .bounds = {63, 33, 57, 30},
     .caption = L"再読込",
     .visible = false, .handler = Handler::Button3Click},
    {.id = 1126, .name = L"CheckBox6", .kind = ControlKind::CheckBox, .parent = L"Panel1", .bounds = {128, 37, 97, 17},
     .caption = L"移動QTH空欄",
     .hint = L"移動局でQTH空欄の交信を含めます。検索後に更新するときは手動で行頭チェックボックスをオンにしてください",
     .visible = false, .checked = true, .handler = Handler::CheckBox1Click},
    {.id = 1127, .name = L"CheckBox7", .kind = ControlKind::CheckBox, .parent = L"Panel1", .bounds = {228, 37, 102, 17},
     .caption = L"Code有りﾁｪｯｸ", .hint = L"Code有りの行頭チェックをONにする",
     .visible = false, .checked = true, .handler = Handler::CheckBox7Click},
    {.id = 1003, .name = L"ListView1", .kind = ControlKind::ListView, .parent = L"",
     .bounds = {0, kTopBandHeight, kClientSize.width, kListHeight},
     .hint = L"ログ一覧です。 先頭のチェックボックスがオンの行が更新対象となります。"},
    {.id = 1002, .name = L"Panel2", .kind = ControlKind::Panel, .parent = L"",
     .bounds = {0, kClientSize.height - kBottomBandHeight, kClientSize.width, kBottomBandHeight}},
    {.id = 1011, .name = L"StatusBar1", .kind = ControlKind::StatusBar, .parent = L"Panel2",
     .bounds = {0, 0, kClientSize.width, kBottomBandHeight}},
};

inline constexpr std::size_t kNoControl = static_cast<std::size_t>(-1);

// The row of the control called `name`; kNoControl when there is none.
constexpr std::size_t rowOf(std::wstring_view name)
{
    for (std::size_t row = 0; row < std::size(kControls); ++row) {
        if (kControls[row].name == name)
            return row;
    }
    return kNoControl;
}

// The row of a control the code names; a name that is not in the table
// does not compile.
consteval std::size_t rowNamed(std::wstring_view name)
{
    const std::size_t row = rowOf(name);
    if (row == kNoControl)
        throw "no control of that name";
    return row;
}

// The ID of a control the code names; a name not in the table does not
// compile.
consteval int controlId(std::wstring_view name) { return kControls[rowNamed(name)].id; }

// No two controls share a name or an ID.
constexpr bool everyNameAndIdIsOnce()
{
    for (std::size_t row = 0; row < std::size(kControls); ++row) {
        for (std::size_t other = row + 1; other < std::size(kControls); ++other) {
            if (kControls[row].name == kControls[other].name || kControls[row].id == kControls[other].id)
                return false;
        }
    }
    return true;
}
static_assert(everyNameAndIdIsOnce());

// The panels and the list sit on the form; every other control sits on a
// panel made before it, so the window can be built in the table's order.
constexpr bool everyParentComesFirst()
{
    for (std::size_t row = 0; row < std::size(kControls); ++row) {
        const ControlRow& control = kControls[row];
        if (control.parent.empty()) {
            if (control.kind != ControlKind::Panel && control.kind != ControlKind::ListView)
                return false;
            continue;
        }
        if (control.kind == ControlKind::Panel || control.kind == ControlKind::ListView)
            return false;
        const std::size_t parent = rowOf(control.parent);
        if (parent >= row || kControls[parent].kind != ControlKind::Panel)
            return false;
    }
    return true;
}
static_assert(everyParentComesFirst());

} // namespace tokoroya::shell
