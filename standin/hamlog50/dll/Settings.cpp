/*
 * Reads the test settings from the process environment on every call, so a change between calls
 * takes effect at once. version() parses a hexadecimal number, failing() applies failingIn() to
 * HAMLOG50_FAIL, and journalCheckReport() gives the report path unless the variable is blank.
 */
#include "dll/Settings.h"

#include <charconv>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace hamlog::settings {
namespace {

// The library may carry its own C runtime, so on Windows the process
// environment is asked directly.
std::optional<std::string> environment(const char* name)
{
#ifdef _WIN32
    char buffer[4096];
    // A result of 0 means the variable could not be read. A result at or above the buffer size
    // means the value did not fit, and such a value is treated as unset.
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return std::nullopt;
    return std::string(buffer, length);
#else
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
#endif
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::int32_t version()
{
    const auto text = environment("HAMLOG50_VERSION");
    if (!text)
        return kDefaultVersion;
    std::string_view digits = trim(*text);
    // Only a 0x or 0X prefix is dropped, so after trimming, " 0x50400 " and "50400" both give
    // 0x50400.
    if (digits.substr(0, 2) == "0x" || digits.substr(0, 2) == "0X")
        digits.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Any text that is not all hexadecimal digits, an empty text, or a number too large for 32
    // bits falls back to kDefaultVersion.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty())
        return kDefaultVersion;
    return static_cast<std::int32_t>(value);
}

bool failingIn(std::string_view setting, std::string_view entry, std::optional<std::int64_t> record)
{
    while (!setting.empty()) {
        const std::size_t comma = setting.find(',');
        const std::string_view item = trim(setting.substr(0, comma));
        // The last item has no comma after it and takes the rest of the setting.
        setting = comma == std::string_view::npos ? std::string_view{} : setting.substr(comma + 1);

        const std::size_t colon = item.find(':');
        // The name before the colon must equal the entry exactly, case included. Other items are
        // skipped, so later ones are still checked.
        if (trim(item.substr(0, colon)) != entry)
            continue;
        if (colon == std::string_view::npos)
            return true;
        const std::string_view number = trim(item.substr(colon + 1));
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // An item with a number matches only when a record is given and the whole number parses to
        // it. With "THW_update:3", a call for record 3 fails, while record 4 or no record does
        // not.
        if (record && error == std::errc{} && end == number.data() + number.size() && value == *record)
            return true;
    }
    return false;
}

std::optional<std::string> journalCheckReport()
{
    auto report = environment("HAMLOG50_JOURNAL_CHECK");
    if (report && trim(*report).empty())
        return std::nullopt;
    return report;
}

bool failing(std::string_view entry, std::optional<std::int64_t> record)
{
    const auto setting = environment("HAMLOG50_FAIL");
    return setting && failingIn(*setting, entry, record);
}

} // namespace hamlog::settings
