#include "writeback/WriteBack.h"

#include <memory>
#include <optional>
#include <string>

#include "loglib/Blocks.h"
#include "loglib/LogRecord.h"
#include "loglib/LogSession.h"
#include "text/SjisText.h"

namespace tokoroya::writeback {
namespace {

// THW_update's two constant arguments.
constexpr std::int32_t kUpdateMode = 16;
constexpr std::int32_t kUpdateFieldCount = 17;

class WriteBack {
public:
    WriteBack(loglib::LogSession& log, rows::ContactRows& rows, const rows::Counters& counters, WriteBackHost& host)
        : log_(log), rows_(rows), counters_(counters), host_(host)
    {
    }

    // False when the window was asked to close.
    bool writeCheckedRows()
    {
        const int rowCount = rows_.size();
        for (int row = 0; row < rowCount; ++row) {
            if (!writeRow(row))
                continue;
            // The row reached the update, which pumped the messages.
            if (host_.closeRequested())
                return false;
        }
        host_.showStatus(counters_.text() + L"  【 更新終了  件数 " + std::to_wstring(writtenCount_) + L" 】");
        return true;
    }

private:
    // False when the row was passed over before the update call.
    bool writeRow(int row)
    {
        const rows::ContactRow& listed = rows_.at(row);
        if (!listed.checked)
            return false;
        if (listed.licenceAddress() == rows::kBusyMarker) {
            // Raises ListView1Change, which recounts and shows the marks.
            rows_.setChecked(row, false);
            return false;
        }
        if (!log_.read(listed.recordNumber, *recordRead_))
            return false;
        unsigned char* block = log_.database().data();
        loglib::prepareUpdateBuffers(block, savedCopy_->data(), recordRead_->data());
        const auto logged = loglib::readLogRecord(block);
        if (!logged || !recordMatchesRow(*logged, listed.log))
            return false;

        const std::string newQth(text::cutBytes(listed.licenceAddress(), logged->qthMaxLength));
        const auto writtenQth = loglib::writeQth(block, textToWrite(newQth, logged->qth));
        if (!writtenQth)
            return false;
        const std::string newCode(text::cutBytes(listed.foundCode, loglib::record::kCodeMaxBytes));
        std::string writtenCode = loglib::writeCode(block, textToWrite(newCode, logged->code));
        const auto newQsl = replacedQsl(host_.qslReplacement(), newQth, logged->qsl);
        if (newQsl)
            loglib::writeQsl(block, *newQsl);

        std::int32_t fieldCount = kUpdateFieldCount;
        const std::int32_t result =
            log_.api().THW_update(block, savedCopy_->data(), listed.recordNumber, kUpdateMode, &fieldCount);
        if (result != 0) {
            host_.processMessages();
            return true;
        }
        std::optional<std::string> shownQsl;
        if (newQsl && *newQsl != logged->qsl)
            shownQsl = *newQsl;
        rows_.setWritten(row, *writtenQth, std::move(writtenCode), std::move(shownQsl));
        ++writtenCount_;
        host_.showStatus(counters_.text() + L"   更新中...  件数 " + std::to_wstring(writtenCount_));
        host_.processMessages();
        return true;
    }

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
    if (!WriteBack(*log, rows, counters, host).writeCheckedRows())
        return WriteBackEnd::Closing;
    return WriteBackEnd::Finished;
}

} // namespace tokoroya::writeback
