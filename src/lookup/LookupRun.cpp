// Button1Click, first half: every listed callsign is looked up at the licence
// search service, one fetch at a time, row r by worker (r mod 5) + 1.
#include <string>

#include "lookup/LicencePage.h"
#include "lookup/LicenceRequest.h"
#include "lookup/workers/TMyThread.h"
#include "shell/Columns.h"
#include "shell/TForm1.h"
#include "text/Codec.h"

namespace tokoroya::shell {
namespace {

using lookup::TMyThread;
using lookup::Verdict;

constexpr std::chrono::milliseconds kPumpInterval{10};
constexpr int kWorkerCount = 5;

// How one run of the row loop ended.
enum class RunEnd { AllRows, Aborted, ConnectionError, Maintenance, Closing };

// "%-4d"
std::wstring leftAligned4(int number)
{
    std::wstring text = std::to_wstring(number);
    if (text.size() < 4)
        text.append(4 - text.size(), L' ');
    return text;
}

bool isSuccessStatus(int httpStatus) { return httpStatus >= 200 && httpStatus < 300; }

class LookupRun {
public:
    explicit LookupRun(TForm1& form) : form_(form) {}

    void run()
    {
        start();
        const RunEnd end = lookUpRows();
        finishRowLoop();
        switch (end) {
        case RunEnd::AllRows:
        case RunEnd::Aborted:
            form_.resolveLocationCodes(rowCount_, noLicenceCount_, busyCount_);
            break;
        case RunEnd::ConnectionError:
            stopOnError(L" 免許情報ホストへの接続エラーです。");
            break;
        case RunEnd::Maintenance:
            stopOnError(L" 免許情報ホストが利用できません。 （ メンテナンス中？ ）");
            break;
        case RunEnd::Closing:
            form_.listBusy = false;
            form_.Panel1->setEnabled(true);
            break;
        }
    }

private:
    void start()
    {
        form_.Button1->setEnabled(false);
        form_.Button2->setEnabled(false);
        form_.Panel1->setEnabled(false);
        form_.listBusy = true;
        rowCount_ = form_.ListView1->itemCount();
        form_.checkedCount = 0;
        form_.abortRequested = false;
        for (auto& worker : form_.workers)
            worker->resume();
    }

    RunEnd lookUpRows()
    {
        for (int group = 0; group < rowCount_; group += kWorkerCount) {
            for (int slot = 0; slot < kWorkerCount && group + slot < rowCount_; ++slot) {
                const RunEnd end = lookUpRow(group + slot, *form_.workers[static_cast<std::size_t>(slot)]);
                if (end != RunEnd::AllRows)
                    return end;
            }
        }
        return RunEnd::AllRows;
    }

    RunEnd lookUpRow(int row, TMyThread& worker)
    {
        const std::string callsign = lookup::prepareCallsign(text::wideToSjis(form_.ListView1->text(row, colCall)));
        worker.start(lookup::licenceRequestUrl(form_.licenceBaseUrl, callsign));
        const bool handedOver = waitWhile([&] { return !worker.busy(); });
        worker.acknowledge();
        if (!handedOver)
            return RunEnd::Closing;
        if (form_.abortRequested)
            return abortDuringFetch(row, worker);

        // ESC ends the wait at once: the fetch is stopped and its page,
        // should it still come, discarded.
        if (!waitWhile([&] { return worker.busy() && !form_.abortRequested; }))
            return RunEnd::Closing;
        if (worker.busy())
            return abortDuringFetch(row, worker);
        const lookup::FetchResult fetched = worker.take();
        const std::string& page = fetched.PageText;
        const int statusCode = fetched.StatusCode;
        const int httpStatus = fetched.HttpStatus;
        if (!pumpOnce())
            return RunEnd::Closing;

        if (statusCode != 200)
            return RunEnd::ConnectionError;
        const RunEnd end = writeVerdict(row, page, callsign, httpStatus);
        if (end != RunEnd::AllRows)
            return end;

        form_.showStatus(form_.countsText() + L"    免許情報検索中... 件数 " + leftAligned4(row + 1) +
                         L"  ( ESCキー：検索強制終了 )");
        if (!pumpOnce())
            return RunEnd::Closing;
        if (form_.abortRequested)
            return abortFrom(row + 1);
        return RunEnd::AllRows;
    }

