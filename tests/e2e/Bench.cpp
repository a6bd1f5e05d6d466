// End-to-end figures in the real window under Wine, each beside a baseline
// measured in the same run:
//   listing  1000 rows out of a 200,000-contact log, from the key that
//            changes the date to the summary line, beside a plain client
//            making the same log library calls over the same contacts
//            without a window; and, in runs of their own, the longest time
//            the window took to answer a message meanwhile; and
//            how soon the program ends when closed during the listing and
//            after a lookup (with Wine's wait for a window manager, which the
//            test bed's display lacks, kept out: see UnmanagedWindows.h);
//   lookup   300 rows against the licence stand-in answering at once, per
//            row, from the click to the final status line, beside a plain
//            client doing without a window what the program must do for
//            those rows: fetch the 300 pages one by one, read each, and
//            resolve the addresses through the same code resolution; the
//            difference is the window's own cost (hand-overs to the fetch
//            workers, pumping, painting, the kept answers);
//            the listing's figures and the lookup's are each the median of
//            five runs, each run beside its own baseline run, printed with
//            their spread, since two shared cores make a single run swing;
//   workflow list, look up and write back, per row;
//   reuse    a day of 300 contacts with 100 distinct callsigns: requests made
//            and time per row, beside the same day with 300 distinct ones;
//   kept     that day looked up again with every answer kept beside the
//            program: requests and time per row, beside its first lookup
//            with none kept;
//   backup   the copy of a 200,000-contact log that a write-back makes first,
//            beside a plain CopyFileW of the same file;
//   takeback "元に戻す" of 300 records, beside the write-back of the same
//            records.
// "e2e_bench backup takeback" runs only the figures named.
// With TOKOROYA_BENCH_TINY set (./run test) each runs once over a few rows,
// to show that it still runs; its figures then mean nothing.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "UnmanagedWindows.h"
#include "coderes/ResolveLocationCodes.h"
#include "files/Csv.h"
#include "files/Generator.h"
#include "files/LogFiles.h"
#include "loglib/LogLibrary.h"
#include "lookup/LicencePage.h"
#include "lookup/LicenceRequest.h"
#include "lookup/workers/PageText.h"
#include "lookup/workers/WinHttpClient.h"
#include "rows/ContactRows.h"
#include "rows/Counters.h"
#include "support/NoWindow.h"
#include "support/PlainListing.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

using namespace tokoroya;
using namespace tokoroya::e2e;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool tinyRun() { return std::getenv("TOKOROYA_BENCH_TINY") != nullptr; }
int sized(int full, int tiny) { return tinyRun() ? tiny : full; }

// How many times the listing and the lookup are measured.
int listingRuns() { return sized(5, 1); }
int lookupRuns() { return sized(5, 1); }

// The figures of repeated runs: their median and how far they spread.
class Runs {
public:
    void add(double value) { values_.push_back(value); }

    double median() const
    {
        std::vector<double> sorted = values_;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    double fastest() const { return *std::min_element(values_.begin(), values_.end()); }
    double last() const { return values_.back(); }

    // "0.412 s, median of 3 runs (0.398 0.412 0.431; spread 8%)": the runs
    // in their order, the spread as (highest - lowest) / median.
    std::string describe(double scale, const char* format, const char* unit) const
    {
        const auto [lowest, highest] = std::minmax_element(values_.begin(), values_.end());
        std::string text = formatted(format, median() * scale) + " " + unit + ", median of "
                           + std::to_string(values_.size()) + " runs (";
        for (std::size_t run = 0; run < values_.size(); ++run)
            text += (run ? " " : "") + formatted(format, values_[run] * scale);
        text += "; spread " + formatted("%.0f", (*highest - *lowest) / median() * 100) + "%)";
        return text;
    }

private:
    static std::string formatted(const char* format, double value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, value);
        return buffer;
    }

    std::vector<double> values_;
};

// The third number of " ログ更新対象 c／l／p...".
int periodCountOf(const std::wstring& summary)
{
    const std::size_t second = summary.find(L'／', summary.find(L'／') + 1);
    if (second == std::wstring::npos)
        throw std::runtime_error("no counts in the status line");
    return std::stoi(summary.substr(second + 1));
}

