#include "lookup/LookupRun.h"

#include <map>
#include <optional>
#include <stop_token>
#include <string>

#include "host/ServingWait.h"
#include "lookup/KeptAnswersFile.h"
#include "lookup/LicencePage.h"
#include "lookup/LicenceRequest.h"
#include "lookup/workers/TMyThread.h"
#include "text/Codec.h"

namespace tokoroya::lookup {
namespace {

constexpr const wchar_t* kConnectionError = L" 免許情報ホストへの接続エラーです。";
constexpr const wchar_t* kMaintenance = L" 免許情報ホストが利用できません。 （ メンテナンス中？ ）";

// "%-4d"
std::wstring leftAligned4(int number)
{
    std::wstring text = std::to_wstring(number);
    if (text.size() < 4)
        text.append(4 - text.size(), L' ');
    return text;
}

bool isSuccessStatus(int httpStatus) { return httpStatus >= 200 && httpStatus < 300; }

// How long the row being fetched may still take once ESC is seen.
constexpr std::chrono::seconds kAnswerGraceAfterEscape{1};

// The second a fetch in flight is given after ESC, counted from when the
// run first sees the key.
class EscapeGrace {
public:
    bool over(bool escapePressed)
    {
        if (!escapePressed)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (!end_)
            end_ = now + kAnswerGraceAfterEscape;
        return now >= *end_;
    }

private:
    std::optional<std::chrono::steady_clock::time_point> end_;
};

// The answer a row takes: the service's, or one kept from an earlier run
// with its age in days.
struct Answer {
    LicencePage page;
    std::optional<int> keptDays;
};

class LookupRun {
public:
    LookupRun(const LookupSettings& settings, rows::ContactRows& rows, rows::Counters& counters,
              const FetchWorkers& workers, host::OperationHost& host)
        : settings_(settings), rows_(rows), counters_(counters), workers_(workers), host_(host),
          keptFile_(settings.programFolder)
    {
    }

    LookupResult run()
    {
        kept_ = keptFile_.load(settings_.today);
        rowCount_ = rows_.size();
        for (TMyThread* worker : workers_.threads)
            worker->resume();
        result_.end = lookUpRows();
        finishRowLoop();
        // Answers received before an abort, an error stop or a close are
        // as good as any; a file that cannot be written costs only requests
        // in a later run.
        keptFile_.save(kept_);
        if (result_.end == LookupEnd::ConnectionError)
            host_.showStatus(kConnectionError);
        else if (result_.end == LookupEnd::Maintenance)
            host_.showStatus(kMaintenance);
        return result_;
    }

private:
    LookupEnd lookUpRows()
    {
        for (int group = 0; group < rowCount_; group += kWorkerCount) {
            for (int slot = 0; slot < kWorkerCount && group + slot < rowCount_; ++slot) {
                const LookupEnd end = lookUpRow(group + slot, *workers_.threads[static_cast<std::size_t>(slot)]);
                if (end != LookupEnd::AllRows)
                    return end;
            }
        }
        return LookupEnd::AllRows;
    }

    LookupEnd lookUpRow(int row, TMyThread& worker)
    {
        // Its place comes from the operator's notes: the licence address
        // would be the licensee's home, not where the station was.
        if (rows_.at(row).placeFromNotes)
            return LookupEnd::AllRows;
        const std::string callsign = prepareCallsign(rows_.at(row).log.call);
        std::optional<Answer> answer = answerGivenBefore(callsign);
        if (!answer) {
            std::optional<LicencePage> page;
            const LookupEnd fetched = fetch(row, worker, callsign, page);
            if (fetched != LookupEnd::AllRows)
                return fetched;
            keep(callsign, *page);
            answer = Answer{std::move(*page), std::nullopt};
        }
        if (answer->page.verdict == Verdict::Maintenance)
            return LookupEnd::Maintenance;
        remember(callsign, *answer);
        takeVerdict(row, std::move(*answer));

        host_.showProgressText(counters_.text(clearAddresses_) + L"    免許情報検索中... 件数 " + leftAligned4(row + 1)
                         + L"  ( ESCキー：検索強制終了 )");
        host_.showProgress(row + 1, rowCount_);
        if (!pumpOnce())
            return LookupEnd::Closing;
        if (host_.abortRequested())
            return abortFrom(row + 1);
        return LookupEnd::AllRows;
    }

    // Hands the row's callsign to its worker and reads the page it brings.
    LookupEnd fetch(int row, TMyThread& worker, const std::string& callsign, std::optional<LicencePage>& answer)
    {
        worker.start(licenceRequestUrl(settings_.baseUrl, callsign));
        const host::WaitEnd handOver = waitForWorker(
            worker, [&] { return worker.busy(); }, [this] { return host_.closeRequested(); });
        worker.acknowledge();
        if (handOver == host::WaitEnd::Stopped)
            return LookupEnd::Closing;

        // After ESC the fetch in flight has one more second: a page that
        // comes within it fills its row; otherwise the fetch is stopped and
        // its page, should it still come, discarded.
        EscapeGrace grace;
        const host::WaitEnd fetchEnd = waitForWorker(
            worker, [&] { return !worker.busy(); },
            [&] { return host_.closeRequested() || grace.over(host_.abortRequested()); });
        if (fetchEnd == host::WaitEnd::Stopped)
            return host_.closeRequested() ? LookupEnd::Closing : abortFrom(row);
        const FetchResult fetched = worker.take();
        if (!pumpOnce())
            return LookupEnd::Closing;
        if (fetched.StatusCode != 200)
            return host_.abortRequested() ? abortFrom(row) : LookupEnd::ConnectionError;

        answer = readLicencePage(fetched.PageText, callsign);
        // An error page of the server says nothing about the station: taking
        // it as "no record" would later write that into a licensed station's
        // log entry.
        if (answer->verdict != Verdict::Maintenance && !isSuccessStatus(fetched.HttpStatus))
            answer->verdict = Verdict::ServiceBusy;
        return LookupEnd::AllRows;
    }

