// "元に戻す": after a confirmation naming the write-back, its records get
// back what they held before; the list is listed again afterwards.
#include "shell/ConfirmationBox.h"
#include "shell/TForm1.h"
#include "writeback/TakeBack.h"

namespace tokoroya::shell {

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
    // The list shows the log as it is now; the take-back's line follows the
    // listing's, with the counters the listing set.
    listContacts();
    showStatus(writeback::takeBackStatus(result, counters));
}

} // namespace tokoroya::shell
