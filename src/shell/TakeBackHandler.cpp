// "元に戻す": after a confirmation naming the write-back, its records get
// back what they held before; the list is listed again afterwards.
#include "shell/ConfirmationBox.h"
#include "shell/TForm1.h"
#include "shell/WindowHost.h"
#include "writeback/TakeBack.h"

namespace tokoroya::shell {
namespace {

class TakeBackWindow final : public LogChangeWindow<writeback::TakeBackHost> {
public:
    using LogChangeWindow::LogChangeWindow;

    bool abortRequested() const override { return form_.abortRequested; }
};

// Disables the top band for the length of a scope, so that no other
// command starts inside the take-back and ESC reaches the window.
class PanelDisabled {
public:
    explicit PanelDisabled(ui::Panel& panel) : panel_(panel) { panel_.setEnabled(false); }
    ~PanelDisabled() { panel_.setEnabled(true); }
    PanelDisabled(const PanelDisabled&) = delete;
    PanelDisabled& operator=(const PanelDisabled&) = delete;

private:
    ui::Panel& panel_;
};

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
    const auto offer = writeback::takeBackOffer(programFolder);
    if (!offer) {
        refreshTakeBack();
        return;
    }
    const ui::Point where =
        confirmationPosition(form->screenOrigin(), Button4->bounds(), application_.fullScreenClientSize());
    if (!application_.confirm(where, writeback::takeBackQuestion(*offer), L"確認") || closeRequested())
        return;

    writeback::TakeBackResult result;
    {
        const PanelDisabled panel(*Panel1);
        abortRequested = false;
        application_.clearProgress();
        TakeBackWindow host(*this);
        result = writeback::takeBack(logLibrary, programFolder, offer->writeBack, counters, host);
    }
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
