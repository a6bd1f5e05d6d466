#pragma once
// Google Benchmark's console output that also keeps each benchmark's real
// time per iteration, so a program can print its figure beside the baseline
// measured in the same run, and that says truly how the timed code was
// built.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tokoroya::bench {

// ./run test runs every benchmark once over a tiny input, with
// TOKOROYA_BENCH_TINY set, so that one that no longer builds, crashes or has
// lost its set-up shows; the figures of such a run mean nothing.
inline bool tinyRun() { return std::getenv("TOKOROYA_BENCH_TINY") != nullptr; }

// `full`, or `tiny` in a tiny run.
template <typename T>
T sized(T full, T tiny)
{
    return tinyRun() ? tiny : full;
}

// Debian builds Google Benchmark's library optimised but without NDEBUG, so
// the library warns "Library was built as DEBUG. Timings may be affected." in
// every program, whatever the program's own build: all the warning means is
// that the library's own checks are on. The timed code is the program's, so
// the program says how that was built instead, and keeps the warning where
// it is true of the program too.
inline constexpr const char* kLibraryDebugWarning = "Library was built as DEBUG";

inline bool builtOptimised()
{
#if defined(NDEBUG) && defined(__OPTIMIZE__)
    return true;
#else
    return false;
#endif
}

class TimingReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override
    {
        std::ostream& errors = GetErrorStream();
        std::ostringstream basic;
        SetErrorStream(&basic);
        const bool ok = ConsoleReporter::ReportContext(context);
        SetErrorStream(&errors);
        std::istringstream lines(basic.str());
        for (std::string line; std::getline(lines, line);) {
            if (builtOptimised() && line.find(kLibraryDebugWarning) != std::string::npos)
                line = "Timed code built optimised, without assertions (NDEBUG); Google Benchmark's library as "
                       "Debian built it, optimised with its own checks on.";
            errors << line << '\n';
        }
        return ok;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations > 0 && !run.error_occurred && run.run_type == Run::RT_Iteration)
                seconds_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }

    // Real seconds per iteration of the benchmark named `name`, if it ran.
    std::optional<double> seconds(const std::string& name) const
    {
        const auto found = seconds_.find(name);
        if (found == seconds_.end() || found->second <= 0)
            return std::nullopt;
        return found->second;
    }

private:
    std::map<std::string, double> seconds_;
};

// A benchmark program's main: `prepare` (e.g. generating its log) before the
// benchmarks, `summarise` after them, with the times they took.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& prepare,
                         const std::function<void(const TimingReporter&)>& summarise)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    prepare();
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    summarise(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace tokoroya::bench
