#include "listing/Listing.h"

#include <memory>
#include <optional>
#include <string>

#include "host/PacedPump.h"
#include "loglib/LogRecord.h"
#include "loglib/LogSession.h"

namespace tokoroya::listing {
namespace {

constexpr const wchar_t* kRowLimitReached = L"  【最大表示件数の１０００件に達しました】";

using loglib::LogSession;

class ContactListing {
public:
    ContactListing(const ListingRequest& request, rows::ContactRows& rows, rows::Counters& counters,
                   host::OperationHost& host)
        : request_(request), rows_(rows), counters_(counters), host_(host)
    {
    }

    void walkPeriod(LogSession& log);

private:
    // False when the walk ended because the window was asked to close.
    bool walkContacts(LogSession& log, host::PacedPump& pump);
    std::optional<loglib::LogFields> readContact(LogSession& log, std::int32_t record);
    void addContact(std::int32_t record, loglib::LogFields contact);
    void showProgress();

    const ListingRequest& request_;
    rows::ContactRows& rows_;
    rows::Counters& counters_;
    host::OperationHost& host_;
    std::unique_ptr<loglib::LogRecordBuffer> record_ = std::make_unique<loglib::LogRecordBuffer>();
};

// The window handles its messages between contacts at its pump's pace, and
// once more when the walk is over.
void ContactListing::walkPeriod(LogSession& log)
{
    host::PacedPump pump(host_);
    if (walkContacts(log, pump))
        pump.finish();
}

bool ContactListing::walkContacts(LogSession& log, host::PacedPump& pump)
{
    const Period period = periodBetween(request_.firstDate, request_.secondDate);
    counters_.listedCount = 0;

    std::int32_t record =
        findFirstContact(searchKey(period.start), searchKey(period.end),
                         [&log](const SearchKey& key, int keyLength) { return log.search(key.bytes().data(), keyLength); });

    for (bool first = true; record != 0; first = false) {
        auto contact = readContact(log, record);
        if (!contact || isAfter(contact->date, period.end))
            return true;
        if (!first) {
            // The contact after the last row allowed is read but not counted.
            if (counters_.listedCount >= kMaxListedRows)
                return true;
            showProgress();
            if (!pump.step())
                return false;
        }
        addContact(record, std::move(*contact));
        record = log.next();
    }
    return true;
}

// A record that the library cannot read, or whose text addresses lead
// outside the record, ends the walk like the end of the log.
std::optional<loglib::LogFields> ContactListing::readContact(LogSession& log, std::int32_t record)
{
    if (!log.read(record, *record_))
        return std::nullopt;
    return loglib::readLogRecord(record_->data());
}

void ContactListing::addContact(std::int32_t record, loglib::LogFields contact)
{
    ++counters_.periodCount;
    const ContactDecision decision = decideContact(
        {contact.call, contact.code, contact.qth, contact.remarks1, contact.remarks2}, request_.filters);
    if (decision.kind == RowKind::Skipped)
        return;

    const bool checked = decision.kind == RowKind::Checked;
    ++counters_.listedCount;
    rows::ContactRow row;
    row.recordNumber = record;
    row.log = std::move(contact);
    row.flagWord = decision.flagWord;
    row.checked = checked;
    row.placeFromNotes = decision.placeFromNotes;
    rows_.add(std::move(row));
}

void ContactListing::showProgress()
{
    host_.showProgressText(L" ログ検索中… " + std::to_wstring(counters_.checkedCount()) + L"／"
                     + std::to_wstring(counters_.listedCount) + L"／" + std::to_wstring(counters_.periodCount));
}

bool libraryUsable(const loglib::LogLibrary& library, host::OperationHost& host)
{
    if (!library.bound()) {
        host.showStatus(std::wstring(loglib::message::kLibraryUnusable));
        return false;
    }
    if (library.api().GetThdllVersion() < loglib::kMinimumVersion) {
        host.showStatus(std::wstring(loglib::message::kLibraryTooOld));
        return false;
    }
    return true;
}

} // namespace

ListingEnd listContacts(const loglib::LogLibrary& library, const ListingRequest& request, rows::ContactRows& rows,
                        rows::Counters& counters, host::OperationHost& host)
{
    if (!libraryUsable(library, host))
        return ListingEnd::NotStarted;
    const loglib::EntryPoints& api = library.api();
    // A folder too long for the library's path buffer is refused here, as
    // a failed call would be: the library is never handed such a path.
    if (!loglib::makeIndex(api, request.folder, loglib::kLogFile, loglib::kDateTimeKey,
                           loglib::kDateTimeIndexFile)) {
        host.showStatus(std::wstring(loglib::message::kLogIndexNotMade));
        return ListingEnd::NotStarted;
    }
    auto log = LogSession::open(api, request.folder);
    if (!log) {
        host.showStatus(std::wstring(loglib::message::kDatabaseNotOpened));
        return ListingEnd::NotStarted;
    }

    counters.periodCount = 0;
    if (!log->openIndex(request.folder, loglib::kDateTimeIndexFile)) {
        // The old rows stay; only the counters of this run were reset.
        host.showStatus(std::wstring(loglib::message::kLogIndexNotOpened));
        return ListingEnd::Listed;
    }
    rows.clear();
    ContactListing(request, rows, counters, host).walkPeriod(*log);
    log->closeIndex();

    const bool limitReached = counters.listedCount >= kMaxListedRows;
    host.showStatus(limitReached ? counters.text() + kRowLimitReached : counters.text());
    log->close();
    return ListingEnd::Listed;
}

} // namespace tokoroya::listing
