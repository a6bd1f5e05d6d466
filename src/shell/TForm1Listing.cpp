// The listing's handlers and the small ones around the list: the controls
// that re-list, the period switch, and the check-mark bookkeeping with its
// status line and Button2.
#include "listing/Listing.h"
#include "rows/ContactRow.h"
#include "shell/TForm1.h"

namespace tokoroya::shell {
namespace {

// A code-only row whose lookup found a real address, not a marker; or a
// portable row whose notes gave a place.
bool takesCodeOnlyMark(const rows::ContactRow& row)
{
    if (row.placeFromNotes)
        return row.foundPlace.has_value();
    return row.isCodeOnly() && !rows::isNoAddress(row.licenceAddress());
}

} // namespace

void TForm1::DateTimePicker1Change()
{
    runOperation(Operation::Listing, [this] { listContacts(); });
}

void TForm1::listContacts()
{
    Button2->setEnabled(false);
    if (!CheckBox2->checked())
        DateTimePicker2->setDate(DateTimePicker1->date());
    const listing::ListingRequest request{
        .folder = programFolder,
        .firstDate = DateTimePicker1->date(),
        .secondDate = DateTimePicker2->date(),
        .filters = {.showAll = CheckBox1->checked(),
                    .noLicenceText = CheckBox3->checked(),
                    .qthEmpty = CheckBox4->checked(),
                    .codeEmpty = CheckBox5->checked(),
                    .portableQthEmpty = CheckBox6->checked()},
    };
    const listing::ListingEnd end = listing::listContacts(logLibrary, request, rows_, counters, *this);
    if (end == listing::ListingEnd::Listed)
        Button1->setEnabled(counters.listedCount > 0);
}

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
    if (change != ui::ItemChange::State || counters.listedCount <= 0)
        return;
    showCheckedRows();
}

void TForm1::CheckBox7Click()
{
    if (rows_.empty())
        return;
    // Button1 is enabled from a listing until a lookup run has filled the rows.
    if (Button1->enabled())
        return;
    // Every mark changed reaches ListView1Change, which shows the count.
    const bool mark = CheckBox7->checked();
    for (int row = 0; row < rows_.size(); ++row) {
        if (takesCodeOnlyMark(rows_.at(row)))
            rows_.setChecked(row, mark);
    }
}

void TForm1::showCheckedRows()
{
    showStatus(counters.text());
    Button2->setEnabled(rows_.checkedCount() > 0 && rows_.anyLicenceAddress());
}

} // namespace tokoroya::shell
