#include "writeback/TakeBack.h"

#include "loglib/LogSession.h"
#include "text/Codec.h"
#include "writeback/LogBackup.h"
#include "writeback/Messages.h"
#include "writeback/RecordUpdate.h"
#include "writeback/WriteJournal.h"

namespace tokoroya::writeback {
namespace {

// Where a record stands against the journal line of its change.
enum class RecordState {
    AsWritten,     // it holds the contact and exactly what the change wrote
    AsBefore,      // it holds what it held before: put back already, or the change never happened
    ChangedSince,  // anything else
};

// All fourteen fields count: Call, Date and Time alone do not tell a
// contact from another of the same call, date and time on another band
// that took its number when HAMLOG reorganised the log.
RecordState stateOf(const loglib::LogFields& logged, const JournalEntry& written)
{
    if (written.untouched.empty() || logged.call != written.call || logged.date != written.date
        || logged.time != written.time || untouchedDigest(logged) != written.untouched)
        return RecordState::ChangedSince;
    const ChangedFields now{logged.qth, logged.code, logged.qsl};
    if (now == written.after)
        return RecordState::AsWritten;
    if (now == written.before)
        return RecordState::AsBefore;
    return RecordState::ChangedSince;
}

// Puts `fields` into the record image; false when one of them would not go
// in whole (the field is narrower now), so nothing is to be written.
bool putFields(unsigned char* image, const ChangedFields& fields)
{
    const auto qth = loglib::writeQth(image, fields.qth);
    return qth == fields.qth && loglib::writeCode(image, fields.code) == fields.code
           && loglib::writeQsl(image, fields.qsl) == fields.qsl;
}

// The contact as the log holds it, with what became of it.
TakenBackContact contactOf(const JournalEntry& written, const std::optional<loglib::LogFields>& logged,
                           TakeBackOutcome outcome)
{
    TakenBackContact contact;
    contact.recordNumber = written.recordNumber;
    contact.outcome = outcome;
    if (logged) {
        contact.log = *logged;
    } else {
        contact.readable = false;
        contact.log.call = written.call;
        contact.log.date = written.date;
        contact.log.time = written.time;
    }
    return contact;
}

class TakeBack {
public:
    TakeBack(WriteJournal& journal, const WriteBackToTakeBack& plan, const std::string& copy,
             loglib::LogSession& log, const rows::Counters& counters, host::OperationHost& host)
        : journal_(journal), plan_(plan), copy_(copy), record_(log), counters_(counters), host_(host)
    {
    }

    TakeBackResult run()
    {
        const int total = static_cast<int>(plan_.toPutBack.size());
        for (int done = 0; done < total; ++done) {
            if (host_.closeRequested())
                return end(TakeBackEnd::Closing);
            if (host_.abortRequested())
                return end(TakeBackEnd::Stopped);
            if (!goThrough(plan_.toPutBack[static_cast<std::size_t>(done)]))
                return result_;
            host_.showProgress(done + 1, total);
            host_.processMessages();
        }
        if (host_.closeRequested())
            return end(TakeBackEnd::Closing);
        return end(TakeBackEnd::Finished);
    }

private:
    // One record of the write-back. False when the run must stop; the
    // result then says why.
    bool goThrough(const JournalEntry& written)
    {
        const auto logged = record_.read(written.recordNumber);
        switch (logged ? stateOf(*logged, written) : RecordState::ChangedSince) {
        case RecordState::AsBefore:
            result_.contacts.push_back(contactOf(written, logged, TakeBackOutcome::AsBefore));
            return true;
        case RecordState::AsWritten:
            if (putFields(record_.image(), written.before))
                return putBack(written);
            break;
        case RecordState::ChangedSince:
            break;
        }
        return leaveAlone(written, logged);
    }

    // The record changed since: it stays as it is, and the journal says so.
    bool leaveAlone(const JournalEntry& written, const std::optional<loglib::LogFields>& logged)
    {
        JournalEntry left = lineAbout(written, JournalKind::LeftAlone);
        left.before = left.after = logged ? ChangedFields{logged->qth, logged->code, logged->qsl} : ChangedFields{};
        left.untouched = logged ? untouchedDigest(*logged) : std::string();
        if (!journal_.append(left))
            return fail(journalFailedDuringTakeBack(result_.putBack));
        ++result_.leftAlone;
        result_.contacts.push_back(contactOf(written, logged, TakeBackOutcome::ChangedSince));
        return true;
    }

    // The record holds what the write-back left and its image what it
    // held before: named in the journal, on the disk, before it is made.
    bool putBack(const JournalEntry& written)
    {
        JournalEntry putBack = lineAbout(written, JournalKind::PutBack);
        putBack.before = written.after;
        putBack.after = written.before;
        if (!journal_.append(putBack))
            return fail(journalFailedDuringTakeBack(result_.putBack));
        if (!record_.update()) {
            putBack.writtenAt = readableStamp(localTimeNow());
            putBack.kind = JournalKind::NotMade;
            // The run stops either way. When the journal did not take the
            // refusal either, the status line says so: the next press needs
            // room for its lines first.
            if (!journal_.append(putBack))
                return fail(journalFailedDuringTakeBack(result_.putBack));
            return fail(refusedDuringTakeBack(result_.putBack));
        }
        ++result_.putBack;
        result_.contacts.push_back(
            contactOf(written, record_.read(written.recordNumber), TakeBackOutcome::PutBack));
        host_.showProgressText(takeBackProgressStatus(counters_.text(), result_.putBack));
        return true;
    }

