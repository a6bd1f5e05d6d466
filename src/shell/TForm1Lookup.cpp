// "無線局情報検索": the lookup run over every row, then the code resolution
// of what it found.
#include "coderes/ResolveLocationCodes.h"
#include "lookup/LookupRun.h"
#include "lookup/workers/TMyThread.h"
#include "platform/Clock.h"
#include "shell/TForm1.h"

namespace tokoroya::shell {

// Shift held while clicking asks every callsign again, whatever answers
// are kept.
void TForm1::Button1Click()
{
    const bool askAfresh = application_.shiftKeyDown();
    runOperation(Operation::Lookup, [this, askAfresh] { lookUpAndResolve(askAfresh); });
}

void TForm1::lookUpAndResolve(bool askAfresh)
{
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    application_.clearProgress();
    // What an earlier ログ更新 did was done to the proposals this run replaces.
    rows_.clearResults();

    lookup::FetchWorkers fetchWorkers{.threads = {}, .busyChanged = workerSignal};
    for (std::size_t k = 0; k < workers.size(); ++k)
        fetchWorkers.threads[k] = workers[k].get();
    const lookup::LookupSettings settings{
        .baseUrl = licenceBaseUrl,
        .programFolder = programFolder,
        .today = platform::todayLocal(),
        .askAfresh = askAfresh,
    };
    const lookup::LookupResult result = lookup::lookUpRows(settings, rows_, counters, fetchWorkers, *this);
    switch (result.end) {
    case lookup::LookupEnd::AllRows:
        resolveLocationCodes(result.noLicenceCount, result.busyCount, std::nullopt);
        break;
    case lookup::LookupEnd::Aborted:
        resolveLocationCodes(result.noLicenceCount, result.busyCount, result.rowsGoneThrough);
        break;
    case lookup::LookupEnd::ConnectionError:
    case lookup::LookupEnd::Maintenance:
        // The status line names the cause; the run may be started again.
        application_.setProgressError();
        Button1->setEnabled(true);
        break;
    case lookup::LookupEnd::Closing:
        application_.clearProgress();
        break;
    }
}

void TForm1::resolveLocationCodes(std::int32_t noLicenceCount, std::int32_t busyCount,
                                  std::optional<int> lookupStoppedAfter)
{
    const coderes::ResolutionRequest request{
        .folder = programFolder,
        .markCodeOnlyRows = CheckBox7->checked(),
        .noLicenceCount = noLicenceCount,
        .busyCount = busyCount,
        .lookupStoppedAfter = lookupStoppedAfter,
    };
    const coderes::ResolutionResult result =
        coderes::resolveLocationCodes(logLibrary, request, rows_, counters, *this);
    switch (result.end) {
    case coderes::ResolutionEnd::Finished:
        application_.clearProgress();
        Button2->setEnabled(result.codeFound && rows_.checkedCount() > 0);
        break;
    case coderes::ResolutionEnd::Failed:
        application_.setProgressError();
        Button2->setEnabled(false);
        break;
    case coderes::ResolutionEnd::Closing:
        break;
    }
    // Button1 stays disabled until the next listing.
}

} // namespace tokoroya::shell