// Sends the window a message every few milliseconds from another thread and
// keeps the longest time it took to be answered.
class ResponsivenessProbe {
public:
    explicit ResponsivenessProbe(HWND window)
        : thread_([this, window] {
              while (!stop_) {
                  const auto start = Clock::now();
                  DWORD_PTR ignored = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
                  const auto took = Clock::now() - start;
                  if (took > longest_.load())
                      longest_ = took;
                  Sleep(2);
              }
          })
    {
    }
    ~ResponsivenessProbe()
    {
        stop_ = true;
        thread_.join();
    }
    double longestMilliseconds() const { return seconds(longest_.load()) * 1000.0; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<Clock::duration> longest_{Clock::duration::zero()};
    std::thread thread_;
};

struct WindowListing {
    double seconds = 0;
    double longestGapMs = 0;
    std::wstring summary;
};

// The program started in `folder` lists the period from 2021/01/01 to
// 2022/09/20: from the key that changes the date to the summary line. With
// `probed`, another thread asks the window for an answer every 2 ms
// meanwhile and the longest wait is kept; the time of such a run is not a
// figure, since the probe's messages cost the window time of their own.
WindowListing listInWindow(const HamlogFolder& folder, bool probed)
{
    ProgramUnderTest program(folder);
    click(program.control(L"CheckBox2"));
    sendDateChange(program.control(L"DateTimePicker2"), 2022, 9, 20);
    WindowListing listing;
    {
        std::optional<ResponsivenessProbe> probe;
        if (probed)
            probe.emplace(program.window());
        const auto start = sendDateChange(program.control(L"DateTimePicker1"), 2021, 1, 1);
        if (!program.waitUntil([&] { return program.status().find(L"１０００件") != std::wstring::npos; }))
            throw std::runtime_error("the listing did not reach 1000 rows: " + text::wideToUtf8(program.status()));
        listing.seconds = seconds(Clock::now() - start);
        if (probe)
            listing.longestGapMs = probe->longestMilliseconds();
    }
    listing.summary = program.status();
    program.close();
    return listing;
}

// The program started in `folder` lists the same period and is asked to
// close once the list holds 50 rows: seconds from the close request to the
// program's end.
double closeDuringListing(const HamlogFolder& folder)
{
    ProgramUnderTest program(folder);
    click(program.control(L"CheckBox2"));
    sendDateChange(program.control(L"DateTimePicker2"), 2022, 9, 20);
    sendDateChange(program.control(L"DateTimePicker1"), 2021, 1, 1);
    if (!program.waitUntil([&] { return program.rowCount() >= 50; }))
        throw std::runtime_error("the listing did not reach 50 rows");
    const auto start = Clock::now();
    program.close();
    return seconds(Clock::now() - start);
}

// The same library calls over the same `contacts` (those the listing counted
// and the one after its last row), without a window.
double listPlainly(const HamlogFolder& folder, int contacts)
{
    loglib::LogLibrary library;
    const std::string folderSjis = text::wideToSjis(folder.path().wstring()) + "\\";
    if (!library.bind(folderSjis + "hamlog50.dll"))
        throw std::runtime_error("cannot load hamlog50.dll");
    const auto start = Clock::now();
    const int read = test::plainListing(library.api(), folderSjis, 2021, 1, 1, contacts);
    const double plain = seconds(Clock::now() - start);
    if (read != contacts)
        throw std::runtime_error("the plain client did not read the listing's contacts");
    return plain;
}

void benchListing()
{
    HamlogFolder folder;
    folder.installProgram();
    folder.installLogLibrary();
    // A tiny log holds a few days, a little more than the listing shows.
    hamlog::GeneratorSettings settings;
    settings.count = static_cast<std::uint32_t>(sized(200000, 2400));
    settings.start = tinyRun() ? hamlog::CalendarDate{2021, 1, 1} : hamlog::CalendarDate{2020, 1, 1};
    settings.perDay = 200;
    settings.seed = 7;
    hamlog::generateLog(folder.path(), settings);
    folder.writeMaster(test::readFile(test::fixturesDir() / "e2e" / "master.csv"));

    Runs window;
    Runs plain;
    Runs longestGap;
    std::wstring summary;
    for (int run = 0; run < listingRuns(); ++run) {
        const WindowListing timed = listInWindow(folder, false);
        const WindowListing probed = listInWindow(folder, true);
        window.add(timed.seconds);
        longestGap.add(probed.longestGapMs);
        for (const std::wstring& each : {timed.summary, probed.summary}) {
            if (!summary.empty() && each != summary)
                throw std::runtime_error("two listings of the same period ended differently");
            summary = each;
        }
        plain.add(listPlainly(folder, periodCountOf(summary) + 1));
    }

    std::printf("listing of 1000 rows out of %u contacts, real window: %s\n  (%s)\n", settings.count,
                window.describe(1, "%.3f", "s").c_str(), text::wideToUtf8(summary).c_str());
    std::printf("  baseline plain client, same library calls over the same %d contacts: %s\n",
                periodCountOf(summary) + 1, plain.describe(1, "%.3f", "s").c_str());
    std::printf("  ratio of the medians %.2f (target at most 1.3); of the fastest runs %.2f\n",
                window.median() / plain.median(), window.fastest() / plain.fastest());
    std::printf("  longest wait for the window to answer during the listing (runs of their own): %s (target at most 50)\n",
                longestGap.describe(1, "%.1f", "ms").c_str());

    Runs closing;
    {
        const UnmanagedWindows unmanaged;
        for (int run = 0; run < sized(3, 1); ++run)
            closing.add(closeDuringListing(folder));
    }
    std::printf("  window closed during the listing: %s from the close request to the program's end\n",
                closing.describe(1000, "%.0f", "ms").c_str());
}

std::string callsign(int n)
{
    std::string call = "JA1";
    call += static_cast<char>('A' + n / 26 / 26 % 26);
    call += static_cast<char>('A' + n / 26 % 26);
    call += static_cast<char>('A' + n % 26);
    return call;
}

std::vector<std::string> distinctCallsigns(int count)
{
    std::vector<std::string> calls;
    for (int n = 0; n < count; ++n)
        calls.push_back(callsign(n));
    return calls;
}

// The folder gets the program, the log library, a log of `calls` on today's
// date a minute apart and the end-to-end master; `fixtures` (a Unix path)
// the licence service's answers: one of four addresses for every call.
void prepareDay(HamlogFolder& folder, const std::vector<std::string>& calls, const std::string& fixtures)
{
    const char* places[] = {"東京都千代田区", "東京都中央区", "愛知県名古屋市中区", "大阪府大阪市北区"};
    std::string licenceCsv;
    std::string logCsv = "CALL,DATE,TIME\n";
    const std::string date = dateText(today());
    for (std::size_t n = 0; n < calls.size(); ++n) {
        licenceCsv += calls[n] + ",address," + places[n % 4] + "\n";
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02dJ", static_cast<int>(n / 60 % 24), static_cast<int>(n % 60));
        logCsv += calls[n] + "," + date + "," + time + "\n";
    }
    test::writeFile("Z:" + fixtures, licenceCsv);
    folder.prepare(logCsv);
}

// Seconds per row for a plain client that does, without a window, what the
// program must do for the `rows` rows of the day in `folder`: each page
// fetched one by one and read, then the addresses resolved through the
// same code resolution (which makes the master's index first, as the
// program's does).
double lookUpPlainly(const HamlogFolder& folder, int rows)
{
    loglib::LogLibrary library;
    const std::string folderSjis = text::wideToSjis(folder.path().wstring()) + "\\";
    if (!library.bind(folderSjis + "hamlog50.dll"))
        throw std::runtime_error("cannot load hamlog50.dll");
    lookup::WinHttpClient client(text::utf8ToWide(std::string(lookup::licenceUserAgent)));
    const std::string base = text::wideToUtf8(licenceBaseUrl());
    rows::ContactRows contactRows;
    for (int n = 0; n < rows; ++n) {
        rows::ContactRow row;
        row.log.call = callsign(n);
        contactRows.add(std::move(row));
    }
    rows::Counters counters(contactRows);
    test::NoWindow host;

    const auto start = Clock::now();
    for (int n = 0; n < rows; ++n) {
        const std::string call = lookup::prepareCallsign(contactRows.at(n).log.call);
        const auto answer = client.get(text::utf8ToWide(lookup::licenceRequestUrl(base, call)), {});
        if (!answer)
            throw std::runtime_error("the plain fetch failed");
        lookup::LicencePage page = lookup::readLicencePage(lookup::pageTextFromBody(answer->body), call);
        if (page.verdict != lookup::Verdict::AddressFound)
            throw std::runtime_error("the plain client found no address");
        contactRows.setLookup(n, rows::Lookup::AddressFound, std::move(page.address));
    }
    const coderes::ResolutionRequest request{
        .folder = folderSjis, .markCodeOnlyRows = true, .noLicenceCount = 0, .busyCount = 0, .lookupStoppedAfter = {}};
    const coderes::ResolutionResult resolved =
        coderes::resolveLocationCodes(library, request, contactRows, counters, host);
    const double perRow = seconds(Clock::now() - start) / rows;
    if (resolved.end != coderes::ResolutionEnd::Finished || !resolved.codeFound)
        throw std::runtime_error("the plain client's code resolution found no code");
    return perRow;
}

// How long a step of the day (a lookup run, a write-back, a take-back) may
// take before the bench gives up.
constexpr std::chrono::minutes kStepPatience{5};

// Stops the bench when a step of the day ran out of patience.
void requireEnded(bool ended, ProgramUnderTest& program, const char* what)
{
    if (!ended)
        throw std::runtime_error(std::string(what) + " did not end: " + text::wideToUtf8(program.status()));
}

void waitForStatusText(ProgramUnderTest& program, const std::wstring& text, const char* what)
{
    requireEnded(program.waitUntil([&] { return program.statusHolds(text); }, kStepPatience), program, what);
}

// Seconds from the close request to the program's end, for a program that
// has just finished a lookup in `folder` (with its answers kept).
double closeAfterLookup(const HamlogFolder& folder)
{
    const UnmanagedWindows unmanaged;
    ProgramUnderTest program(folder);
    requireEnded(program.lookUp(kStepPatience), program, "the lookup run");
    const auto start = Clock::now();
    program.close();
    return seconds(Clock::now() - start);
}

// Each run looks up a day of its own, in a folder of its own, so that no run
// finds the answers an earlier one kept; the last run also writes the rows
// back, for the whole workflow's figure.
void benchLookupAndWorkflow()
{
    const int kRows = sized(300, 12);
    const std::string fixtures = "/tmp/tokoroya-bench-licence.csv";
    const std::vector<std::string> calls = distinctCallsigns(kRows);
    std::vector<std::unique_ptr<HamlogFolder>> folders;
    for (int run = 0; run < lookupRuns(); ++run) {
        folders.push_back(std::make_unique<HamlogFolder>());
        prepareDay(*folders.back(), calls, fixtures);
    }
    LicenceStandin standin({fixtures});

    Runs plain;
    Runs window;
    Runs own;
    for (int run = 0; run < lookupRuns(); ++run) {
        // Baseline: the same rows' work without a window, in the same folder
        // (the code resolution reads its master).
        plain.add(lookUpPlainly(*folders[static_cast<std::size_t>(run)], kRows));

        const auto listStart = Clock::now();
        ProgramUnderTest program(*folders[static_cast<std::size_t>(run)]);
        const double listed = seconds(Clock::now() - listStart);
        const auto lookupStart = Clock::now();
        requireEnded(program.lookUp(kStepPatience), program, "the lookup run");
        const double lookupRun = seconds(Clock::now() - lookupStart);
        window.add(lookupRun / kRows);
        own.add(lookupRun / kRows - plain.last());
        if (run + 1 < lookupRuns()) {
            program.close();
            continue;
        }

        std::printf("lookup over %d rows, real window: %s per row (from the click to the final line: the fetches,"
                    " the code resolution, the kept answers)\n",
                    kRows, window.describe(1000, "%.2f", "ms").c_str());
        std::printf("  baseline plain client, the same rows without a window (each page fetched one by one and read,"
                    " then the same code resolution): %s per row\n",
                    plain.describe(1000, "%.2f", "ms").c_str());
        std::printf("  ratio of the medians %.3f (target at most 1.05); of the fastest runs %.3f\n",
                    window.median() / plain.median(), window.fastest() / plain.fastest());
        std::printf("  the window's own cost (each run less its baseline): %.2f ms per row, median of %d runs\n",
                    own.median() * 1000, lookupRuns());

        const auto writeStart = Clock::now();
        requireEnded(program.writeBack(kStepPatience), program, "the write-back");
        const double writeBack = seconds(Clock::now() - writeStart);
        std::printf("whole workflow (start with listing, look up, write back) over %d rows: %.2f ms per row\n",
                    kRows, (listed + lookupRun + writeBack) * 1000 / kRows);
        std::printf("  of which write-back: %.2f ms per row; status: ", writeBack * 1000 / kRows);
        std::fflush(stdout);
        const std::string status = text::wideToUtf8(program.status());
        std::printf("%s\n", status.c_str());
        program.close();
    }
    Runs closing;
    for (int run = 0; run < sized(3, 1); ++run)
        closing.add(closeAfterLookup(*folders.front()));
    std::printf("window closed after a lookup: %s from the close request to the program's end\n",
                closing.describe(1000, "%.0f", "ms").c_str());
    DeleteFileA(("Z:" + fixtures).c_str());
}

// One lookup run over a day of `calls` in the real window: requests the
// stand-in served and seconds per row.
struct LookupFigures {
    int requests = 0;
    double perRow = 0;
};

// Starts the program in `folder`, runs one lookup and closes the program.
LookupFigures lookUpOnce(const HamlogFolder& folder, const LicenceStandin& standin, std::size_t rows)
{
    const int requestsBefore = standin.requestCount();
    ProgramUnderTest program(folder);
    const auto start = Clock::now();
    requireEnded(program.lookUp(kStepPatience), program, "the lookup run");
    LookupFigures figures;
    figures.perRow = seconds(Clock::now() - start) / static_cast<double>(rows);
    figures.requests = standin.requestCount() - requestsBefore;
    program.close();
    return figures;
}

LookupFigures lookUpDay(const std::vector<std::string>& calls)
{
    const std::string fixtures = "/tmp/tokoroya-bench-reuse.csv";
    HamlogFolder folder;
    prepareDay(folder, calls, fixtures);
    LicenceStandin standin({fixtures});
    const LookupFigures figures = lookUpOnce(folder, standin, calls.size());
    DeleteFileA(("Z:" + fixtures).c_str());
    return figures;
}

void benchLookupReuse()
{
    const int kRows = sized(300, 12);
    std::vector<std::string> repeated;
    std::vector<std::string> distinct;
    for (int n = 0; n < kRows; ++n) {
        repeated.push_back(callsign(n % (kRows / 3)));
        distinct.push_back(callsign(n));
    }
    const LookupFigures reused = lookUpDay(repeated);
    const LookupFigures baseline = lookUpDay(distinct);
    std::printf("lookup run over %d rows with %d distinct callsigns: %d requests, %.2f ms per row\n", kRows,
                kRows / 3, reused.requests, reused.perRow * 1000);
    std::printf("  baseline, %d distinct callsigns (nothing to reuse): %d requests, %.2f ms per row   ratio %.2f\n",
                kRows, baseline.requests, baseline.perRow * 1000, reused.perRow / baseline.perRow);
}

// The same day looked up twice in one folder: first with no answers kept
// beside the program, then, in the program started again, with every
// answer kept by the first run.
void benchKeptAnswers()
{
    const int kRows = sized(300, 12);
    const int distinct = kRows / 3;
    std::vector<std::string> calls;
    for (int n = 0; n < kRows; ++n)
        calls.push_back(callsign(n % distinct));
    const std::string fixtures = "/tmp/tokoroya-bench-kept.csv";
    HamlogFolder folder;
    prepareDay(folder, calls, fixtures);
    LicenceStandin standin({fixtures});
    const LookupFigures empty = lookUpOnce(folder, standin, calls.size());
    const LookupFigures kept = lookUpOnce(folder, standin, calls.size());
    DeleteFileA(("Z:" + fixtures).c_str());
    std::printf("lookup run over %d rows (%d callsigns), every answer kept from the run before: %d requests, %.2f ms"
                " per row\n",
                kRows, distinct, kept.requests, kept.perRow * 1000);
    std::printf("  baseline, the same day with no answers kept: %d requests, %.2f ms per row   ratio %.2f\n",
                empty.requests, empty.perRow * 1000, kept.perRow / empty.perRow);
}

// Waits until the status line holds `text`; throws with `what` otherwise.

void benchBackup()
{
    // A 200,000-contact log with today's one contact to write after it.
    HamlogFolder folder;
    folder.installProgram();
    folder.installLogLibrary();
    hamlog::GeneratorSettings settings;
    settings.count = static_cast<std::uint32_t>(sized(200000, 2400));
    settings.start = {2020, 1, 1};
    settings.perDay = 200;
    settings.seed = 7;
    hamlog::generateLog(folder.path(), settings);
    auto contacts = hamlog::readLog(hamlog::logPath(folder.path()));
    const std::string fixtures = "/tmp/tokoroya-bench-backup.csv";
    test::writeFile("Z:" + fixtures, callsign(0) + ",address,東京都千代田区\n");
    contacts.push_back(hamlog::contactsFromCsv("CALL,DATE,TIME\n" + callsign(0) + "," + dateText(today()) + ",09:00J\n")[0]);
    hamlog::writeLog(hamlog::logPath(folder.path()), contacts);
    folder.writeMaster(test::readFile(test::fixturesDir() / "e2e" / "master.csv"));
    const auto logSize = std::filesystem::file_size(hamlog::logPath(folder.path()));

    // Baseline: the same file copied by a plain CopyFileW.
    const auto plainTarget = folder.path() / "plain-copy.hdb";
    const auto plainStart = Clock::now();
    if (!CopyFileW(hamlog::logPath(folder.path()).wstring().c_str(), plainTarget.wstring().c_str(), TRUE))
        throw std::runtime_error("the plain copy failed");
    const double plain = seconds(Clock::now() - plainStart);
    DeleteFileW(plainTarget.wstring().c_str());

    LicenceStandin standin({fixtures});
    ProgramUnderTest program(folder);
    requireEnded(program.lookUp(kStepPatience), program, "the lookup run");
    double longestGap = 0;
    double copy = 0;
    program.startWriteBack();
    {
        ResponsivenessProbe probe(program.window());
        const auto start = Clock::now();
        // The copy ends where the first row is written.
        waitForStatusText(program, L"件数 1", "the write-back");
        copy = seconds(Clock::now() - start);
        longestGap = probe.longestMilliseconds();
    }
    DeleteFileA(("Z:" + fixtures).c_str());
    std::printf("backup copy of a %.1f MB log of %zu contacts before a write-back, real window: %.3f s "
                "(from OK to the first row written)\n",
                static_cast<double>(logSize) / 1e6, contacts.size(), copy);
    std::printf("  baseline plain CopyFileW of the same file: %.3f s   ratio %.2f\n", plain, copy / plain);
    std::printf("  longest wait for the window to answer during the copy: %.1f ms\n", longestGap);
}

void benchTakeBack()
{
    const int kRows = sized(300, 12);
    const std::string fixtures = "/tmp/tokoroya-bench-takeback.csv";
    const std::vector<std::string> calls = distinctCallsigns(kRows);
    HamlogFolder folder;
    prepareDay(folder, calls, fixtures);
    LicenceStandin standin({fixtures});
    ProgramUnderTest program(folder);
    requireEnded(program.lookUp(kStepPatience), program, "the lookup run");
    const std::string before = folder.dumpLog();

    const auto writeStart = Clock::now();
    requireEnded(program.writeBack(kStepPatience), program, "the write-back");
    const double writeBack = seconds(Clock::now() - writeStart);
    const std::string written = text::wideToUtf8(program.status());

    const auto takeBackStart = Clock::now();
    requireEnded(program.takeBack(kStepPatience), program, "the take-back");
    const double takeBack = seconds(Clock::now() - takeBackStart);
    const std::string takenBack = text::wideToUtf8(program.status());
    DeleteFileA(("Z:" + fixtures).c_str());
    if (folder.dumpLog() != before)
        throw std::runtime_error("the take-back did not give the log back");

    std::printf("take-back of %d records, real window: %.3f s, %.2f ms per record (with its copy, the journal and"
                " the listing after it): %s\n",
                kRows, takeBack, takeBack * 1000 / kRows, takenBack.c_str());
    std::printf("  baseline write-back of the same records: %.3f s, %.2f ms per record (%s)   ratio %.2f\n",
                writeBack, writeBack * 1000 / kRows, written.c_str(), takeBack / writeBack);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> chosen(argv + 1, argv + argc);
        const auto wanted = [&](const char* name) {
            return chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end();
        };
        if (wanted("listing"))
            benchListing();
        if (wanted("lookup"))
            benchLookupAndWorkflow();
        if (wanted("reuse"))
            benchLookupReuse();
        if (wanted("kept"))
            benchKeptAnswers();
        if (wanted("backup"))
            benchBackup();
        if (wanted("takeback"))
            benchTakeBack();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "e2e_bench: %s\n", error.what());
        return 1;
    }
}
