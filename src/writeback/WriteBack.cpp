#include "writeback/WriteBack.h"

#include <optional>
#include <string>

#include "loglib/LogRecord.h"
#include "loglib/LogSession.h"
#include "text/SjisText.h"
#include "writeback/JournalHistory.h"
#include "writeback/LogBackup.h"
#include "writeback/Messages.h"
#include "writeback/RecordUpdate.h"
#include "writeback/WriteJournal.h"

namespace tokoroya::writeback {
namespace {

// How one row went.
enum class RowEnd { PassedOver, ReachedUpdate, NotJournaled };

class WriteBack {
public:
    WriteBack(const WriteBackRequest& request, WriteJournal& journal, const std::string& copy,
              loglib::LogSession& log, rows::ContactRows& rows, const rows::Counters& counters,
              host::OperationHost& host)
        : request_(request),
          journal_(journal),
          number_(nextWriteBackNumber(journal.entries())),
          copy_(copy),
          record_(log),
          rows_(rows),
          counters_(counters),
          host_(host)
    {
    }

    WriteBackEnd writeCheckedRows()
    {
        const int rowCount = rows_.size();
        for (int row = 0; row < rowCount; ++row) {
            const RowEnd end = writeRow(row);
            host_.showProgress(row + 1, rowCount);
            if (end == RowEnd::NotJournaled) {
                // This row's change, unless the library refused it, could not
                // be named: it was not made.
                markStopped(row);
                host_.showStatus(journalFailedStatus(writtenCount_));
                return WriteBackEnd::NotJournaled;
            }
            // A row that reached the update pumped the messages.
            if (end == RowEnd::ReachedUpdate && host_.closeRequested()) {
                markStopped(row + 1);
                return WriteBackEnd::Closing;
            }
        }
        host_.showStatus(writeBackFinishedStatus(counters_.text(), writtenCount_, unchangedCount_, notWrittenCount_));
        return WriteBackEnd::Finished;
    }

    int writtenCount() const { return writtenCount_; }

private:
    RowEnd writeRow(int row)
    {
        const rows::ContactRow& listed = rows_.at(row);
        if (!listed.checked)
            return RowEnd::PassedOver;
        if (listed.licenceAddress() == rows::kBusyMarker) {
            // Raises ListView1Change, which recounts and shows the marks.
            rows_.setChecked(row, false);
            return passOver(row, rows::RowResult::Busy);
        }
        const auto logged = record_.read(listed.recordNumber);
        if (!logged)
            return passOver(row, rows::RowResult::Unreadable);
        if (!recordMatchesRow(*logged, listed.log))
            return passOver(row, rows::RowResult::ChangedSince);

        const std::string newQth(text::cutBytes(listed.licenceAddress(), logged->qthMaxLength));
        unsigned char* block = record_.image();
        const auto writtenQth = loglib::writeQth(block, textToWrite(newQth, logged->qth));
        if (!writtenQth)
            return passOver(row, rows::RowResult::Unreadable);
        const std::string newCode(text::cutBytes(listed.foundCode, loglib::record::kCodeMaxBytes));
        std::string writtenCode =
            loglib::writeCode(block, codeToWrite(newCode, logged->code, *writtenQth != logged->qth));
        const auto newQsl = replacedQsl(request_.qsl, newQth, logged->qsl);
        if (newQsl)
            loglib::writeQsl(block, *newQsl);

        const std::string writtenQsl = newQsl ? *newQsl : logged->qsl;
        std::optional<std::string> shownQsl;
        if (newQsl && *newQsl != logged->qsl)
            shownQsl = *newQsl;
        // A record that would stay as it is is no change: nothing to
        // journal, to write or to take back.
        const ChangedFields before{logged->qth, logged->code, logged->qsl};
        const ChangedFields after{*writtenQth, writtenCode, writtenQsl};
        if (after == before) {
            rows_.setWritten(row, *writtenQth, std::move(writtenCode), std::move(shownQsl));
            rows_.setResult(row, rows::RowResult::Same);
            ++unchangedCount_;
            return RowEnd::PassedOver;
        }

        // The change is named in the journal, on the disk, before the
        // library is asked to make it.
        JournalEntry change{
            .writtenAt = readableStamp(localTimeNow()),
            .kind = JournalKind::Written,
            .recordNumber = listed.recordNumber,
            .call = logged->call,
            .date = logged->date,
            .time = logged->time,
            .before = before,
            .after = after,
            .writeBack = number_,
            .copy = copy_,
            .untouched = untouchedDigest(*logged),
        };
        if (!journal_.append(change))
            return RowEnd::NotJournaled;
        if (!record_.update()) {
            // Should this line not reach the disk whole, the record itself
            // shows the take-back that nothing was changed; but the run
            // stops, as after any line the journal did not take.
            change.writtenAt = readableStamp(localTimeNow());
            change.kind = JournalKind::NotMade;
            passOver(row, rows::RowResult::WriteFailed);
            if (!journal_.append(change))
                return RowEnd::NotJournaled;
            host_.processMessages();
            return RowEnd::ReachedUpdate;
        }
        rows_.setWritten(row, *writtenQth, std::move(writtenCode), std::move(shownQsl));
        rows_.setResult(row, rows::RowResult::Written);
        ++writtenCount_;
        host_.showProgressText(counters_.text() + L"   更新中...  件数 " + std::to_wstring(writtenCount_));
        host_.processMessages();
        return RowEnd::ReachedUpdate;
    }

