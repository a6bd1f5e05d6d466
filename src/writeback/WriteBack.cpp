#include "writeback/WriteBack.h"

#include <memory>
#include <optional>
#include <string>

#include "loglib/Blocks.h"
#include "loglib/LogRecord.h"
#include "loglib/LogSession.h"
#include "text/SjisText.h"
#include "writeback/LogBackup.h"
#include "writeback/WriteJournal.h"

namespace tokoroya::writeback {
namespace {

// THW_update's two constant arguments.
constexpr std::int32_t kUpdateMode = 16;
constexpr std::int32_t kUpdateFieldCount = 17;

// How one row went.
enum class RowEnd { PassedOver, ReachedUpdate, NotBackedUp, NotJournaled };

class WriteBack {
public:
    WriteBack(const std::string& folder, loglib::LogSession& log, rows::ContactRows& rows,
              const rows::Counters& counters, WriteBackHost& host)
        : folder_(folder), journal_(folder), log_(log), rows_(rows), counters_(counters), host_(host)
    {
    }

    WriteBackEnd writeCheckedRows()
    {
        const int rowCount = rows_.size();
        for (int row = 0; row < rowCount; ++row) {
            const RowEnd end = writeRow(row);
            host_.showProgress(row + 1, rowCount);
            if (end == RowEnd::NotBackedUp) {
                host_.showStatus(std::wstring(kBackupFailedStatus));
                return WriteBackEnd::NotBackedUp;
            }
            if (end == RowEnd::NotJournaled) {
                host_.showStatus(journalFailedStatus(writtenCount_));
                return WriteBackEnd::NotJournaled;
            }
            // A row that reached the update pumped the messages.
            if (end == RowEnd::ReachedUpdate && host_.closeRequested())
                return WriteBackEnd::Closing;
        }
        host_.showStatus(counters_.text() + L"  【 更新終了  件数 " + std::to_wstring(writtenCount_) + L" 】");
        return WriteBackEnd::Finished;
    }

private:
    RowEnd writeRow(int row)
    {
        const rows::ContactRow& listed = rows_.at(row);
        if (!listed.checked)
            return RowEnd::PassedOver;
        if (listed.licenceAddress() == rows::kBusyMarker) {
            // Raises ListView1Change, which recounts and shows the marks.
            rows_.setChecked(row, false);
            return RowEnd::PassedOver;
        }
        if (!log_.read(listed.recordNumber, *recordRead_))
            return RowEnd::PassedOver;
        unsigned char* block = log_.database().data();
        loglib::prepareUpdateBuffers(block, savedCopy_->data(), recordRead_->data());
        const auto logged = loglib::readLogRecord(block);
        if (!logged || !recordMatchesRow(*logged, listed.log))
            return RowEnd::PassedOver;

        const std::string newQth(text::cutBytes(listed.licenceAddress(), logged->qthMaxLength));
        const auto writtenQth = loglib::writeQth(block, textToWrite(newQth, logged->qth));
        if (!writtenQth)
            return RowEnd::PassedOver;
        const std::string newCode(text::cutBytes(listed.foundCode, loglib::record::kCodeMaxBytes));
        std::string writtenCode = loglib::writeCode(block, textToWrite(newCode, logged->code));
        const auto newQsl = replacedQsl(host_.qslReplacement(), newQth, logged->qsl);
        if (newQsl)
            loglib::writeQsl(block, *newQsl);

        if (!backedUp_) {
            // The log as it was before this run's first write.
            if (!backUpLog(folder_, localTimeNow()))
                return RowEnd::NotBackedUp;
            backedUp_ = true;
        }
        std::int32_t fieldCount = kUpdateFieldCount;
        const std::int32_t result =
            log_.api().THW_update(block, savedCopy_->data(), listed.recordNumber, kUpdateMode, &fieldCount);
        if (result != 0) {
            host_.processMessages();
            return RowEnd::ReachedUpdate;
        }
        const std::string writtenQsl = newQsl ? *newQsl : logged->qsl;
        const bool journaled = journal_.append({localTimeNow(), listed.recordNumber, logged->call, logged->date,
                                                logged->time, logged->qth, logged->code, logged->qsl, *writtenQth,
                                                writtenCode, writtenQsl});
        std::optional<std::string> shownQsl;
        if (newQsl && *newQsl != logged->qsl)
            shownQsl = *newQsl;
        rows_.setWritten(row, *writtenQth, std::move(writtenCode), std::move(shownQsl));
        ++writtenCount_;
        if (!journaled)
            return RowEnd::NotJournaled;
        host_.showStatus(counters_.text() + L"   更新中...  件数 " + std::to_wstring(writtenCount_));
        host_.processMessages();
        return RowEnd::ReachedUpdate;
    }

    const std::string& folder_;
    WriteJournal journal_;
    bool backedUp_ = false;
    loglib::LogSession& log_;
    rows::ContactRows& rows_;
    const rows::Counters& counters_;
    WriteBackHost& host_;
    std::unique_ptr<loglib::DatabaseBlock> savedCopy_ = std::make_unique<loglib::DatabaseBlock>();
    std::unique_ptr<loglib::LogRecordBuffer> recordRead_ = std::make_unique<loglib::LogRecordBuffer>();
    std::int32_t writtenCount_ = 0;
};

} // namespace

WriteBackEnd writeCheckedRows(const loglib::LogLibrary& library, const std::string& folder,
                              rows::ContactRows& rows, const rows::Counters& counters, WriteBackHost& host)
{
    // A folder too long for the library's path buffer cannot be opened.
    auto log = library.bound() ? loglib::LogSession::open(library.api(), folder) : std::nullopt;
    if (!log) {
        host.showStatus(std::wstring(loglib::message::kDatabaseNotOpened));
        return WriteBackEnd::NotOpened;
    }
    return WriteBack(folder, *log, rows, counters, host).writeCheckedRows();
}

} // namespace tokoroya::writeback
