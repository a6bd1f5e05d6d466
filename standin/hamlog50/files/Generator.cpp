/*
 * Produces a synthetic log that depends only on the settings. ContactMaker draws every random
 * choice from one mt19937 seeded by the settings, and generateLog asks it for one contact at a
 * time. Each contact's fields are copied through the member pointers of logFieldSpecs into a row
 * of string views, and the row is appended to a DbfWriter on the log path. The date advances with
 * nextDay after every perDay contacts, and times spread those contacts evenly over the day. The
 * order of draws inside ContactMaker fixes the output for a seed, so reordering them changes every
 * generated file.
 */
#include "files/Generator.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "files/LogFiles.h"

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
// GCC 12 takes the inlined std::string assignments below, at -O3, for
// overlapping copies (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace hamlog {
namespace {

// Gregorian rules: 2024 and 2000 are leap years, 1900 is not.
bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month must be 1 to 12; parseCalendarDate checks that before calling, and nextDay expects a
    // valid date.
    return month == 2 && leapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// A place code paired with its name, kept as Shift-JIS bytes.
struct Place {
    const char* code;
    const char* qth;  // Shift-JIS
};

// A few places, their names as Shift-JIS escapes with the text beside.
constexpr std::array<Place, 6> kPlaces{{
    {"100101", "\x93\x8C\x8B\x9E\x93\x73\x90\xE7\x91\xE3\x93\x63\x8B\xE6"},  // 東京都千代田区
    {"1102", "\x90\x5F\x93\xDE\x90\xEC\x8C\xA7\x89\xA1\x95\x6C\x8E\x73"},  // 神奈川県横浜市
    {"2501", "\x88\xA4\x92\x6D\x8C\xA7\x96\xBC\x8C\xC3\x89\xAE\x8E\x73"},  // 愛知県名古屋市
    {"2701", "\x91\xE5\x8D\xE3\x95\x7B\x91\xE5\x8D\xE3\x8E\x73"},  // 大阪府大阪市
    {"0101", "\x96\x6B\x8A\x43\x93\xB9\x8E\x44\x96\x79\x8E\x73"},  // 北海道札幌市
    {"4001", "\x95\x9F\x89\xAA\x8C\xA7\x95\x9F\x89\xAA\x8E\x73"},  // 福岡県福岡市
}};

constexpr std::array<const char*, 24> kJapanesePrefixes{
    "JA1", "JA2", "JA3", "JA7", "JE1", "JF2", "JG3", "JH4", "JI5", "JJ6", "JK7", "JL8",
    "JM9", "JN0", "JO1", "JP2", "JQ3", "JR4", "JS1", "7K1", "7L2", "7M3", "8J1", "8N5"};
constexpr std::array<const char*, 10> kForeignPrefixes{"W1", "K6", "DL1", "VK2", "BV2", "HL5", "UA9", "G4", "F5", "VE3"};
constexpr std::array<const char*, 8> kFrequencies{"1.9", "3.5", "7", "14", "21", "28", "50", "144"};
constexpr std::array<const char*, 5> kModes{"CW", "SSB", "FM", "FT8", "RTTY"};

// Makes one contact per call, drawing each field from random_ in a fixed order.
class ContactMaker {
public:
    explicit ContactMaker(std::uint32_t seed) : random_(seed) {}

