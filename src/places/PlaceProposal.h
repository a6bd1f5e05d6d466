#pragma once
// Which place, if any, a portable contact's notes propose: a note counts
// only when the master holds exactly its code (or, for a name, resolves it
// as it resolves a licence address to a city, ward, county, town or
// village), all counting notes must name one place, and that place must lie
// in the call area the callsign really has. Nothing is guessed: anything
// else proposes no place and says why.
#include <optional>
#include <string>
#include <string_view>

namespace tokoroya::places {

struct MasterPlace {
    std::string code;  // Shift-JIS, trimmed
    std::string name;  // the master's own text of the place

    bool operator==(const MasterPlace&) const = default;
};

// The master file as the proposal asks it.
class PlaceMaster {
public:
    virtual ~PlaceMaster() = default;
    // The place whose code is exactly `code`, never one that only begins
    // with it.
    virtual std::optional<MasterPlace> placeOfCode(std::string_view code) = 0;
    // The place the name resolves to through the address rules, only when
    // the master's text of it is the name itself.
    virtual std::optional<MasterPlace> placeNamed(std::string_view name) = 0;
};

enum class Finding {
    Accepted,        // one place, in the allowed area
    AtSeaOrInAir,    // a maritime or aeronautical mobile station: no place on land fits
    AreaUnknown,     // the callsign does not tell its call area
    NoNote,          // the remarks name no place
    NotInMaster,     // no note names a place the master holds
    PrefectureOnly,  // the only place named is a prefecture, no city, ward or county
    TwoPlaces,       // the notes name different places
    OutsideArea,     // the one place lies outside the allowed call area
};

struct PlaceProposal {
    Finding finding = Finding::NoNote;
    MasterPlace place;  // Accepted only
    std::string note;   // Accepted only: "Remarks1: JCC#1002", Shift-JIS

    bool accepted() const { return finding == Finding::Accepted; }
};

PlaceProposal proposePlace(std::string_view call, std::string_view remarks1, std::string_view remarks2,
                           PlaceMaster& master);

// What the list shows as the proposal's ground (Shift-JIS): the note it
// came from, or why there is none.
std::string groundText(const PlaceProposal& proposal);

} // namespace tokoroya::places
