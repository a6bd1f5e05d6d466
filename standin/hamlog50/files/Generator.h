#pragma once
// Synthetic logs of plausible contacts, for trials and benchmarks.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace hamlog {

struct CalendarDate {
    int year = 2024;
    int month = 1;
    int day = 1;

    bool operator==(const CalendarDate&) const = default;
};

// "yyyy/mm/dd"; nullopt for anything else or a day the calendar lacks.
std::optional<CalendarDate> parseCalendarDate(std::string_view text);
CalendarDate nextDay(CalendarDate date);

struct GeneratorSettings {
    std::uint32_t count = 0;
    CalendarDate start{};
    std::uint32_t perDay = 30;  // contacts per day
    std::uint32_t seed = 1;
};

// Writes HAMLOG.hdb with `count` contacts into `folder`: Japanese and foreign
// calls, some portable, some with QTH and Code; dates ascend from the start,
// `perDay` contacts a day at ascending times. The same settings give the
// same file.
void generateLog(const std::filesystem::path& folder, const GeneratorSettings& settings);

} // namespace hamlog
