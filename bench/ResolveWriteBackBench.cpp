// Time per row of the code resolution (1000 rows against a master of 20,000
// places) and of the write-back (1000 rows), each over the headless window
// and the log library stand-in, printed beside the one library call that a
// row cannot do without: an idx_search, a THW_update.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TimingReporter.h"
#include "support/WorkflowWindow.h"
#include "loglib/Blocks.h"
#include "loglib/LogLibrary.h"
#include "loglib/LogRecord.h"
#include "rows/Columns.h"
#include "rows/ContactRow.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
// GCC 12 takes the inlined std::string copies below, at -O3, for
// overlapping copies (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using tokoroya::test::WorkflowWindow;
using tokoroya::text::utf8ToSjis;

using tokoroya::bench::sized;

// Rows listed and resolved by each run.
const int kRows = sized(1000, 60);
// Places in the generated master.
const int kPlaces = sized(20000, 940);
// Must match the "24/07/01" date of every contact in makeLog.
constexpr std::chrono::year_month_day kDay = std::chrono::year{2024} / 7 / 1;

// Index 0 is Hokkaido, which placeName treats differently from the other prefectures.
constexpr std::array<const char*, 47> kPrefectures = {
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県", "栃木県", "群馬県",
    "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県", "石川県", "福井県", "山梨県", "長野県",
    "岐阜県", "静岡県", "愛知県", "三重県", "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県",
    "鳥取県", "島根県", "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県", "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県",
};
constexpr std::array<const char*, 30> kNameParts = {
    "青", "赤", "川", "山", "田", "中", "本", "東", "西", "南", "北", "大", "小", "上", "下",
    "新", "古", "松", "竹", "梅", "花", "森", "林", "石", "井", "高", "広", "長", "平", "原",
};

// The index is taken modulo 30, so any non-negative index picks a part.
std::string part(int index) { return utf8ToSjis(kNameParts[static_cast<std::size_t>(index % 30)]); }

// Place `index` of the master: every 47th one in Hokkaido, written with its
// subprefecture after the district as the master writes it.
std::string placeName(int index)
{
    // Index 48 gives prefecture 1 and number 1, so "青森県" + "赤" + "青" + "市"; index 47 gives a
    // Hokkaido name built from part(0) and part(1).
    const int prefecture = index % 47;
    const int number = index / 47;
    // Only Hokkaido names carry the "(振興)" form and end in 町; every other generated name ends in
    // 市.
    if (prefecture == 0)
        return utf8ToSjis("北海道") + part(number / 30) + utf8ToSjis("郡(振興)") + part(number) + utf8ToSjis("町");
    // The pair part(number), part(number/30) differs for every number below 900; the full run's
    // largest number is 19999/47 = 425.
    return utf8ToSjis(kPrefectures[static_cast<std::size_t>(prefecture)]) + part(number) + part(number / 30)
           + utf8ToSjis("市");
}

std::vector<hamlog::MasterPlace> makeMaster()
{
    std::vector<hamlog::MasterPlace> places;
    for (int index = 0; index < kPlaces; ++index) {
        char code[16];
        // Codes are the index zero-padded to six digits, so index 42 has code "000042".
        std::snprintf(code, sizeof code, "%06d", index);
        places.push_back({code, placeName(index), "", false});
    }
    return places;
}

// kRows contacts on one day, every one listed checked.
std::vector<hamlog::LogContact> makeLog()
{
    std::vector<hamlog::LogContact> contacts;
    for (int row = 0; row < kRows; ++row) {
        // Row 999 gives 'B' (999/676), 'M' (38 % 26 = 12) and 'L' (999 % 26 = 11), so JA1BML;
        // calls stay distinct for every row below 17576.
        const std::string call = std::string("JA1") + static_cast<char>('A' + row / 676)
                                 + static_cast<char>('A' + row / 26 % 26) + static_cast<char>('A' + row % 26);
        char time[16];
        // Hours are row/60 and minutes row%60, so row 999 gets "1639J"; 1000 rows stay within hour
        // 16.
        std::snprintf(time, sizeof time, "%02d%02dJ", row / 60, row % 60);
        contacts.push_back(tokoroya::test::plainContact(call, "24/07/01", time));
    }
    return contacts;
}

// What the lookup found for row `row`: mostly places of the master, some
// Hokkaido places found through their district, some places the master
// lacks, some rows without a licence record.
std::wstring addressFor(int row)
{
    using tokoroya::text::sjisToWide;
    // With 20000 places, row 1 picks place 7919 and row 2 picks 15838.
    const int pick = row * 7919 % kPlaces;
    switch (row % 10) {
    // The district is written without "(振興)", so the text differs from the master's own form;
    // number is taken modulo kPlaces/47 to stay within the Hokkaido places generated.
    case 6: {
        const int number = row * 31 % (kPlaces / 47);
        return sjisToWide(utf8ToSjis("北海道") + part(number / 30) + utf8ToSjis("郡") + part(number) + utf8ToSjis("町"));
    }
    // Generated names other than Hokkaido's all end in 市, so these two addresses cannot match any
    // place in the master.
    case 7:
        return L"東京都無番地町";
    case 8:
        return L"長野県無番地村";
    case 9:
        // Every row with row % 10 == 9 gets the no-licence marker instead of an address.
        return sjisToWide(std::string(tokoroya::rows::kNoLicenceMarker));
    default:
        // A pick that lands on a Hokkaido index is moved to the next index, so the default rows
        // always get a name outside Hokkaido.
        return sjisToWide(placeName(pick % 47 == 0 ? pick + 1 : pick));
    }
}

