#include "LicenceStandin.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "lookup/workers/WinHttpClient.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

namespace tokoroya::e2e {
namespace {

// A new client for each request. waitFor and start take an empty result to mean nothing answers on
// the port.
std::optional<lookup::HttpAnswer> fetch(const std::wstring& path)
{
    lookup::WinHttpClient client(L"tokoroya-e2e");
    return client.get(licenceBaseUrl() + path, {});
}

// Takes the text after the last colon, so a base address ending in ":8080" gives "8080"; with no
// colon the result is empty.
std::wstring portOf(const std::wstring& url)
{
    const auto colon = url.rfind(L':');
    return colon == std::wstring::npos ? L"" : url.substr(colon + 1);
}

// Polls every 50 ms until the answering state matches the one wanted, and returns false at the
// deadline. The default 20 s allows about 400 polls.
bool waitFor(bool answering, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fetch(L"/stats").has_value() == answering)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

std::wstring licenceBaseUrl() { return text::utf8ToWide(TOKOROYA_LICENCE_BASE_URL); }

// Wine's own call for this; it exists only under Wine, where these tests run.
std::wstring unixPath(const std::filesystem::path& windowsPath)
{
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const FARPROC address = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (!address)
        throw std::runtime_error("not running under Wine");
    const auto toUnix = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(address));
    char* path = toUnix(windowsPath.wstring().c_str());
    if (!path)
        throw std::runtime_error("no Unix path for " + windowsPath.string());
    std::wstring unix = text::utf8ToWide(path);
    // The buffer from Wine's call is released with HeapFree on the process heap once it has been
    // copied into the wide string.
    HeapFree(GetProcessHeap(), 0, path);
    return unix;
}

namespace {

// Each file becomes " --fixtures PATH". A name that does not start with '/' is taken from the
// source tree, e.g. "licence-lookup.csv" becomes TOKOROYA_SOURCE_DIR +
// "/tests/fixtures/e2e/licence-lookup.csv".
std::wstring fixtureArguments(const std::vector<std::string>& fixtureFiles)
{
    std::wstring arguments;
    const std::string folder = std::string(TOKOROYA_SOURCE_DIR) + "/tests/fixtures/e2e/";
    for (const auto& file : fixtureFiles)
        arguments += L" --fixtures " + text::utf8ToWide(file.front() == '/' ? file : folder + file);
    return arguments;
}

// Starts the stand-in program; a Linux program started through Wine takes
// its arguments as they are.
void startStandinProgram(const std::wstring& arguments)
{
    const char* program = std::getenv("TOKOROYA_LICENCE_STANDIN_PROGRAM");
    if (!program || !*program)
        throw std::runtime_error("TOKOROYA_LICENCE_STANDIN_PROGRAM names no licence stand-in");
    std::wstring commandLine = L"licence-standin" + arguments;
    // The Linux path gets Wine's Z: drive letter so that CreateProcessW can find it.
    const std::wstring executable = L"Z:" + text::utf8ToWide(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        throw std::runtime_error("cannot start the licence stand-in");
    // The process is not waited on or kept track of; it is stopped only through /shutdown in the
    // destructor.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

} // namespace

LicenceStandin::LicenceStandin(const std::vector<std::string>& fixtureFiles)
{
    start(fixtureArguments(fixtureFiles));
}

// The Started tag keeps this constructor, which takes ready-made arguments, apart from the public
// one that takes fixture files.
LicenceStandin::LicenceStandin(Started, const std::wstring& arguments) { start(arguments); }

std::unique_ptr<LicenceStandin> LicenceStandin::stalling(const std::string& mode)
{
    return std::unique_ptr<LicenceStandin>(new LicenceStandin(Started::WithArguments, L" --stall " + text::utf8ToWide(mode)));
}

std::unique_ptr<LicenceStandin> LicenceStandin::logging(const std::vector<std::string>& fixtureFiles,
                                                        const std::filesystem::path& requestLog)
{
    auto standin = std::unique_ptr<LicenceStandin>(
        new LicenceStandin(Started::WithArguments, fixtureArguments(fixtureFiles) + L" --log " + unixPath(requestLog)));
    standin->requestLog_ = requestLog;
    return standin;
}

// Each line of the log: the local time, the callsign, the kind of answer.
std::vector<std::string> LicenceStandin::requestedCallsigns() const
{
    std::vector<std::string> callsigns;
    if (!std::filesystem::exists(requestLog_))
        return callsigns;
    std::istringstream log(test::readFile(requestLog_));
    std::string time;
    std::string callsign;
    std::string kind;
    // Reads three whitespace-separated tokens per search and keeps the second, so each part of a
    // line must be free of spaces.
    while (log >> time >> callsign >> kind)
        callsigns.push_back(callsign);
    return callsigns;
}

std::unique_ptr<LicenceStandin> LicenceStandin::withTls(const TlsListener& tls)
{
    return std::unique_ptr<LicenceStandin>(new LicenceStandin(
        Started::WithArguments, fixtureArguments(tls.fixtureFiles) + L" --tls-port " + std::to_wstring(tls.port) + L" --certificate " +
        unixPath(tls.certificate) + L" --key " + unixPath(tls.key) + L" --tls-max-version " +
        text::utf8ToWide(tls.maxVersion)));
}

void LicenceStandin::start(const std::wstring& arguments)
{
    // The stand-in of the test before may still be ending after its
    // shutdown; anything else on the port is a fault of the set-up.
    if (fetch(L"/stats") && !waitFor(false))
        throw std::runtime_error("something already answers on the licence stand-in's port");
    // The port may still be held for a while by the stand-in of the test
    // before; one that cannot bind it ends at once, so start again, for up
    // to a minute and a half.
    for (int attempt = 0; attempt < 18; ++attempt) {
        // Each attempt puts the port and --exit-after 600 before the caller's arguments and waits
        // up to 5 s for an answer, for 18 attempts.
        startStandinProgram(L" --port " + portOf(licenceBaseUrl()) + L" --exit-after 600" + arguments);
        if (waitFor(true, std::chrono::seconds(5)))
            return;
    }
    throw std::runtime_error("the licence stand-in does not answer");
}

std::unique_ptr<LicenceStandin> LicenceStandin::makingCertificates(const std::filesystem::path& folder)
{
    return std::unique_ptr<LicenceStandin>(
        new LicenceStandin(Started::WithArguments, L" --make-certificates " + unixPath(folder)));
}

LicenceStandin::~LicenceStandin()
{
    fetch(L"/shutdown");
    waitFor(false);
}

std::string LicenceStandin::stats() const
{
    const auto answer = fetch(L"/stats");
    // No answer gives an empty body, so statsValue returns -1.
    return answer ? answer->body : std::string();
}

namespace {

int statsValue(const std::string& stats, const std::string& key)
{
    const auto at = stats.find(key + "=");
    // For key "requests" and a body holding "requests=4", atoi reads from just after the '=' and
    // gives 4. A missing key gives -1.
    return at == std::string::npos ? -1 : std::atoi(stats.c_str() + at + key.size() + 1);
}

} // namespace

// Each counter makes its own /stats request, so two counters read one after the other come from
// different moments.
int LicenceStandin::maxConcurrentRequests() const { return statsValue(stats(), "max_concurrent"); }

int LicenceStandin::requestCount() const { return statsValue(stats(), "requests"); }

int LicenceStandin::callsignCount() const { return statsValue(stats(), "callsigns"); }

} // namespace tokoroya::e2e
