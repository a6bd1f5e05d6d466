// "ログ更新": after a confirmation, the checked rows go into the log.
#include <functional>
#include <string>
#include <utility>

#include "shell/ConfirmationBox.h"
#include "shell/TForm1.h"
#include "shell/WindowHost.h"
#include "text/Codec.h"
#include "writeback/Messages.h"
#include "writeback/WriteBack.h"

namespace tokoroya::shell {
namespace {

// The QSL letters are read afresh for every row: the user may change them
// while the write-back runs.
class WriteBackWindow final : public LogChangeWindow<writeback::WriteBackHost> {
public:
    using ReadQslReplacement = std::function<writeback::QslReplacement()>;

    WriteBackWindow(WindowLink link, ReadQslReplacement readQslReplacement)
        : LogChangeWindow(std::move(link)), readQslReplacement_(std::move(readQslReplacement))
    {
    }

    writeback::QslReplacement qslReplacement() const override { return readQslReplacement_(); }

private:
    ReadQslReplacement readQslReplacement_;
};

} // namespace

void TForm1::Button2Click()
{
    runOperation(Operation::WriteBack, [this] { writeBack(); });
}

void TForm1::writeBack()
{
    const auto readQslReplacement = [this] {
        return writeback::QslReplacement{CheckBox8->checked(), text::wideToSjis(Edit1->text()),
                                         text::wideToSjis(Edit2->text())};
    };
    const ui::Point where =
        confirmationPosition(form->screenOrigin(), Button2->bounds(), application_.fullScreenClientSize());
    const std::wstring question = writeback::writeBackQuestion(writeback::writeBackPlan(rows_, readQslReplacement()));
    if (!application_.confirm(where, question, L"確認"))
        return;
    if (gate_.closeRequested())
        return;
    WriteBackWindow host(windowLink(), readQslReplacement);
    application_.clearProgress();
    const writeback::WriteBackEnd end = writeback::writeCheckedRows(logLibrary, programFolder, rows_, counters, host);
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
