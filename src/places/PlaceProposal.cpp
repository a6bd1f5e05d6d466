// The proposal of a portable contact's place from its notes.
#include "places/PlaceProposal.h"

#include <optional>
#include <vector>

#include "places/CallArea.h"
#include "places/PlaceNotes.h"

namespace tokoroya::places {
namespace {

// "2 か所あり", "エリア外", "マスターになし", "記載なし", "海上・航空移動",
// "エリア不明", "都道府県のみ".
constexpr std::string_view kTwoPlacesText = "2 \x82\xa9\x8f\x8a\x82\xa0\x82\xe8";
constexpr std::string_view kOutsideAreaText = "\x83\x47\x83\x8a\x83\x41\x8a\x4f";
constexpr std::string_view kNotInMasterText = "\x83\x7d\x83\x58\x83\x5e\x81\x5b\x82\xc9\x82\xc8\x82\xb5";
constexpr std::string_view kNoNoteText = "\x8b\x4c\x8d\xda\x82\xc8\x82\xb5";
constexpr std::string_view kAtSeaOrInAirText = "\x8a\x43\x8f\xe3\x81\x45\x8d\x71\x8b\xf3\x88\xda\x93\xae";
constexpr std::string_view kAreaUnknownText = "\x83\x47\x83\x8a\x83\x41\x95\x73\x96\xbe";
constexpr std::string_view kPrefectureOnlyText = "\x93\x73\x93\xb9\x95\x7b\x8c\xa7\x82\xcc\x82\xdd";

// A city (4 digits), a county (5), a ward (6) or a town or village (a
// county and a letter); a prefecture's code has two digits.
constexpr std::size_t kMinPlaceCodeBytes = 4;

// A note that matched a city, ward, county, town or village in the master, paired with that place.
// The pointer points into proposePlace's local vector of notes, so it is valid only while that
// vector lives.
struct CountingNote {
    const PlaceNote* note;
    MasterPlace place;
};

// The place the master holds for one note, if any.
std::optional<MasterPlace> placeOf(const PlaceNote& note, PlaceMaster& master)
{
    // A note with a name is looked up by its name, and any other note by its code. An empty
    // optional makes the note count for nothing.
    return note.isName() ? master.placeNamed(note.name) : master.placeOfCode(note.code);
}

// This is decided by code length alone: a code of two or three bytes is a prefecture, and one of
// four or more bytes is not.
bool isPrefecture(const MasterPlace& place) { return place.code.size() < kMinPlaceCodeBytes; }

// Joins the field name and the note as typed, for example "Remarks1: JCC#1002".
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
    // The callsign checks run before the remarks are read, so a maritime or aeronautical call, or
    // a call of unknown area, gets that finding even when its notes name a place.
    if (isAtSeaOrInAir(call))
        return {Finding::AtSeaOrInAir, {}, {}};
    if (!allowedCallArea(call))
        return {Finding::AreaUnknown, {}, {}};
    const std::vector<PlaceNote> notes = readPlaceNotes(remarks1, remarks2);
    if (notes.empty())
        return {Finding::NoNote, {}, {}};

    std::vector<CountingNote> counting;
    bool prefectureNamed = false;
    // A prefecture note only sets the flag. A note the master lacks is dropped, so one unknown
    // note beside a known one does not block acceptance.
    for (const PlaceNote& note : notes) {
        std::optional<MasterPlace> place = placeOf(note, master);
        if (place && isPrefecture(*place))
            prefectureNamed = true;
        else if (place)
            counting.push_back({&note, std::move(*place)});
    }
    // PrefectureOnly wins over NotInMaster only when no note counts. A prefecture together with a
    // city proposes the city.
    if (counting.empty())
        return {prefectureNamed ? Finding::PrefectureOnly : Finding::NotInMaster, {}, {}};
    // Notes are compared by code, so the same JCC#1002 written in both remarks still agrees.
    for (const CountingNote& other : counting) {
        if (other.place.code != counting.front().place.code)
            return {Finding::TwoPlaces, {}, {}};
    }
    const CountingNote& first = counting.front();
    // The area is checked only after the notes agree, so two places in different areas report
    // TwoPlaces, not OutsideArea.
    if (!placeFitsCall(first.place.code, call))
        return {Finding::OutsideArea, {}, {}};
    // The ground names the first counting note, which comes from Remarks1 before Remarks2.
    return {Finding::Accepted, first.place, noteText(*first.note)};
}

std::string groundText(const PlaceProposal& proposal)
{
    switch (proposal.finding) {
    case Finding::Accepted: return proposal.note;
    case Finding::AtSeaOrInAir: return std::string(kAtSeaOrInAirText);
    case Finding::AreaUnknown: return std::string(kAreaUnknownText);
    case Finding::NoNote: return std::string(kNoNoteText);
    case Finding::NotInMaster: return std::string(kNotInMasterText);
    case Finding::PrefectureOnly: return std::string(kPrefectureOnlyText);
    case Finding::TwoPlaces: return std::string(kTwoPlacesText);
    case Finding::OutsideArea: return std::string(kOutsideAreaText);
    }
    // This is reached only for a Finding value outside the listed cases, and it gives empty text.
    return {};
}

} // namespace tokoroya::places
