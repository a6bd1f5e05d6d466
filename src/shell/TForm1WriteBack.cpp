// "ログ更新": after a confirmation, the checked rows go into the log.
#include <string>

#include "shell/ConfirmationBox.h"
#include "shell/TForm1.h"
#include "writeback/Messages.h"
#include "writeback/WriteBack.h"

namespace tokoroya::shell {

void TForm1::Button2Click()
{
    runOperation(Operation::WriteBack, [this] { writeBack(); });
}

void TForm1::writeBack()
{
    const ui::Point where =
        confirmationPosition(form->screenOrigin(), Button2->bounds(), application_.fullScreenClientSize());
    // The letters are read once: the run writes what the question named,
    // whatever is typed while it runs.
    const writeback::WriteBackRequest request{.folder = programFolder, .qsl = qslReplacement()};
    const std::wstring question = writeback::writeBackQuestion(writeback::writeBackPlan(rows_, request.qsl));
    if (!application_.confirm(where, question, L"確認"))
        return;
    if (gate_.closeRequested())
        return;
    application_.clearProgress();
    const writeback::WriteBackEnd end = writeback::writeCheckedRows(logLibrary, request, rows_, counters, *this);
    if (end == writeback::WriteBackEnd::NotBackedUp || end == writeback::WriteBackEnd::NotJournaled
        || end == writeback::WriteBackEnd::LogHeld)
        application_.setProgressError();
    else
        application_.clearProgress();
    // After a journal, a copy or a log that failed nothing more was changed
    // and the marks are as they were: the advice to press again can be
    // followed.
    const bool pressAgain = end == writeback::WriteBackEnd::NotBackedUp
                            || end == writeback::WriteBackEnd::NotJournaled || end == writeback::WriteBackEnd::LogHeld;
    Button2->setEnabled(pressAgain && rows_.checkedCount() > 0);
    refreshTakeBack();
}

} // namespace tokoroya::shell
