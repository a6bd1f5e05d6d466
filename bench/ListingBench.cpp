// How long a listing of 1000 rows out of a 200,000-contact log takes in the
// headless window, from the date change to the summary line, compared with a
// plain client making the same log library calls over the same contacts
// without any window; and how long the window goes without pumping its
// messages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "TimingReporter.h"
#include "files/Generator.h"
#include "files/LogFiles.h"
#include "lookup/workers/HttpClient.h"
#include "loglib/LogLibrary.h"
#include "shell/TForm1.h"
#include "support/HeadlessWindow.h"
#include "support/PlainListing.h"
#include "ui/headless/Application.h"
#include "ui/headless/Controls.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

using tokoroya::bench::sized;

// A tiny run's log holds only the days around the period.
const std::uint32_t kContacts = sized<std::uint32_t>(200'000, 8'000);
constexpr std::uint32_t kPerDay = 200;
const std::chrono::year_month_day kLogStart = sized(std::chrono::year{2021} / 1 / 1, std::chrono::year{2022} / 2 / 25);
// A month well inside the log: more contacts than the listing may show.
constexpr std::chrono::year_month_day kPeriodStart = std::chrono::year{2022} / 3 / 1;
constexpr std::chrono::year_month_day kPeriodEnd = std::chrono::year{2022} / 3 / 31;
constexpr int kMaxRows = 1000;