    LogContact make(const CalendarDate& date, std::uint32_t indexInDay, std::uint32_t perDay)
    {
        LogContact contact;
        contact.call = callsign();
        char text[16];
        // Two-digit year, month and day, e.g. 2024-03-05 gives "24/03/05".
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.year % 100, date.month, date.day);
        contact.date = text;
        // Spreads the day's contacts over 1440 minutes: perDay 30 and index 7 give 7 * 1440 / 30 =
        // 336, written "05:36J". The 64-bit product cannot overflow, and index < perDay keeps the
        // minute below 1440.
        const std::uint32_t minute = static_cast<std::uint32_t>(std::uint64_t{indexInDay} * 1440 / perDay);
        std::snprintf(text, sizeof text, "%02u:%02uJ", minute / 60, minute % 60);
        contact.time = text;
        // Half get "599" and half "59", and My always equals His.
        contact.his = pick(2) ? "599" : "59";
        contact.my = contact.his;
        contact.freq = kFrequencies[below(kFrequencies.size())];
        contact.mode = kModes[below(kModes.size())];
        // One contact in three gets "J" in qsl.
        if (pick(3))
            contact.qsl = "J";
        // One draw of 0 to 9 decides: 0 to 2 fill both fields, 3 fills only the code, and 4 to 9
        // (six in ten) leave both empty.
        const std::size_t filled = below(10);
        if (filled < 3) {  // three in ten already carry QTH and Code
            const Place& place = kPlaces[below(kPlaces.size())];
            contact.code = place.code;
            contact.qth = place.qth;
        } else if (filled == 3) {  // one in ten only a Code
            contact.code = kPlaces[below(kPlaces.size())].code;
        }
        return contact;
    }

private:
    // Eight in ten calls are Japanese, with two suffix letters one time in three and three
    // otherwise. The portable draw of 0 to 19 adds "/digit" on 0, "/QRP" on 1, and both on 2,
    // giving e.g. "JA1ABC/QRP/3". Foreign calls always take three letters.
    std::string callsign()
    {
        std::string call;
        if (below(10) < 8) {
            call = kJapanesePrefixes[below(kJapanesePrefixes.size())];
            call += letters(below(3) == 0 ? 2 : 3);
            const std::size_t portable = below(20);
            if (portable == 1 || portable == 2)
                call += "/QRP";
            if (portable == 0 || portable == 2)
                call.append(1, '/').append(1, static_cast<char>('0' + below(10)));
        } else {
            call = kForeignPrefixes[below(kForeignPrefixes.size())];
            call += letters(3);
        }
        return call;
    }

    std::string letters(std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += static_cast<char>('A' + below(26));
        return text;
    }

    // Reduces a 32-bit draw modulo limit, which must not be zero.
    std::size_t below(std::size_t limit) { return static_cast<std::size_t>(random_() % limit); }
    bool pick(std::size_t oneIn) { return below(oneIn) == 0; }

    std::mt19937 random_;
};

} // namespace

// Digits must sit at fixed positions: "2024/02/30" is rejected because February 2024 has 29 days,
// and "2024/2/03" because its length is not 10.
std::optional<CalendarDate> parseCalendarDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '/' || text[7] != '/')
        return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // A part with a non-digit becomes -1, which the range check below rejects.
    const CalendarDate date{number(0, 4), number(5, 2), number(8, 2)};
    if (date.year < 0 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > daysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

// Rolls the day, then the month, then the year: 2024/02/28 becomes 2024/02/29, and 2024/12/31
// becomes 2025/01/01.
CalendarDate nextDay(CalendarDate date)
{
    if (++date.day > daysInMonth(date.year, date.month)) {
        date.day = 1;
        if (++date.month > 12) {
            date.month = 1;
            ++date.year;
        }
    }
    return date;
}

void generateLog(const std::filesystem::path& folder, const GeneratorSettings& settings)
{
    // Zero would divide by zero in the time calculation and would never advance the date.
    if (settings.perDay == 0)
        throw DbfError("at least one contact a day is needed");
    DbfWriter writer(logPath(folder), logFields());
    ContactMaker maker(settings.seed);
    const auto& specs = logFieldSpecs();
    std::vector<std::string_view> values(specs.size());
    CalendarDate date = settings.start;
    std::uint32_t indexInDay = 0;
    for (std::uint32_t i = 0; i < settings.count; ++i) {
        const LogContact contact = maker.make(date, indexInDay, settings.perDay);
        for (std::size_t f = 0; f < specs.size(); ++f)
            values[f] = contact.*specs[f].member;
        writer.append(values);
        // After perDay contacts the date moves on and the index restarts at 0.
        if (++indexInDay == settings.perDay) {
            indexInDay = 0;
            date = nextDay(date);
        }
    }
    // Called once, after the last record has been appended.
    writer.finish();
}

} // namespace hamlog