    // This run's line about the record of `written`.
    JournalEntry lineAbout(const JournalEntry& written, JournalKind kind) const
    {
        JournalEntry line = written;
        line.writtenAt = readableStamp(localTimeNow());
        line.kind = kind;
        line.copy = copy_;
        return line;
    }

    bool fail(std::wstring status)
    {
        result_.end = TakeBackEnd::Failed;
        result_.failure = std::move(status);
        return false;
    }

    // A take-back that went through every record marks the write-back as
    // taken back, whatever it left alone. Lines of it that can no longer be
    // read are counted, but a take-back of them could do no more another
    // time: the next one goes on to the write-back before.
    TakeBackResult end(TakeBackEnd how)
    {
        result_.end = how;
        result_.unreadable = plan_.unreadableCount;
        if (how != TakeBackEnd::Finished)
            return result_;
        JournalEntry mark;
        mark.writtenAt = readableStamp(localTimeNow());
        mark.kind = JournalKind::TakenBack;
        mark.writeBack = plan_.number;
        mark.copy = result_.putBack > 0 ? copy_ : std::string();
        if (!journal_.append(mark))
            fail(journalFailedDuringTakeBack(result_.putBack));
        return result_;
    }

    WriteJournal& journal_;
    const WriteBackToTakeBack& plan_;
    const std::string& copy_;
    RecordUpdate record_;
    const rows::Counters& counters_;
    host::OperationHost& host_;
    TakeBackResult result_;
};

TakeBackResult failed(std::wstring_view status)
{
    TakeBackResult result;
    result.failure = std::wstring(status);
    return result;
}

} // namespace

std::optional<TakeBackOffer> takeBackOffer(const std::string& folder)
{
    const auto plan = writeBackToTakeBack(readJournalOf(folder));
    if (!plan)
        return std::nullopt;
    return TakeBackOffer{plan->number, text::sjisToWide(plan->ranAt), plan->writtenCount, plan->putBackCount};
}

// The lines are short: a message box wraps a long one wherever it runs out
// of room.
std::wstring takeBackQuestion(const TakeBackOffer& offer)
{
    const std::wstring written = std::to_wstring(offer.writtenCount);
    std::wstring question = offer.ranAt + L" のログ更新を元に戻しますか？\n\n";
    if (offer.putBackCount > 0)
        question += L"そのとき書き換えた " + written + L" 件のうち、\nまだ戻していない "
                    + std::to_wstring(offer.writtenCount - offer.putBackCount) + L" 件の交信の\n";
    else
        question += L"そのとき書き換えた " + written + L" 件の交信の\n";
    return question + L"QTH・Code・QSL を、書き換える前の値に戻します。"
           + L"\nその後に変更された交信は、そのままにします。"
           + L"\n\n戻す前に、ログのコピーを\nTokoroya-backup フォルダーに作ります。";
}

TakeBackResult takeBack(const loglib::LogLibrary& library, const std::string& folder, int writeBack,
                        const rows::Counters& counters, host::OperationHost& host)
{
    if (!library.bound() || !loglib::pathInFolder(folder, loglib::kDatabaseName))
        return failed(kLogNotOpenedStatus);
    auto journal = WriteJournal::open(folder);
    if (!journal)
        return failed(kJournalNotOpenedForTakeBackStatus);
    const auto plan = writeBackToTakeBack(journal->entries());
    if (!plan || plan->number != writeBack)
        return failed(kNothingToTakeBackStatus);

    const Backup backup = backUpLog(folder, localTimeNow(), host, EscapeStops::Yes);
    if (backup.end == BackupEnd::Stopped || host.closeRequested()) {
        removeCopy(folder, backup.copy);
        TakeBackResult result;
        result.end = host.closeRequested() ? TakeBackEnd::Closing : TakeBackEnd::Stopped;
        return result;
    }
    if (backup.end == BackupEnd::Failed)
        return failed(logOpens(library, folder) ? kBackupFailedForTakeBackStatus : kLogNotOpenedStatus);
    auto log = loglib::LogSession::open(library.api(), folder);
    if (!log) {
        removeCopy(folder, backup.copy);
        return failed(kLogNotOpenedStatus);
    }
    TakeBack run(*journal, *plan, backup.copy, *log, counters, host);
    TakeBackResult result = run.run();
    if (result.putBack == 0)
        removeCopy(folder, backup.copy);
    else
        removeOldCopies(folder, copiesMade(journal->entries()), backup.copy);
    return result;
}

std::wstring takeBackStatus(const TakeBackResult& result, const rows::Counters& counters)
{
    switch (result.end) {
    case TakeBackEnd::Finished:
        return takeBackFinishedStatus(counters.text(), result.putBack, result.leftAlone, result.unreadable);
    case TakeBackEnd::Stopped:
        return takeBackStoppedStatus(counters.text(), result.putBack);
    case TakeBackEnd::Failed:
        return result.failure;
    case TakeBackEnd::Closing:
        break;
    }
    return {};
}

} // namespace tokoroya::writeback
