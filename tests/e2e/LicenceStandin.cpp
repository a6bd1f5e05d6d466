#include "LicenceStandin.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "lookup/workers/WinHttpClient.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

namespace tokoroya::e2e {
namespace {

std::optional<lookup::HttpAnswer> fetch(const std::wstring& path)
{
    lookup::WinHttpClient client(L"tokoroya-e2e");
    return client.get(licenceBaseUrl() + path);
}

std::wstring portOf(const std::wstring& url)
{
    const auto colon = url.rfind(L':');
    return colon == std::wstring::npos ? L"" : url.substr(colon + 1);
}

bool waitFor(bool answering)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fetch(L"/stats").has_value() == answering)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

std::wstring licenceBaseUrl() { return text::utf8ToWide(TOKOROYA_LICENCE_BASE_URL); }

LicenceStandin::LicenceStandin(const std::vector<std::string>& fixtureFiles)
{
    const char* program = std::getenv("TOKOROYA_LICENCE_STANDIN_PROGRAM");
    if (!program || !*program)
        throw std::runtime_error("TOKOROYA_LICENCE_STANDIN_PROGRAM names no licence stand-in");
    if (fetch(L"/stats"))
        throw std::runtime_error("something already answers on the licence stand-in's port");

    // A Linux program started through Wine takes its arguments as they are.
    std::wstring commandLine = L"licence-standin --port " + portOf(licenceBaseUrl()) + L" --exit-after 600";
    const std::string folder = std::string(TOKOROYA_SOURCE_DIR) + "/tests/e2e/";
    for (const auto& file : fixtureFiles)
        commandLine += L" --fixtures " + text::utf8ToWide(file.front() == '/' ? file : folder + file);
    const std::wstring executable = L"Z:" + text::utf8ToWide(program);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        throw std::runtime_error("cannot start the licence stand-in");
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (!waitFor(true))
        throw std::runtime_error("the licence stand-in does not answer");
}

LicenceStandin::~LicenceStandin()
{
    fetch(L"/shutdown");
    waitFor(false);
}

std::string LicenceStandin::stats() const
{
    const auto answer = fetch(L"/stats");
    return answer ? answer->body : std::string();
}

namespace {

int statsValue(const std::string& stats, const std::string& key)
{
    const auto at = stats.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(stats.c_str() + at + key.size() + 1);
}

} // namespace

int LicenceStandin::maxConcurrentRequests() const { return statsValue(stats(), "max_concurrent"); }

int LicenceStandin::requestCount() const { return statsValue(stats(), "requests"); }

} // namespace tokoroya::e2e
