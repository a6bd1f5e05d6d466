// "ログ更新": after a confirmation, writes every checked row's address and
// code into its contact in the log, as long as the log still holds exactly
// the contact the row shows.
#include <memory>
#include <optional>
#include <string>

#include "loglib/Blocks.h"
#include "loglib/LogRecord.h"
#include "loglib/Sessions.h"
#include "shell/Columns.h"
#include "shell/RowFields.h"
#include "shell/TForm1.h"
#include "text/Codec.h"
#include "text/SjisText.h"
#include "writeback/WriteBackRules.h"

namespace tokoroya::shell {
namespace {

// THW_update's two constant arguments.
constexpr std::int32_t kUpdateMode = 16;
constexpr std::int32_t kUpdateFieldCount = 17;

using loglib::OpenDatabase;

// One object per click. database_ holds the open log; savedCopy_ and recordRead_ are the buffers
// prepareUpdateBuffers and THW_update work on. writtenCount_ counts only updates the library
// accepted.
class WriteBack {
public:
    explicit WriteBack(TForm1& form)
        : form_(form),
          list_(*form.ListView1),
          database_(std::make_unique<loglib::DatabaseBlock>()),
          savedCopy_(std::make_unique<loglib::DatabaseBlock>()),
          recordRead_(std::make_unique<loglib::LogRecordBuffer>())
    {
    }

    void run()
    {
        // A close already requested stops before anything is opened. Button2 is disabled after the
        // write-back, even when the log could not be opened.
        if (!confirmed() || form_.closeRequested())
            return;
        writeCheckedRows();
        form_.Button2->setEnabled(false);
    }

private:
    bool confirmed()
    {
        ui::Application& application = form_.application();
        const ui::Point where = writeback::confirmationPosition(
            form_.form->screenOrigin(), form_.Button2->bounds(), application.fullScreenClientSize());
        return application.confirm(where, L"ログを更新しますか？\n\n事前にログをバックアップしていますか？", L"確認");
    }

    void writeCheckedRows()
    {
        // A folder too long for the library's path buffer cannot be opened.
        const auto path = loglib::pathInFolder(form_.programFolder, "HAMLOG");
        // Checked in order: library bound, path formed, then HamlogOpen, where anything but zero
        // is failure. Any failure only shows a status.
        if (!form_.logLibrary.bound() || !path || api().HamlogOpen(0, database_->data(), path->c_str(), 1) != 0) {
            form_.showStatus(L" データベースが開けません");
            return;
        }
        // Its lifetime spans the whole loop, including the early return on a close.
        const OpenDatabase database(api(), *database_);
        // Read once, so edits to the check box or fields during the run have no effect on it.
        qsl_ = qslReplacement();
        const int rowCount = list_.itemCount();
        for (int row = 0; row < rowCount; ++row) {
            // Rows passed over before the update pumped no messages, so the close check only
            // follows rows that reached THW_update.
            if (!writeRow(row))
                continue;
            // The row reached the update, which pumped the messages.
            if (form_.closeRequested())
                return;
        }
        form_.showStatus(form_.countsText() + L"  【 更新終了  件数 " + std::to_wstring(writtenCount_) + L" 】");
    }

    writeback::QslReplacement qslReplacement() const
    {
        return {form_.CheckBox8->checked(), text::wideToSjis(form_.Edit1->text()),
                text::wideToSjis(form_.Edit2->text())};
    }

    // False when the row was passed over before the update call.
    bool writeRow(int row)
    {
        if (!list_.checked(row))
            return false;
        // A row showing the busy marker is unchecked and skipped; it is never written.
        if (list_.text(row, colLicenceAddress) == kBusyMarker) {
            // Raises ListView1Change, which recounts and shows the marks.
            list_.setChecked(row, false);
            return false;
        }
        const std::int32_t recordNumber = parseRecordNumber(list_.text(row, colNo));
        // A record that cannot be read is skipped silently and not counted.
        if (api().THW_readv(database_->data(), recordNumber, recordRead_->data()) != 0)
            return false;
        // The buffers are prepared before the record is read, and savedCopy_ is later passed to
        // THW_update.
        loglib::prepareUpdateBuffers(database_->data(), savedCopy_->data(), recordRead_->data());
        const auto logged = loglib::readLogRecord(database_->data());
        // If the log no longer holds exactly the contact the row lists, the row is skipped, so a
        // record changed since the listing is not overwritten.
        if (!logged || !writeback::recordMatchesRow(*logged, listedContact(row)))
            return false;

        // The address is cut in Shift-JIS bytes to the record's own QTH limit before being
        // compared or written.
        const std::string newQth(
            text::cutBytes(text::wideToSjis(list_.text(row, colLicenceAddress)), logged->qthMaxLength));
        const auto writtenQth = loglib::writeQth(database_->data(), writeback::textToWrite(newQth, logged->qth));
        // A QTH that cannot be written drops the row before the code or QSL is touched.
        if (!writtenQth)
            return false;
        const std::string newCode(
            text::cutBytes(text::wideToSjis(list_.text(row, colFoundCode)), loglib::record::kCodeMaxBytes));
        const std::string writtenCode = loglib::writeCode(database_->data(), writeback::textToWrite(newCode, logged->code));
        const auto newQsl = writeback::replacedQsl(qsl_, newQth, logged->qsl);
        if (newQsl)
            loglib::writeQsl(database_->data(), *newQsl);

        // Passed by pointer, so it is reset to the same value for every row.
        std::int32_t fieldCount = kUpdateFieldCount;
        const std::int32_t result =
            api().THW_update(database_->data(), savedCopy_->data(), recordNumber, kUpdateMode, &fieldCount);
        // A refused update still pumps messages and returns true so the close check runs, but the
        // list is left as it was and the row is not counted.
        if (result != 0) {
            form_.application().processMessages();
            return true;
        }
        // The list shows what was actually written, after cutting and textToWrite's choice, not
        // the text typed into the row.
        list_.setText(row, colQth, text::sjisToWide(*writtenQth));
        list_.setText(row, colCode, text::sjisToWide(writtenCode));
        if (newQsl && *newQsl != logged->qsl)
            list_.setText(row, colQsl, text::sjisToWide(*newQsl));
        ++writtenCount_;
        form_.showStatus(form_.countsText() + L"   更新中...  件数 " + std::to_wstring(writtenCount_));
        // Lets the status repaint and a close request arrive; run's loop then checks it.
        form_.application().processMessages();
        return true;
    }

    writeback::ListedContact listedContact(int row) const
    {
        writeback::ListedContact contact;
        // Fills contact.size() consecutive columns starting at colCall, so the column order must
        // match ListedContact's.
        for (std::size_t i = 0; i < contact.size(); ++i)
            contact[i] = list_.text(row, colCall + static_cast<int>(i));
        return contact;
    }

    const loglib::EntryPoints& api() const { return form_.logLibrary.api(); }

    TForm1& form_;
    ui::ListView& list_;
    std::unique_ptr<loglib::DatabaseBlock> database_;
    std::unique_ptr<loglib::DatabaseBlock> savedCopy_;
    std::unique_ptr<loglib::LogRecordBuffer> recordRead_;
    writeback::QslReplacement qsl_;
    std::int32_t writtenCount_ = 0;
};

} // namespace

void TForm1::Button2Click()
{
    // The WriteBack lives only for this one call inside runOperation.
    runOperation(Operation::WriteBack, [this] { WriteBack(*this).run(); });
}

} // namespace tokoroya::shell