    RunEnd writeVerdict(int row, const std::string& page, const std::string& callsign, int httpStatus)
    {
        lookup::LicencePage answer = lookup::readLicencePage(page, callsign);
        if (answer.verdict == Verdict::Maintenance)
            return RunEnd::Maintenance;
        // An error page of the server says nothing about the station: taking
        // it as "no record" would later write that into a licensed station's
        // log entry.
        if (!isSuccessStatus(httpStatus))
            answer.verdict = Verdict::ServiceBusy;

        std::wstring cellText;
        switch (answer.verdict) {
        case Verdict::ServiceBusy:
            cellText = std::wstring(kBusyMarker);
            ++busyCount_;
            form_.ListView1->setChecked(row, false);
            break;
        case Verdict::NoRecord:
            cellText = std::wstring(kNoLicenceMarker);
            ++noLicenceCount_;
            form_.ListView1->setChecked(row, false);
            break;
        case Verdict::AddressFound:
            cellText = text::sjisToWide(answer.address);
            // An unclear address is shown, but written only if the user
            // ticks its row after reading it.
            if (answer.unclear)
                form_.ListView1->setChecked(row, false);
            else
                ++form_.checkedCount;
            break;
        case Verdict::Maintenance:
            break;
        }
        form_.ListView1->setText(row, colLicenceAddress, cellText);
        return RunEnd::AllRows;
    }

    RunEnd abortDuringFetch(int row, TMyThread& worker)
    {
        worker.stopFetch();
        return abortFrom(row);
    }

    // Rows from `firstUnread` on were not looked up in this run: none of
    // them may stay marked for writing.
    RunEnd abortFrom(int firstUnread)
    {
        for (int row = firstUnread; row < rowCount_; ++row)
            form_.ListView1->setChecked(row, false);
        return RunEnd::Aborted;
    }

    // Lets the window handle its messages; false once it was asked to close.
    bool pumpOnce()
    {
        form_.application().processMessages();
        return !form_.closeRequested();
    }

    // Waits while `condition` holds, handling the window's messages at least
    // every 10 ms and waking as soon as a worker signals. False when the
    // window was asked to close meanwhile.
    template <typename Condition>
    bool waitWhile(Condition condition)
    {
        while (condition()) {
            if (!pumpOnce())
                return false;
            if (!condition())
                break;
            form_.application().waitForSignalOrMessage(form_.workerSignal, kPumpInterval);
        }
        return true;
    }

    // A fetch stopped by an abort ends soon; one still in flight when the
    // window is asked to close (also while this waits) is stopped then. Its
    // page is discarded. Then the workers wait at their gates again.
    void finishRowLoop()
    {
        for (auto& worker : form_.workers) {
            while (worker->busy()) {
                if (form_.closeRequested())
                    worker->stopFetch();
                form_.application().processMessages();
                form_.application().waitForSignalOrMessage(form_.workerSignal, kPumpInterval);
            }
            worker->pause();
        }
    }

    void stopOnError(const std::wstring& message)
    {
        form_.showStatus(message);
        form_.listBusy = false;
        form_.Button1->setEnabled(true);
        form_.Panel1->setEnabled(true);
    }

    TForm1& form_;
    int rowCount_ = 0;
    std::int32_t noLicenceCount_ = 0;
    std::int32_t busyCount_ = 0;
};

} // namespace

void TForm1::Button1Click()
{
    runOperation(Operation::Lookup, [this] { LookupRun(*this).run(); });
}

} // namespace tokoroya::shell