// A HAMLOG folder of its own with the generated log, a master and the
// log library stand-in; removed at the end.
class BenchFolder {
public:
    BenchFolder()
        : folder_(std::filesystem::temp_directory_path() / ("tokoroya-listing-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder_);
        hamlog::GeneratorSettings settings;
        settings.count = kContacts;
        settings.start = {static_cast<int>(kLogStart.year()), static_cast<int>(static_cast<unsigned>(kLogStart.month())),
                          static_cast<int>(static_cast<unsigned>(kLogStart.day()))};
        settings.perDay = kPerDay;
        hamlog::generateLog(folder_, settings);
        hamlog::writeMaster(hamlog::masterPath(folder_), {{"100101", "TOKYO", "", false}});
        std::filesystem::copy_file(LISTING_BENCH_STANDIN, folder_ / "hamlog50.dll");
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string path(const char* name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

class NoHttpClient final : public tokoroya::lookup::HttpClient {
public:
    std::optional<tokoroya::lookup::HttpAnswer> get(const std::wstring&, std::stop_token) override { return std::nullopt; }
};

// The window in the bench folder, with the period switched on and its end set.
class BenchWindow {
public:
    explicit BenchWindow(const BenchFolder& folder)
    {
        application_.setProgramPath(std::filesystem::path(folder.path("tokoroya")).wstring());
        form_ = std::make_unique<tokoroya::shell::TForm1>(application_, [](int, auto&&...) {
            return std::unique_ptr<tokoroya::lookup::HttpClient>(std::make_unique<NoHttpClient>());
        });
        form_->FormCreate();
        control<tokoroya::ui::headless::CheckBox>(L"CheckBox2").click();
        control<tokoroya::ui::headless::DatePicker>(L"DateTimePicker2").pick(kPeriodEnd);
    }

    tokoroya::ui::headless::Application& application() { return application_; }
    void pickStart() { control<tokoroya::ui::headless::DatePicker>(L"DateTimePicker1").pick(kPeriodStart); }
    int listedRows() { return control<tokoroya::ui::headless::ListView>(L"ListView1").itemCount(); }
    // The last figure of the status line: the contacts of the period the
    // listing read.
    int periodContacts()
    {
        const std::wstring status = control<tokoroya::ui::headless::StatusBar>(L"StatusBar1").simpleText();
        return std::stoi(status.substr(status.rfind(L'／') + 1));
    }

private:
    template <class Control>
    Control& control(const std::wstring& name)
    {
        return tokoroya::test::controlNamed<Control>(*application_.mainForm(), name);
    }

    tokoroya::ui::headless::Application application_;
    std::unique_ptr<tokoroya::shell::TForm1> form_;
};

// Pump figures of one listing.
struct PumpFigures {
    double longestGapMs = 0;
    double beforeFirstPumpMs = 0;
    int pumps = 0;
};

struct Fixture {
    BenchFolder folder;
    BenchWindow window{folder};
    PumpFigures lastListing;
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

void ListingOfAThousandRows(benchmark::State& state)
{
    BenchWindow& window = fixture().window;
    PumpFigures& figures = fixture().lastListing;
    tokoroya::ui::headless::Application& application = window.application();
    for (auto _ : state) {
        std::optional<Clock::time_point> firstPump;
        application.resetPumpStatistics();
        application.onNextPump([&] { firstPump = Clock::now(); });
        const int pumpsBefore = application.pumpCount();

        const Clock::time_point changed = Clock::now();
        window.pickStart();

        figures.longestGapMs = Milliseconds(application.longestPumpGap()).count();
        figures.beforeFirstPumpMs = firstPump ? Milliseconds(*firstPump - changed).count() : 0;
        figures.pumps = application.pumpCount() - pumpsBefore;
    }
    if (window.listedRows() != kMaxRows)
        state.SkipWithError("the listing did not reach 1000 rows");
    state.counters["pumps"] = figures.pumps;
    state.counters["longest_gap_ms"] = figures.longestGapMs;
    state.counters["before_first_pump_ms"] = figures.beforeFirstPumpMs;
}

// The listing reads every contact it counts and the one after the last row.
void PlainClient(benchmark::State& state)
{
    Fixture& made = fixture();
    // A binding of its own to the library the window uses.
    tokoroya::loglib::LogLibrary library;
    if (!library.bind(made.folder.path("hamlog50.dll"))) {
        state.SkipWithError("the log library cannot be bound");
        return;
    }
    const auto& api = library.api();
    const int contacts = made.window.periodContacts() + 1;
    const std::string folder = made.folder.path("");
    for (auto _ : state) {
        if (tokoroya::test::plainListing(api, folder, static_cast<int>(kPeriodStart.year()),
                                         static_cast<int>(static_cast<unsigned>(kPeriodStart.month())),
                                         static_cast<int>(static_cast<unsigned>(kPeriodStart.day())), contacts)
            != contacts) {
            state.SkipWithError("the plain client did not read the listing's contacts");
            break;
        }
    }
    state.counters["contacts"] = contacts;
}

BENCHMARK(ListingOfAThousandRows)->Unit(benchmark::kMillisecond)->Iterations(sized(10, 1))->UseRealTime();
BENCHMARK(PlainClient)->Unit(benchmark::kMillisecond)->Iterations(sized(10, 1))->UseRealTime();

// The closing lines: the listing beside MakeIndex alone, and the pumps.
void printSummary(const tokoroya::bench::TimingReporter& timings)
{
    const auto listing = timings.seconds("ListingOfAThousandRows");
    const auto baseline = timings.seconds("PlainClient");
    if (!listing || !baseline)
        return;
    std::printf("listing of %d rows out of %u contacts, date change to summary line: %.1f ms\n", kMaxRows,
                kContacts, *listing * 1000);
    std::printf("baseline plain client, the same library calls over the same contacts: %.1f ms\n",
                *baseline * 1000);
    std::printf("ratio: %.2f (target at most 1.3)\n", *listing / *baseline);
    const PumpFigures& figures = fixture().lastListing;
    std::printf("message pumps during the listing: %d; longest gap between two: %.3f ms; "
                "from the date change to the first: %.1f ms\n",
                figures.pumps, figures.longestGapMs, figures.beforeFirstPumpMs);
}

} // namespace

int main(int argc, char** argv)
{
    return tokoroya::bench::runBenchmarks(
        argc, argv,
        [] {
            std::printf("generating a log of %u contacts...\n", kContacts);
            fixture();
        },
        printSummary);
}