    // Rows of the same station are asked once per run: a later row takes
    // the address or the "no record" found for an earlier one. A busy
    // answer says nothing of the station, so its callsign is asked again.
    // Before a run's first request for it, a station's fresh kept answer
    // stands for the service's.
    std::optional<Answer> answerGivenBefore(const std::string& callsign) const
    {
        const auto known = answered_.find(callsign);
        if (known != answered_.end())
            return known->second;
        const KeptAnswer* kept = kept_.find(callsign);
        if (settings_.askAfresh || !kept || !isFresh(*kept, settings_.today))
            return std::nullopt;
        const int age = ageInDays(*kept, settings_.today);
        if (kept->kind == KeptKind::NoRecord)
            return Answer{LicencePage{Verdict::NoRecord, {}}, age};
        return Answer{LicencePage{Verdict::AddressFound, kept->address}, age};
    }

    // An unclear address is asked again next time: the service may say it
    // better then.
    void keep(const std::string& callsign, const LicencePage& answer)
    {
        if (answer.verdict == Verdict::AddressFound && !answer.unclear)
            kept_.keep(callsign, {KeptKind::Address, answer.address, settings_.today});
        else if (answer.verdict == Verdict::NoRecord)
            kept_.keep(callsign, {KeptKind::NoRecord, {}, settings_.today});
    }

    void remember(const std::string& callsign, const Answer& answer)
    {
        if (answer.page.verdict == Verdict::AddressFound || answer.page.verdict == Verdict::NoRecord)
            answered_.emplace(callsign, answer);
    }

    void takeVerdict(int row, Answer answer)
    {
        LicencePage& page = answer.page;
        const rows::AnswerAge age{answer.keptDays, rows::yearsBefore(rows_.at(row).log.date, settings_.today)};
        switch (page.verdict) {
        case Verdict::ServiceBusy:
            ++result_.busyCount;
            rows_.setChecked(row, false);
            rows_.setLookup(row, rows::Lookup::ServiceBusy);
            break;
        case Verdict::NoRecord:
            ++result_.noLicenceCount;
            rows_.setChecked(row, false);
            rows_.setLookup(row, rows::Lookup::NoRecord, {}, age);
            break;
        case Verdict::AddressFound:
            // An unclear address is shown, but written only if the user
            // ticks its row after reading it.
            if (page.unclear)
                rows_.setChecked(row, false);
            else
                ++clearAddresses_;
            rows_.setLookup(row, rows::Lookup::AddressFound, std::move(page.address), age);
            break;
        case Verdict::Maintenance:
            break;
        }
    }

    // Rows from `firstUnread` on were not looked up in this run: none of
    // them may stay marked for writing.
    LookupEnd abortFrom(int firstUnread)
    {
        result_.rowsGoneThrough = firstUnread;
        for (int row = firstUnread; row < rowCount_; ++row)
            rows_.setChecked(row, false);
        return LookupEnd::Aborted;
    }

    // Lets the window handle its messages; false once it was asked to close.
    bool pumpOnce()
    {
        host_.processMessages();
        return !host_.closeRequested();
    }

    // Waits, serving the window, until `finished()`; once `stopWanted()`,
    // the worker's fetch is stopped and the wait goes on until it has ended.
    template <typename Finished, typename StopWanted>
    host::WaitEnd waitForWorker(TMyThread& worker, Finished finished, StopWanted stopWanted)
    {
        std::stop_source stop;
        const std::stop_callback stopsFetch(stop.get_token(), [&worker] { worker.stopFetch(); });
        return host::waitServingWindow(host_, workers_.busyChanged, stop, finished, stopWanted);
    }

    // Every fetch of the run has ended or was stopped; one still winding down
    // is waited for (and stopped, should the window be asked to close
    // meanwhile), its page discarded. Then the workers wait at their gates
    // again.
    void finishRowLoop()
    {
        for (TMyThread* worker : workers_.threads) {
            waitForWorker(
                *worker, [worker] { return !worker->busy(); }, [this] { return host_.closeRequested(); });
            worker->pause();
        }
    }

    const LookupSettings& settings_;
    rows::ContactRows& rows_;
    rows::Counters& counters_;
    const FetchWorkers& workers_;
    host::OperationHost& host_;
    int rowCount_ = 0;
    // The progress line's first figure: rows of this run with a clear address.
    int clearAddresses_ = 0;
    LookupResult result_;
    std::map<std::string, Answer> answered_;  // by prepared callsign
    KeptAnswersFile keptFile_;
    KeptAnswers kept_;
};

} // namespace

LookupResult lookUpRows(const LookupSettings& settings, rows::ContactRows& rows, rows::Counters& counters,
                        const FetchWorkers& workers, host::OperationHost& host)
{
    return LookupRun(settings, rows, counters, workers, host).run();
}

} // namespace tokoroya::lookup
