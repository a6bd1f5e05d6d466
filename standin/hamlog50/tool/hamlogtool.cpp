// hamlogtool: makes, inspects and locks the files of the log library
// stand-in. See usage() below.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/Csv.h"
#include "files/Generator.h"
#include "files/LogFiles.h"
#include "tool/Lock.h"

namespace {

using Arguments = std::vector<std::string>;

// Printed on stdout for --help and on stderr with every usage error.
constexpr const char* kUsage =
    "usage:\n"
    "  hamlogtool make-log CSV DIR [--qth-width N]   make DIR/HAMLOG.hdb from a UTF-8 CSV\n"
    "  hamlogtool make-master CSV DIR                make DIR/HAMLOG.mst from a UTF-8 CSV\n"
    "  hamlogtool dump-log DIR                       print DIR/HAMLOG.hdb as CSV\n"
    "  hamlogtool dump-master DIR                    print DIR/HAMLOG.mst as CSV\n"
    "  hamlogtool gen-log DIR N [--start yyyy/mm/dd] [--per-day K] [--seed S]\n"
    "                                                make DIR/HAMLOG.hdb with N synthetic contacts\n"
    "  hamlogtool lock DIR -- COMMAND [ARGS...]      run COMMAND while DIR is locked as in use\n"
    "\n"
    "CSV: a header row names the columns (CALL DATE TIME CODE GL QSL HIS MY FREQ MODE\n"
    "NAME QTH RMK1 RMK2 DEL for the log, CODE QTH KANA DEL for the master) in any\n"
    "order; other columns are ignored. In values \\xHH is one byte, \\\\ a backslash.\n";

// Kept apart from other exceptions so that main can answer a command-line mistake with status 2
// and the usage text, and a failure of the file work with status 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// from_chars accepts only plain decimal digits filling the whole text, so "12x", "", "-1", "+3"
// and anything above 4294967295 all throw.
std::uint32_t number(const std::string& text, const char* what)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        throw UsageError(std::string(what) + " must be a number: " + text);
    return value;
}

// Splits "--name value" options off the positional arguments.
struct Parsed {
    Arguments positional;
    std::vector<std::pair<std::string, std::string>> options;

    // When an option is given twice, the first occurrence wins.
    std::optional<std::string> option(std::string_view name) const
    {
        for (const auto& [key, value] : options) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }
};

Parsed parse(const Arguments& arguments, std::initializer_list<std::string_view> allowed)
{
    Parsed parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Anything not starting with "--" is positional, so positional arguments and options may
        // mix in any order.
        if (argument.rfind("--", 0) != 0) {
            parsed.positional.push_back(argument);
            continue;
        }
        if (std::find(allowed.begin(), allowed.end(), argument) == allowed.end())
            throw UsageError("unknown option " + argument);
        if (i + 1 >= arguments.size())
            throw UsageError(argument + " needs a value");
        // The next argument is always taken as the value, even when it starts with "--". For
        // example, "--seed --start" sets the seed text to "--start", which then fails in number.
        parsed.options.emplace_back(argument, arguments[++i]);
    }
    return parsed;
}

void expectCount(const Parsed& parsed, std::size_t count)
{
    if (parsed.positional.size() != count)
        throw UsageError("wrong number of arguments");
}

std::filesystem::path folder(const std::string& path)
{
    // Creates the folder and any missing parents; an existing folder is fine. A failure throws a
    // filesystem error, which main reports with status 1.
    std::filesystem::create_directories(path);
    return path;
}

int makeLog(const Arguments& arguments)
{
    const Parsed parsed = parse(arguments, {"--qth-width"});
    expectCount(parsed, 2);
    const auto width = parsed.option("--qth-width");
    // Parsed as unsigned, so a negative width fails in number. A width of 0 or above 254 is caught
    // here, before logFields could throw a DbfError and turn status 2 into status 1.
    const std::uint32_t qthWidth = width ? number(*width, "--qth-width") : hamlog::kDefaultQthWidth;
    if (qthWidth < 1 || qthWidth > hamlog::kMaxQthWidth)
        throw UsageError("--qth-width must be 1 to 254");
    hamlog::makeLogFromCsv(parsed.positional[0], folder(parsed.positional[1]), static_cast<int>(qthWidth));
    return 0;
}

int makeMaster(const Arguments& arguments)
{
    const Parsed parsed = parse(arguments, {});
    expectCount(parsed, 2);
    hamlog::makeMasterFromCsv(parsed.positional[0], folder(parsed.positional[1]));
    return 0;
}

int print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The status comes from the flush, so a failed write that shows up at the flush ends with
    // status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int dumpLog(const Arguments& arguments)
{
    const Parsed parsed = parse(arguments, {});
    expectCount(parsed, 1);
    return print(hamlog::logToCsv(hamlog::readLog(hamlog::logPath(parsed.positional[0]))));
}

int dumpMaster(const Arguments& arguments)
{
    const Parsed parsed = parse(arguments, {});
    expectCount(parsed, 1);
    return print(hamlog::masterToCsv(hamlog::readMaster(hamlog::masterPath(parsed.positional[0]))));
}

int genLog(const Arguments& arguments)
{
    const Parsed parsed = parse(arguments, {"--start", "--per-day", "--seed"});
    expectCount(parsed, 2);
    hamlog::GeneratorSettings settings;
    settings.count = number(parsed.positional[1], "N");
    if (const auto start = parsed.option("--start")) {
        const auto date = hamlog::parseCalendarDate(*start);
        if (!date)
            throw UsageError("--start must be a date yyyy/mm/dd: " + *start);
        settings.start = *date;
    }
    if (const auto perDay = parsed.option("--per-day"))
        settings.perDay = number(*perDay, "--per-day");
    // Checked after the option is read, so an explicit "--per-day 0" is refused.
    if (settings.perDay == 0)
        throw UsageError("--per-day must be at least 1");
    if (const auto seed = parsed.option("--seed"))
        settings.seed = number(*seed, "--seed");
    hamlog::generateLog(folder(parsed.positional[0]), settings);
    return 0;
}

int lock(const Arguments& arguments)
{
    // lock does not go through parse, so the command's own arguments may start with "--". For
    // example, "lock logs -- sleep 5" runs sleep 5 while logs is locked.
    if (arguments.size() < 3 || arguments[1] != "--")
        throw UsageError("lock needs DIR -- COMMAND");
    return hamlog::runLocked(arguments[0], Arguments(arguments.begin() + 2, arguments.end()));
}

} // namespace

int main(int argc, char** argv)
{
    const Arguments all(argv + 1, argv + argc);
    if (all.empty() || all[0] == "--help" || all[0] == "-h") {
        std::fputs(kUsage, all.empty() ? stderr : stdout);
        // With no arguments the usage is an error and the status is 2. Asked for with --help or
        // -h, it goes to stdout and the status is 0.
        return all.empty() ? 2 : 0;
    }
    const std::string& command = all[0];
    const Arguments arguments(all.begin() + 1, all.end());
    try {
        if (command == "make-log")
            return makeLog(arguments);
        if (command == "make-master")
            return makeMaster(arguments);
        if (command == "dump-log")
            return dumpLog(arguments);
        if (command == "dump-master")
            return dumpMaster(arguments);
        if (command == "gen-log")
            return genLog(arguments);
        if (command == "lock")
            return lock(arguments);
        throw UsageError("unknown command " + command);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "hamlogtool %s: %s\n\n%s", command.c_str(), error.what(), kUsage);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "hamlogtool %s: %s\n", command.c_str(), error.what());
        return 1;
    }
}
