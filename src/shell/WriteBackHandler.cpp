// "ログ更新": after a confirmation, the checked rows go into the log.
#include "shell/ConfirmationBox.h"
#include "shell/TForm1.h"
#include "shell/WindowHost.h"
#include "text/Codec.h"
#include "writeback/WriteBack.h"

namespace tokoroya::shell {
namespace {

class WriteBackWindow final : public HostOf<writeback::WriteBackHost> {
public:
    using HostOf::HostOf;

    writeback::QslReplacement qslReplacement() const override
    {
        return {form_.CheckBox8->checked(), text::wideToSjis(form_.Edit1->text()),
                text::wideToSjis(form_.Edit2->text())};
    }
};

} // namespace

void TForm1::Button2Click()
{
    runOperation(Operation::WriteBack, [this] { writeBack(); });
}

void TForm1::writeBack()
{
    const ui::Point where =
        confirmationPosition(form->screenOrigin(), Button2->bounds(), application_.fullScreenClientSize());
    if (!application_.confirm(where, L"ログを更新しますか？\n\n事前にログをバックアップしていますか？", L"確認"))
        return;
    if (closeRequested())
        return;
    WriteBackWindow host(*this);
    writeback::writeCheckedRows(logLibrary, programFolder, rows_, counters, host);
    Button2->setEnabled(false);
}

} // namespace tokoroya::shell
