// The listing: the contacts of one day or of a period, in the log's
// date-and-time order, one row per contact that the filters let through.
#include <memory>
#include <optional>
#include <string>

#include "listing/ContactDecision.h"
#include "listing/LogSessions.h"
#include "listing/Period.h"
#include "loglib/LogRecord.h"
#include "shell/Columns.h"
#include "shell/RowFields.h"
#include "shell/TForm1.h"
#include "text/Codec.h"

namespace tokoroya::shell {
namespace {

using listing::OpenIndex;
using listing::OpenLog;

constexpr int kMaxListedRows = 1000;

constexpr const wchar_t* kLibraryUnusable = L" ＤＬＬが使用できません";
constexpr const wchar_t* kLibraryTooOld = L" 新しいバージョンのＤＬＬを使用してください";
constexpr const wchar_t* kIndexNotMade =
    L" ログのインデックスファイルが作成できません。 ＨＡＭＬＯＧが使用中のときはアクセスできません。";
constexpr const wchar_t* kLogNotOpened = L" データベースが開けません";
constexpr const wchar_t* kIndexNotOpened =
    L" ログインデックスファイルが開けません。 ＨＡＭＬＯＧが使用中のときはアクセスできません。";
constexpr const wchar_t* kRowLimitReached = L"  【最大表示件数の１０００件に達しました】";

constexpr const char* kLogFile = "HAMLOG.hdb";
constexpr const char* kLogBaseName = "HAMLOG";
constexpr const char* kDateTimeKey = "DATE+TIME";
constexpr const char* kDateTimeIndexFile = "DateTime.Ndx";

// Sets listBusy for the listing's work and clears it when the work ends,
// also when it ends by an exception.
class BusyList {
public:
    explicit BusyList(bool& listBusy) : listBusy_(listBusy) { listBusy_ = true; }
    ~BusyList() { listBusy_ = false; }
    BusyList(const BusyList&) = delete;
    BusyList& operator=(const BusyList&) = delete;

private:
    bool& listBusy_;
};

// The buffers the library fills, owned by one listing.
struct ListingBuffers {
    loglib::DatabaseBlock database;
    loglib::IndexBlock index;
    loglib::LogRecordBuffer record;
};

struct Period {
    std::string startText;
    std::string endText;
};

class ContactListing {
public:
    explicit ContactListing(TForm1& form) : form_(form), api_(form.logLibrary.api()) {}

    void run();

private:
    bool libraryUsable();
    Period readPeriod() const;
    listing::ListingFilters readFilters() const;
    void walkPeriod(const OpenLog& log, const OpenIndex& index);
    std::optional<loglib::LogFields> readContact(const OpenLog& log, std::int32_t record);
    void addContact(std::int32_t record, const loglib::LogFields& contact);
    void fillRow(int row, std::int32_t record, const loglib::LogFields& contact, std::uint16_t flagWord);
    void showProgress();
    void finish(OpenLog& log);

