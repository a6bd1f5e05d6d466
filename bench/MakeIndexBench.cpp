// How long the log library stand-in takes to rebuild the date index of a
// large log and read the first 1000 contacts in index order, as a listing
// does, compared with sorting the same keys in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "TimingReporter.h"
#include "files/Dbf.h"
#include "files/Generator.h"
#include "files/IndexFile.h"
#include "files/LogFiles.h"

extern "C" {
std::int32_t MakeIndex(const char* dataFile, const char* keyExpression, const char* indexFile);
std::int32_t HamlogOpen(std::int32_t zero, void* block, const char* baseName, std::int32_t one);
std::int32_t HamlogClose(void* block, std::int32_t zero);
std::int32_t idx_open(const char* indexFile, void* index);
std::int32_t idx_close(void* index);
std::int32_t idx_search(void* index, const char* key, std::int32_t keyLength);
std::int32_t idx_next(void* index);
std::int32_t THW_readv(void* block, std::int32_t record, void* buffer);
}

namespace {

using tokoroya::bench::sized;

// A tiny run's log begins just before the day the page starts at.
const std::uint32_t kContacts = sized<std::uint32_t>(1'000'000, 5'000);
// Each day gets 500 contacts, so the tiny run's 5000 contacts cover ten days from 2021/5/30, and
// at least 1000 of them fall on or after the day the page starts.
constexpr std::uint32_t kPerDay = 500;
// Contacts each iteration reads in index order; if fewer than this are read, the run is reported
// as an error.
constexpr int kPageSize = 1000;

using DateTimeKey = std::array<unsigned char, 10>;

// A generated log in a folder of its own, removed at the end.
class BenchLog {
public:
    // Generates the log once, then reads every record back and builds its DATE+TIME key, so the
    // in-memory sort works on the same keys the index is built from.
    BenchLog()
        : folder_(std::filesystem::temp_directory_path() / ("tokoroya-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder_);
        hamlog::GeneratorSettings settings;
        settings.count = kContacts;
        settings.start = sized(hamlog::CalendarDate{2020, 1, 1}, hamlog::CalendarDate{2021, 5, 30});
        settings.perDay = kPerDay;
        hamlog::generateLog(folder_, settings);
        hamlog::writeMaster(hamlog::masterPath(folder_), {{"100101", "TOKYO", "", false}});

        // The table is opened a second time here only to collect keys; MakeIndex later reads the
        // same data file by its own path.
        const hamlog::DbfTable table = hamlog::DbfTable::open(hamlog::logPath(folder_));
        const auto expression = hamlog::KeyExpression::parse("DATE+TIME", table.fields());
        std::string record;
        std::string key;
        keys_.reserve(table.recordCount());
        // Record numbers start at 1 and run up to recordCount inclusive.
        for (std::uint32_t number = 1; number <= table.recordCount(); ++number) {
            table.readRecord(number, record);
            key.clear();
            expression->appendKey(record, key);
            // The array is zero-initialised, so a key shorter than ten bytes is padded with zeros;
            // the copy needs the key to be at most ten bytes long.
            DateTimeKey fixed{};
            std::copy(key.begin(), key.end(), fixed.begin());
            keys_.push_back(fixed);
        }
    }
    // The error_code overload of remove_all reports a failed removal instead of throwing, so the
    // destructor cannot throw.
    ~BenchLog()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchLog(const BenchLog&) = delete;
    BenchLog& operator=(const BenchLog&) = delete;

    std::string path(const char* name) const { return (folder_ / name).string(); }
    const std::vector<DateTimeKey>& keys() const { return keys_; }

private:
    std::filesystem::path folder_;
    std::vector<DateTimeKey> keys_;
};

// The function-local static builds the log on the first call only; main's setup makes that call
// before any benchmark runs, so generating the log is never timed.
const BenchLog& benchLog()
{
    static const BenchLog log;
    return log;
}

// Each iteration times the whole cycle: rebuild the index, open the database and the index, read
// one page, close both.
void MakeIndexAndReadFirstPage(benchmark::State& state)
{
    const BenchLog& log = benchLog();
    const std::string dataFile = log.path("HAMLOG.hdb");
    const std::string indexFile = log.path("DateTime.Ndx");
    const std::string base = log.path("HAMLOG");
    // These blocks are handed to the library as raw memory and are reused by every iteration.
    alignas(8) std::array<unsigned char, 3927> block{};
    alignas(8) std::array<unsigned char, 272> index{};
    alignas(8) std::array<unsigned char, 857> record{};
    const char start[4] = {20, 21, 6, 1};  // 2021/06/01, inside the log
    for (auto _ : state) {
        // MakeIndex must come first, because idx_open opens the file it writes; a non-zero result
        // from any of the three calls ends the run.
        if (MakeIndex(dataFile.c_str(), "DATE+TIME", indexFile.c_str()) != 0 ||
            HamlogOpen(0, block.data(), base.c_str(), 1) != 0 || idx_open(indexFile.c_str(), index.data()) != 0) {
            state.SkipWithError("the stand-in refused the log");
            break;
        }
        int read = 0;
        // The search starts at the first key at or after the four-byte date prefix; idx_next
        // yields the following record numbers, and 0 ends the walk early.
        for (std::int32_t r = idx_search(index.data(), start, 4); r != 0 && read < kPageSize; r = idx_next(index.data()))
            read += THW_readv(block.data(), r, record.data()) == 0 ? 1 : 0;
        idx_close(index.data());
        HamlogClose(block.data(), 0);
        if (read != kPageSize)
            state.SkipWithError("fewer contacts than a page");
        // Keeps the reads into the record buffer from being optimised away.
        benchmark::DoNotOptimize(record);
    }
    // Items are counted as every contact indexed, not just the page read, so the rate compares
    // directly with the sort's.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kContacts);
}

// The baseline copies the keys while timing is paused and times only std::sort.
void SortKeysInMemory(benchmark::State& state)
{
    const std::vector<DateTimeKey>& keys = benchLog().keys();
    std::vector<DateTimeKey> work;
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is restored each iteration because the previous sort left work already sorted.
        work = keys;
        state.ResumeTiming();
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kContacts);
}

// UseRealTime measures wall-clock time, so the time the library spends on file I/O counts.
BENCHMARK(MakeIndexAndReadFirstPage)->Unit(benchmark::kMillisecond)->Iterations(sized(3, 1))->UseRealTime();
BENCHMARK(SortKeysInMemory)->Unit(benchmark::kMillisecond)->Iterations(sized(5, 1))->UseRealTime();

// The closing lines: the measured figure beside the baseline.
void printRatio(const tokoroya::bench::TimingReporter& timings)
{
    // The ratio is printed only when both benchmarks reported a time.
    const auto measured = timings.seconds("MakeIndexAndReadFirstPage");
    const auto baseline = timings.seconds("SortKeysInMemory");
    if (!measured || !baseline)
        return;
    std::printf("MakeIndex DATE+TIME over %u contacts + open + first %d contacts in index order: %.1f ms\n",
                kContacts, kPageSize, *measured * 1000);
    std::printf("baseline std::sort of the same %u keys in memory: %.1f ms\n", kContacts, *baseline * 1000);
    // A ratio above 1 means rebuilding and reading the index took longer than sorting the keys in
    // memory.
    std::printf("ratio: %.2f\n", *measured / *baseline);
}

} // namespace

int main(int argc, char** argv)
{
    // The setup lambda generates the log before any timing starts; printRatio runs once all
    // benchmarks are done.
    return tokoroya::bench::runBenchmarks(
        argc, argv,
        [] {
            std::printf("generating a log of %u contacts...\n", kContacts);
            benchLog();
        },
        printRatio);
}