// Each benchmark gets a fresh window with the day listed; it throws rather than measure a listing
// that lacks rows.
std::unique_ptr<WorkflowWindow> listedWindow()
{
    auto window = std::make_unique<WorkflowWindow>();
    window->writeLog(makeLog());
    window->writeMaster(makeMaster());
    window->installLibrary();
    window->open();
    window->listDay(kDay);
    // Throwing here ends the benchmark before timing begins.
    if (window->list().itemCount() != kRows)
        throw std::runtime_error("the benchmark log did not list every row");
    return window;
}

// Only resolve() is timed; setting the addresses and counting the results happen while timing is
// paused.
void BM_CodeResolution(benchmark::State& state)
{
    const auto window = listedWindow();
    std::vector<std::wstring> addresses;
    for (int row = 0; row < kRows; ++row)
        addresses.push_back(addressFor(row));
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->setAddresses(addresses);
        state.ResumeTiming();
        window->resolve();
        state.PauseTiming();
        found = 0;
        for (int row = 0; row < kRows; ++row)
            found += window->cell(row, tokoroya::rows::colFoundCode).empty() ? 0 : 1;
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["found"] = found;
}

// A write-back that would leave a record as it is writes nothing, so each
// run gives every row a place and a code other than the run before wrote.
void BM_WriteBack(benchmark::State& state)
{
    const auto window = listedWindow();
    // Answers yes to any confirmation the write-back asks for, so that Button2Click goes on to
    // write.
    window->application().setConfirmAnswer(true);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int row = 0; row < kRows; ++row) {
            // The argument stays within 0..8, so no row gets the no-licence marker; row 5 gets
            // addressFor(5) in even runs and addressFor(6) in odd ones.
            window->setLicenceAddress(row, addressFor((row + run % 2) % 9));
            // Even runs write "100101" and odd runs "100102", so every record changes from one run
            // to the next.
            window->setFoundCode(row, run % 2 ? L"100102" : L"100101");
        }
        ++run;
        state.ResumeTiming();
        window->form().Button2Click();
    }
    // With 1000 rows, the status line must contain "件数 1000 】".
    if (window->status().find(L"件数 " + std::to_wstring(kRows) + L" 】") == std::wstring::npos)
        state.SkipWithError("not every row was written");
    state.counters["rows"] = kRows;
}

// The stand-in bound directly, with the benchmark's log and master open.
class DirectLibrary {
public:
    // Its own temporary folder holds the same log and master as the window, with an index over the
    // master's QTH field.
    DirectLibrary()
    {
        hamlog::writeLog(hamlog::logPath(folder_.path()), makeLog());
        hamlog::writeMaster(hamlog::masterPath(folder_.path()), makeMaster());
        const std::string base = folder_.folderWithSeparator();
        if (!library_.bind(tokoroya::test::standinLibraryPath().string()))
            throw std::runtime_error("the stand-in cannot be bound");
        const auto& api = library_.api();
        if (api.MakeIndex((base + "HAMLOG.mst").c_str(), "QTH", (base + "Qth.Ndx").c_str()) != 0
            || api.HamlogOpen(0, database_.data(), (base + "HAMLOG").c_str(), 1) != 0)
            throw std::runtime_error("the stand-in cannot open the benchmark's files");
        // The constructor closes the database itself before throwing, because a constructor that
        // throws never runs its destructor.
        if (api.idx_open((base + "Qth.Ndx").c_str(), index_.data()) != 0) {
            api.HamlogClose(database_.data(), 0);
            throw std::runtime_error("the stand-in cannot open the index");
        }
    }
    // Closes the index and then the database, the reverse of the order they were opened in.
    ~DirectLibrary()
    {
        library_.api().idx_close(index_.data());
        library_.api().HamlogClose(database_.data(), 0);
    }
    DirectLibrary(const DirectLibrary&) = delete;
    DirectLibrary& operator=(const DirectLibrary&) = delete;

    const tokoroya::loglib::EntryPoints& api() const { return library_.api(); }
    std::string folder() const { return folder_.folderWithSeparator(); }
    tokoroya::loglib::DatabaseBlock& database() { return database_; }
    tokoroya::loglib::IndexBlock& index() { return index_; }

private:
    tokoroya::test::TempDir folder_;
    tokoroya::loglib::LogLibrary library_;
    tokoroya::loglib::DatabaseBlock database_;
    tokoroya::loglib::IndexBlock index_;
};