    // A checked row the run did not write, and why.
    RowEnd passOver(int row, rows::RowResult why)
    {
        rows_.setResult(row, why);
        ++notWrittenCount_;
        return RowEnd::PassedOver;
    }

    // The run stopped before it wrote the checked rows from `row` on that
    // have no result yet.
    void markStopped(int row)
    {
        for (; row < rows_.size(); ++row) {
            if (rows_.at(row).checked && rows_.at(row).result == rows::RowResult::None)
                rows_.setResult(row, rows::RowResult::Stopped);
        }
    }

    const WriteBackRequest& request_;
    WriteJournal& journal_;
    const int number_;
    const std::string& copy_;
    RecordUpdate record_;
    rows::ContactRows& rows_;
    const rows::Counters& counters_;
    host::OperationHost& host_;
    std::int32_t writtenCount_ = 0;
    std::int32_t unchangedCount_ = 0;
    std::int32_t notWrittenCount_ = 0;  // checked rows passed over for any reason but 同じ内容
};

bool anyRowChecked(const rows::ContactRows& rows)
{
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).checked)
            return true;
    }
    return false;
}

// Opens the log and writes the rows; `journal` is null only when no row is
// checked, so that nothing can be written.
WriteBackEnd openAndWrite(const loglib::LogLibrary& library, const WriteBackRequest& request, WriteJournal* journal,
                          const std::string& copy, rows::ContactRows& rows, const rows::Counters& counters,
                          host::OperationHost& host)
{
    auto log = loglib::LogSession::open(library.api(), request.folder);
    if (!log) {
        removeCopy(request.folder, copy);
        host.showStatus(std::wstring(kLogHeldStatus));
        return WriteBackEnd::LogHeld;
    }
    if (!journal) {
        host.showStatus(writeBackFinishedStatus(counters.text(), 0, 0, 0));
        return WriteBackEnd::Finished;
    }
    WriteBack run(request, *journal, copy, *log, rows, counters, host);
    const WriteBackEnd end = run.writeCheckedRows();
    // Only a run that changed the log needs its copy, and only then do the
    // older ones make room for it.
    if (run.writtenCount() == 0)
        removeCopy(request.folder, copy);
    else
        removeOldCopies(request.folder, copiesMade(journal->entries()), copy);
    return end;
}

} // namespace

WriteBackEnd writeCheckedRows(const loglib::LogLibrary& library, const WriteBackRequest& request,
                              rows::ContactRows& rows, const rows::Counters& counters, host::OperationHost& host)
{
    // The results told are this run's.
    rows.clearResults();
    const std::string& folder = request.folder;
    // A folder too long for the library's path buffer cannot be opened.
    if (!library.bound() || !loglib::pathInFolder(folder, loglib::kDatabaseName)) {
        host.showStatus(std::wstring(loglib::message::kDatabaseNotOpened));
        return WriteBackEnd::NotOpened;
    }
    if (!anyRowChecked(rows))
        return openAndWrite(library, request, nullptr, {}, rows, counters, host);

    // The journal first: a write it could not name is never made.
    auto journal = WriteJournal::open(folder);
    if (!journal) {
        host.showStatus(std::wstring(kJournalNotOpenedStatus));
        return WriteBackEnd::NotJournaled;
    }
    // The copy before the library opens the log, so it never depends on
    // how the library shares the file.
    const Backup backup = backUpLog(folder, localTimeNow(), host, EscapeStops::No);
    if (backup.end == BackupEnd::Stopped || host.closeRequested()) {
        removeCopy(folder, backup.copy);
        return WriteBackEnd::Closing;
    }
    if (backup.end == BackupEnd::Failed) {
        if (!logOpens(library, folder)) {
            host.showStatus(std::wstring(kLogHeldStatus));
            return WriteBackEnd::LogHeld;
        }
        host.showStatus(std::wstring(kBackupFailedStatus));
        return WriteBackEnd::NotBackedUp;
    }
    return openAndWrite(library, request, &*journal, backup.copy, rows, counters, host);
}

} // namespace tokoroya::writeback