    TForm1& form_;
    const loglib::EntryPoints& api_;
    std::unique_ptr<ListingBuffers> buffers_ = std::make_unique<ListingBuffers>();
    listing::ListingFilters filters_;
};

void ContactListing::run()
{
    form_.Button2->setEnabled(false);
    if (!form_.CheckBox2->checked())
        form_.DateTimePicker2->setDate(form_.DateTimePicker1->date());
    if (!libraryUsable())
        return;

    const std::string indexFile = form_.programFolder + kDateTimeIndexFile;
    if (api_.MakeIndex((form_.programFolder + kLogFile).c_str(), kDateTimeKey, indexFile.c_str()) != 0) {
        form_.showStatus(kIndexNotMade);
        return;
    }
    OpenLog log(api_, buffers_->database, form_.programFolder + kLogBaseName);
    if (!log.opened()) {
        form_.showStatus(kLogNotOpened);
        return;
    }

    BusyList busy(form_.listBusy);
    form_.periodCount = 0;
    form_.checkedCount = 0;
    OpenIndex index(api_, buffers_->index, indexFile);
    if (!index.opened()) {
        // The old rows stay; only the counters of this run were reset.
        form_.showStatus(kIndexNotOpened);
        finish(log);
        return;
    }
    form_.ListView1->clear();
    walkPeriod(log, index);
    index.close();

    const bool limitReached = form_.listedCount >= kMaxListedRows;
    form_.showStatus(limitReached ? form_.countsText() + kRowLimitReached : form_.countsText());
    finish(log);
}

bool ContactListing::libraryUsable()
{
    if (!form_.logLibrary.bound()) {
        form_.showStatus(kLibraryUnusable);
        return false;
    }
    if (api_.GetThdllVersion() < loglib::kMinimumVersion) {
        form_.showStatus(kLibraryTooOld);
        return false;
    }
    return true;
}

Period ContactListing::readPeriod() const
{
    std::string first = listing::dateText(form_.DateTimePicker1->date());
    std::string second = listing::dateText(form_.DateTimePicker2->date());
    if (first <= second)
        return {std::move(first), std::move(second)};
    return {std::move(second), std::move(first)};
}

listing::ListingFilters ContactListing::readFilters() const
{
    return {form_.CheckBox1->checked(), form_.CheckBox3->checked(), form_.CheckBox4->checked(),
            form_.CheckBox5->checked(), form_.CheckBox6->checked()};
}

void ContactListing::walkPeriod(const OpenLog& log, const OpenIndex& index)
{
    const Period period = readPeriod();
    form_.listedCount = 0;
    filters_ = readFilters();

    std::int32_t record = listing::findFirstContact(
        listing::searchKey(period.startText), listing::searchKey(period.endText),
        [&index](const listing::SearchKey& key, int keyLength) { return index.search(key, keyLength); });

    for (bool first = true; record != 0; first = false) {
        const auto contact = readContact(log, record);
        if (!contact || period.endText < listing::recordDateText(contact->date))
            return;
        if (!first) {
            // The contact after the last row allowed is read but not counted.
            if (form_.listedCount >= kMaxListedRows)
                return;
            showProgress();
            form_.application().processMessages();
            if (form_.closeRequested())
                return;
        }
        addContact(record, *contact);
        record = index.next();
    }
}

// A record that the library cannot read, or whose text addresses lead
// outside the record, ends the walk like the end of the log.
std::optional<loglib::LogFields> ContactListing::readContact(const OpenLog& log, std::int32_t record)
{
    if (!log.read(record, buffers_->record))
        return std::nullopt;
    return loglib::readLogRecord(buffers_->record.data());
}

void ContactListing::addContact(std::int32_t record, const loglib::LogFields& contact)
{
    ++form_.periodCount;
    const listing::ContactDecision decision = listing::decideContact(
        {contact.call, contact.code, contact.qth, contact.remarks1, contact.remarks2}, filters_);
    if (decision.kind == listing::RowKind::Skipped)
        return;

    const bool checked = decision.kind == listing::RowKind::Checked;
    if (checked)
        ++form_.checkedCount;
    ++form_.listedCount;
    const int row = form_.ListView1->addItem(formatRowNumber(form_.listedCount));
    if (checked)
        form_.ListView1->setChecked(row, true);
    fillRow(row, record, contact, decision.flagWord);
}

void ContactListing::fillRow(int row, std::int32_t record, const loglib::LogFields& contact,
                             std::uint16_t flagWord)
{
    ui::ListView& list = *form_.ListView1;
    const auto put = [&](Column column, const std::string& sjis) { list.setText(row, column, text::sjisToWide(sjis)); };
    list.setText(row, colLicenceAddress, L"");
    list.setText(row, colFoundCode, L"");
    list.setText(row, colNo, std::to_wstring(record));
    put(colCall, contact.call);
    put(colQth, contact.qth);
    put(colCode, contact.code);
    put(colDate, contact.date);
    put(colTime, contact.time);
    put(colHis, contact.his);
    put(colMy, contact.my);
    put(colFreq, contact.freq);
    put(colMode, contact.mode);
    put(colGL, contact.gl);
    put(colQsl, contact.qsl);
    put(colName, contact.name);
    put(colRemarks1, contact.remarks1);
    put(colRemarks2, contact.remarks2);
    list.setText(row, colFlag, formatFlagWord(flagWord));
}

void ContactListing::showProgress()
{
    form_.showStatus(L" ログ検索中… " + std::to_wstring(form_.checkedCount) + L"／"
                     + std::to_wstring(form_.listedCount) + L"／" + std::to_wstring(form_.periodCount));
}

// The log is closed and Button1 follows the rows listed; listBusy is
// cleared by the caller's BusyList as the run returns.
void ContactListing::finish(OpenLog& log)
{
    log.close();
    form_.Button1->setEnabled(form_.listedCount > 0);
}

} // namespace

void TForm1::DateTimePicker1Change()
{
    runOperation(Operation::Listing, [this] { listContacts(); });
}

void TForm1::listContacts()
{
    ContactListing(*this).run();
}

} // namespace tokoroya::shell