// Each iteration times one idx_search on the index DirectLibrary keeps open, cycling through kRows
// keys.
void BM_IdxSearchAlone(benchmark::State& state)
{
    DirectLibrary direct;
    std::vector<std::string> keys;
    for (int row = 0; row < kRows; ++row)
        keys.push_back(tokoroya::text::wideToSjis(addressFor(row % 10 < 6 ? row : 0)));
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& key = keys[next++ % keys.size()];
        benchmark::DoNotOptimize(
            direct.api().idx_search(direct.index().data(), key.c_str(), static_cast<std::int32_t>(key.size())));
    }
}

// What every resolution run does before its first row: the index over the
// master rebuilt, the database and the index opened, and both closed again.
void BM_PreparationAlone(benchmark::State& state)
{
    // These blocks are separate from the ones DirectLibrary keeps open, so every iteration runs
    // the whole rebuild, open and close cycle on its own.
    DirectLibrary direct;
    const auto& api = direct.api();
    const std::string base = direct.folder();
    auto database = std::make_unique<tokoroya::loglib::DatabaseBlock>();
    tokoroya::loglib::IndexBlock index;
    for (auto _ : state) {
        if (api.MakeIndex((base + "HAMLOG.mst").c_str(), "QTH", (base + "Qth.Ndx").c_str()) != 0
            || api.HamlogOpen(0, database->data(), (base + "HAMLOG").c_str(), 1) != 0
            || api.idx_open((base + "Qth.Ndx").c_str(), index.data()) != 0) {
            state.SkipWithError("the stand-in cannot open the benchmark's files");
            break;
        }
        // Closes both so that the next iteration can rebuild the index file and open it again.
        api.idx_close(index.data());
        api.HamlogClose(database->data(), 0);
    }
}

// Times one THW_update of the same record, against buffers prepared once from a single read.
void BM_ThwUpdateAlone(benchmark::State& state)
{
    DirectLibrary direct;
    const auto& api = direct.api();
    // Record 500 in the full run and 30 in the tiny run, both inside the log.
    const std::int32_t kRecord = kRows / 2;
    auto savedCopy = std::make_unique<tokoroya::loglib::DatabaseBlock>();
    auto recordRead = std::make_unique<tokoroya::loglib::LogRecordBuffer>();
    if (api.THW_readv(direct.database().data(), kRecord, recordRead->data()) != 0) {
        state.SkipWithError("the record cannot be read");
        return;
    }
    // The buffers are prepared once; every iteration then repeats the same update against them.
    tokoroya::loglib::prepareUpdateBuffers(direct.database().data(), savedCopy->data(), recordRead->data());
    for (auto _ : state) {
        std::int32_t seventeen = 17;
        if (api.THW_update(direct.database().data(), savedCopy->data(), kRecord, 16, &seventeen) != 0) {
            state.SkipWithError("the stand-in refused the update");
            break;
        }
    }
}

// These benchmarks set no iteration count, so the library chooses it for each one.
BENCHMARK(BM_CodeResolution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdxSearchAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreparationAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThwUpdateAlone)->Unit(benchmark::kMicrosecond);

using tokoroya::bench::TimingReporter;

double microseconds(double seconds) { return seconds * 1e6; }

// The per-row figure of `perRun` beside `baseline`.
void printRatio(const TimingReporter& timings, const char* what, const std::string& perRun, const char* baselineWhat,
                const std::string& baseline)
{
    // Spreads the run time over kRows: a 50 ms run over 1000 rows gives 50 µs per row, and against
    // 5 µs for the call alone the ratio is 10.
    const auto run = timings.seconds(perRun);
    const auto base = timings.seconds(baseline);
    if (!run || !base)
        return;
    const double perRow = microseconds(*run) / kRows;
    std::printf("%s: %.1f us per row; %s alone: %.1f us; ratio %.1f\n", what, perRow, baselineWhat,
                microseconds(*base), perRow / microseconds(*base));
}

// The share of a resolution run that its preparation takes.
void printPreparation(const TimingReporter& timings, const std::string& perRun, const std::string& preparation)
{
    // The per-row time of the rows alone is (run − preparation) / kRows; the preparation is also
    // shown in milliseconds per run.
    const auto run = timings.seconds(perRun);
    const auto prepare = timings.seconds(preparation);
    if (!run || !prepare)
        return;
    std::printf("  of which the preparation (index over the master rebuilt, files opened): %.1f ms per run, "
                "%.1f us per row; the rows alone: %.1f us per row\n",
                microseconds(*prepare) / 1000, microseconds(*prepare) / kRows,
                (microseconds(*run) - microseconds(*prepare)) / kRows);
}

} // namespace

int main(int argc, char** argv)
{
    // The setup does nothing, because each benchmark builds its own window or library; the closing
    // lambda prints three summaries.
    return tokoroya::bench::runBenchmarks(argc, argv, [] {}, [](const TimingReporter& timings) {
        printRatio(timings, "code resolution (1000 rows, 20000 places)", "BM_CodeResolution", "idx_search",
                   "BM_IdxSearchAlone");
        printPreparation(timings, "BM_CodeResolution", "BM_PreparationAlone");
        printRatio(timings, "write-back (1000 rows)", "BM_WriteBack", "THW_update", "BM_ThwUpdateAlone");
    });
}
