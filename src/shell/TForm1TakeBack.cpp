// "元に戻す": after a confirmation naming the write-back, its records get
// back what they held before; the list then shows those contacts, each with
// what became of it, until the day's list is asked for again.
#include <vector>

#include "listing/ContactDecision.h"
#include "shell/ConfirmationBox.h"
#include "shell/TForm1.h"
#include "writeback/TakeBack.h"

namespace tokoroya::shell {
namespace {

rows::RowResult resultOf(writeback::TakeBackOutcome outcome)
{
    switch (outcome) {
    case writeback::TakeBackOutcome::PutBack: return rows::RowResult::PutBack;
    case writeback::TakeBackOutcome::ChangedSince: return rows::RowResult::ChangedSinceWritten;
    case writeback::TakeBackOutcome::AsBefore: return rows::RowResult::AsBefore;
    }
    return rows::RowResult::None;
}

// One contact of the write-back as the log holds it now, unchecked: nothing
// in it is to be written.
rows::ContactRow rowOf(const writeback::TakenBackContact& contact)
{
    rows::ContactRow row;
    row.recordNumber = contact.recordNumber;
    row.log = contact.log;
    if (listing::codeSample(contact.log.code).empty())
        row.flagWord |= rows::flag::kCodeEmpty;
    if (listing::qthSample(contact.log.qth).empty())
        row.flagWord |= rows::flag::kQthEmpty;
    row.result = resultOf(contact.outcome);
    return row;
}

} // namespace

void TForm1::Button4Click()
{
    runOperation(Operation::TakeBack, [this] { takeBack(); });
}

void TForm1::refreshTakeBack()
{
    takeBackAvailable_ = !programFolder.empty() && writeback::takeBackOffer(programFolder).has_value();
}

void TForm1::takeBack()
{
    // The journal may have changed since the button was last set.
    const auto offer = writeback::takeBackOffer(programFolder);
    if (!offer) {
        refreshTakeBack();
        showStatus(std::wstring(writeback::kNothingToTakeBackStatus));
        return;
    }
    const ui::Point where =
        confirmationPosition(form->screenOrigin(), Button4->bounds(), application_.fullScreenClientSize());
    if (!application_.confirm(where, writeback::takeBackQuestion(*offer), L"確認") || gate_.closeRequested())
        return;

    application_.clearProgress();
    const writeback::TakeBackResult result =
        writeback::takeBack(logLibrary, programFolder, offer->writeBack, counters, *this);
    refreshTakeBack();
    if (result.end == writeback::TakeBackEnd::Closing) {
        application_.clearProgress();
        return;
    }
    if (result.end == writeback::TakeBackEnd::Failed)
        application_.setProgressError();
    else
        application_.clearProgress();
    if (result.contacts.empty()) {
        // No contact was gone through: the list shows the log as it is now;
        // the take-back's line follows the listing's, with its counters.
        listContacts();
        showStatus(writeback::takeBackStatus(result, counters));
        return;
    }
    showTakenBack(result.contacts);
    showStatus(writeback::takeBackListedStatus(result));
}

// The contacts in the order the write-back wrote them (the take-back went
// newest first). They are no listing: no lookup runs on them, the marks
// count for nothing, and F5 or a date brings the day's list back.
void TForm1::showTakenBack(const std::vector<writeback::TakenBackContact>& contacts)
{
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    rows_.clear();
    counters.listedCount = 0;
    counters.periodCount = 0;
    for (auto contact = contacts.rbegin(); contact != contacts.rend(); ++contact)
        rows_.add(rowOf(*contact));
}

} // namespace tokoroya::shell
