// The proposal of a portable contact's place from its notes.
#include "places/PlaceProposal.h"

#include <vector>

#include "places/CallArea.h"
#include "places/PlaceNotes.h"

namespace tokoroya::places {
namespace {

// "2 か所あり", "2 通りに読める", "エリア外", "マスターになし", "記載なし".
constexpr std::string_view kTwoPlacesText = "2 \x82\xa9\x8f\x8a\x82\xa0\x82\xe8";
constexpr std::string_view kAmbiguousText = "2 \x92\xca\x82\xe8\x82\xc9\x93\xc7\x82\xdf\x82\xe9";
constexpr std::string_view kOutsideAreaText = "\x83\x47\x83\x8a\x83\x41\x8a\x4f";
constexpr std::string_view kNotInMasterText = "\x83\x7d\x83\x58\x83\x5e\x81\x5b\x82\xc9\x82\xc8\x82\xb5";
constexpr std::string_view kNoNoteText = "\x8b\x4c\x8d\xda\x82\xc8\x82\xb5";

struct CountingNote {
    const PlaceNote* note;
    MasterPlace place;
};

// The places the master holds for one note's readings.
std::vector<MasterPlace> placesOf(const PlaceNote& note, PlaceMaster& master)
{
    std::vector<MasterPlace> places;
    if (note.isName()) {
        if (auto place = master.placeNamed(note.name))
            places.push_back(std::move(*place));
        return places;
    }
    for (const std::string& code : note.codes) {
        if (auto place = master.placeOfCode(code))
            places.push_back(std::move(*place));
    }
    return places;
}

std::string noteText(const PlaceNote& note)
{
    std::string text(fieldName(note.field));
    text += ": ";
    text += note.written;
    return text;
}

} // namespace

PlaceProposal proposePlace(std::string_view call, std::string_view remarks1, std::string_view remarks2,
                           PlaceMaster& master)
{
    const std::vector<PlaceNote> notes = readPlaceNotes(remarks1, remarks2);
    if (notes.empty())
        return {Finding::NoNote, {}, {}};

    std::vector<CountingNote> counting;
    for (const PlaceNote& note : notes) {
        std::vector<MasterPlace> places = placesOf(note, master);
        if (places.size() > 1)
            return {Finding::Ambiguous, {}, {}};
        if (places.size() == 1)
            counting.push_back({&note, std::move(places.front())});
    }
    if (counting.empty())
        return {Finding::NotInMaster, {}, {}};
    for (const CountingNote& other : counting) {
        if (other.place.code != counting.front().place.code)
            return {Finding::TwoPlaces, {}, {}};
    }
    const CountingNote& first = counting.front();
    if (!placeFitsCall(first.place.code, call))
        return {Finding::OutsideArea, {}, {}};
    return {Finding::Accepted, first.place, noteText(*first.note)};
}

std::string groundText(const PlaceProposal& proposal)
{
    switch (proposal.finding) {
    case Finding::Accepted: return proposal.note;
    case Finding::NoNote: return std::string(kNoNoteText);
    case Finding::NotInMaster: return std::string(kNotInMasterText);
    case Finding::Ambiguous: return std::string(kAmbiguousText);
    case Finding::TwoPlaces: return std::string(kTwoPlacesText);
    case Finding::OutsideArea: return std::string(kOutsideAreaText);
    }
    return {};
}

} // namespace tokoroya::places
