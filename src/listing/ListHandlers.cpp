// The small handlers around the list: the controls that re-list, the period
// switch, and the check-mark bookkeeping with its status line and Button2.
#include "shell/Columns.h"
#include "shell/RowFields.h"
#include "shell/TForm1.h"

namespace tokoroya::shell {
namespace {

int countCheckedRows(const ui::ListView& list)
{
    int count = 0;
    for (int row = 0; row < list.itemCount(); ++row) {
        if (list.checked(row))
            ++count;
    }
    return count;
}

// A lookup run has written an address or a marker into some row.
bool anyLicenceAddress(const ui::ListView& list)
{
    for (int row = 0; row < list.itemCount(); ++row) {
        if (!list.text(row, colLicenceAddress).empty())
            return true;
    }
    return false;
}

// A code-only row whose lookup found a real address, not a marker.
bool takesCodeOnlyMark(const ui::ListView& list, int row)
{
    if (!isCodeOnlyRow(list.text(row, colFlag)))
        return false;
    const std::wstring address = list.text(row, colLicenceAddress);
    return !address.empty() && address != kNoLicenceMarker && address != kBusyMarker;
}

} // namespace

void TForm1::DateTimePicker1CloseUp()
{
    DateTimePicker1Change();
}

// "全表示" lists everything, so the other filters have nothing to say while it is on.
void TForm1::CheckBox1Click()
{
    const bool filtersApply = !CheckBox1->checked();
    CheckBox3->setEnabled(filtersApply);
    CheckBox4->setEnabled(filtersApply);
    CheckBox5->setEnabled(filtersApply);
    CheckBox6->setEnabled(filtersApply);
    DateTimePicker1Change();
}

// The period switch only sets up the end picker; the next listing uses it.
void TForm1::CheckBox2Click()
{
    if (CheckBox2->checked()) {
        DateTimePicker2->setEnabled(true);
        return;
    }
    DateTimePicker2->setDate(DateTimePicker1->date());
    DateTimePicker2->setEnabled(false);
}

void TForm1::CheckBox3Click()
{
    DateTimePicker1Change();
}

void TForm1::Button3Click()
{
    DateTimePicker1Change();
}

// The listing and the lookup run set marks themselves and count them; while
// they work (listBusy) the list's changes are theirs.
void TForm1::ListView1Change(int /*row*/, ui::ItemChange change)
{
    if (listBusy)
        return;
    if (change != ui::ItemChange::State || listedCount <= 0)
        return;
    recountCheckedRows();
}

void TForm1::CheckBox7Click()
{
    if (ListView1->itemCount() == 0)
        return;
    // Button1 is enabled from a listing until a lookup run has filled the rows.
    if (Button1->enabled())
        return;
    const bool mark = CheckBox7->checked();
    for (int row = 0; row < ListView1->itemCount(); ++row) {
        if (takesCodeOnlyMark(*ListView1, row))
            ListView1->setChecked(row, mark);
    }
    recountCheckedRows();
}

void TForm1::recountCheckedRows()
{
    const int count = countCheckedRows(*ListView1);
    if (count == checkedCount)
        return;
    checkedCount = count;
    showStatus(countsText());
    Button2->setEnabled(checkedCount > 0 && anyLicenceAddress(*ListView1));
}

} // namespace tokoroya::shell
