// How long reading the place notes of a day's contacts takes per contact
// (finding the notes as the listing does, then weighing them against a
// master held in memory as the code resolution does), beside the listing of
// the same day in the headless window, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "TimingReporter.h"
#include "files/LogFiles.h"
#include "places/PlaceNotes.h"
#include "places/PlaceProposal.h"
#include "support/HeadlessWindow.h"
#include "text/Codec.h"

namespace {

using tokoroya::bench::sized;

// This must be the day given to every contact as "24/05/01", so that the listing finds them all.
constexpr std::chrono::year_month_day kDay = std::chrono::year{2024} / 5 / 1;
// A contest day: a few hundred contacts, most of them portable with a note.
const int kContacts = sized(600, 12);

// Remarks and master names are stored in Shift JIS, as the log and master hold them.
std::string sjis(const char* utf8) { return tokoroya::text::utf8ToSjis(utf8); }

// JA1AAA, JA1AAB, ...: a station of its own for every contact.
std::string callsign(int contact)
{
    // Contact 0 gives JA1AAA and contact 27 gives JA1ABB; the calls repeat after 676 contacts, and
    // the full run of 600 stays below that.
    std::string call = "JA1A";
    call += static_cast<char>('A' + contact / 26 % 26);
    call += static_cast<char>('A' + contact % 26);
    return call;
}

// The remarks of a contest day: plain stations with and without notes, and
// portable ones with each form of note.
std::vector<hamlog::LogContact> contestDay()
{
    // Each kind gives a suffix appended to the call and the two remarks fields.
    struct Kind {
        const char* suffix;
        const char* remarks1;
        const char* remarks2;
    };
    const Kind kinds[] = {
        {"", "", ""},
        {"", "599 1002M", "QSL via bureau"},
        {"/1", "JCC#1002", ""},
        {"/P", "QSL via bureau", "千葉県市川市移動"},
        {"/1", "599 12005H", ""},
        {"/3", "ＪＣＣ＃２５０１", "eQSL"},
    };
    std::vector<hamlog::LogContact> contacts;
    for (int i = 0; i < kContacts; ++i) {
        // Contacts cycle through the six kinds, so 600 contacts give 100 of each.
        const Kind& kind = kinds[i % std::size(kinds)];
        hamlog::LogContact contact =
            tokoroya::test::plainContact(callsign(i) + kind.suffix, "24/05/01", std::to_string(1000 + i % 1400) + "J");
        // Remarks are converted to Shift JIS so that note detection sees the same bytes the log
        // file holds.
        contact.remarks1 = sjis(kind.remarks1);
        contact.remarks2 = sjis(kind.remarks2);
        contacts.push_back(std::move(contact));
    }
    return contacts;
}

// A master held in a map keyed by code; placeOfCode is a single map lookup, while placeNamed scans
// every entry.
class MemoryMaster final : public tokoroya::places::PlaceMaster {
public:
    MemoryMaster()
    {
        for (const auto& [code, place] : std::map<std::string, const char*>{{"1002", "東京都八王子市"},
                                                                            {"1203", "千葉県市川市"},
                                                                            {"12005", "千葉県印旛郡"},
                                                                            {"12005H", "千葉県印旛郡栄町"},
                                                                            {"2501", "大阪府大阪市北区"}})
            places_.emplace(code, sjis(place));
    }

    // Returns copies of the stored code and name, or nullopt for a code not in the map.
    std::optional<tokoroya::places::MasterPlace> placeOfCode(std::string_view code) override
    {
        const auto found = places_.find(std::string(code));
        if (found == places_.end())
            return std::nullopt;
        return tokoroya::places::MasterPlace{found->first, found->second};
    }

    // Compares the whole stored name with `name` and returns the first match in code order.
    std::optional<tokoroya::places::MasterPlace> placeNamed(std::string_view name) override
    {
        for (const auto& [code, place] : places_) {
            if (place == name)
                return tokoroya::places::MasterPlace{code, place};
        }
        return std::nullopt;
    }

private:
    std::map<std::string, std::string> places_;
};

// The window gets the log and a one-place master on disk, while the note benchmark weighs notes
// only against MemoryMaster.
struct Fixture {
    std::vector<hamlog::LogContact> contacts = contestDay();
    tokoroya::test::HeadlessWindow window;

    // The member initialisers run before this body, so contacts is already filled when the log is
    // written from it.
    Fixture()
    {
        window.writeLog(contacts);
        window.writeMaster({{"100101", sjis("東京都千代田区"), "", false}});
        window.installLibrary();
        window.open();
    }
};

// Built once on first use; main calls it before timing starts.
Fixture& fixture()
{
    static Fixture made;
    return made;
}

// Every iteration lists the same day again; the row count is checked only once the loop has
// finished.
void ListingOfTheDay(benchmark::State& state)
{
    tokoroya::test::HeadlessWindow& window = fixture().window;
    for (auto _ : state)
        window.listDay(kDay);
    if (window.list().itemCount() == 0)
        state.SkipWithError("the listing listed nothing");
    state.counters["rows"] = window.list().itemCount();
}

void ReadingTheNotesOfTheDay(benchmark::State& state)
{
    const std::vector<hamlog::LogContact>& contacts = fixture().contacts;
    MemoryMaster master;
    int accepted = 0;
    // accepted is reset each iteration, so the counter reports the figure of the last pass.
    for (auto _ : state) {
        accepted = 0;
        for (const hamlog::LogContact& contact : contacts) {
            // Contacts whose remarks hold no note are skipped without calling proposePlace.
            if (!tokoroya::places::holdsPlaceNote(contact.remarks1, contact.remarks2))
                continue;
            const auto proposal =
                tokoroya::places::proposePlace(contact.call, contact.remarks1, contact.remarks2, master);
            accepted += proposal.accepted() ? 1 : 0;
        }
        // Keeps the count, and so the proposals, from being optimised away.
        benchmark::DoNotOptimize(accepted);
    }
    if (accepted == 0)
        state.SkipWithError("no note was accepted");
    state.counters["accepted"] = accepted;
}

// The two benchmarks use different display units, but printSummary works from seconds for both.
BENCHMARK(ListingOfTheDay)->Unit(benchmark::kMillisecond)->Iterations(sized(20, 1))->UseRealTime();
BENCHMARK(ReadingTheNotesOfTheDay)->Unit(benchmark::kMicrosecond)->Iterations(sized(200, 1))->UseRealTime();

void printSummary(const tokoroya::bench::TimingReporter& timings)
{
    const auto listing = timings.seconds("ListingOfTheDay");
    const auto notes = timings.seconds("ReadingTheNotesOfTheDay");
    if (!listing || !notes)
        return;
    // Converts seconds per run into microseconds per contact: with 600 contacts and 0.0012 s per
    // pass, 0.0012 × 1e6 / 600 = 2 µs.
    const double perContact = 1e6 / kContacts;
    std::printf("reading the place notes: %.2f us per contact (%d contacts)\n", *notes * perContact, kContacts);
    std::printf("baseline, the listing of the same day: %.2f us per contact\n", *listing * perContact);
    // A small ratio means reading the notes adds little to the listing of the same day.
    std::printf("ratio: %.3f (target: a few microseconds per contact; no request)\n", *notes / *listing);
}

} // namespace

int main(int argc, char** argv)
{
    // The setup builds the fixture, window included, before any benchmark is timed.
    return tokoroya::bench::runBenchmarks(argc, argv, [] { fixture(); }, printSummary);
}
