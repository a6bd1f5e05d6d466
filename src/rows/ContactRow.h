#pragma once
// One listed contact: the one copy of it between the listing and the log.
// Everything is kept as the program works with it (numbers as numbers,
// texts as Shift-JIS bytes); the list shows it, it keeps no copy.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "loglib/LogRecord.h"
#include "rows/Columns.h"

namespace tokoroya::rows {

// The markers the lookup run puts in place of an address, Shift-JIS.
inline constexpr std::string_view kNoLicenceMarker =
    "\x81\x79\x96\xc6\x8b\x96\x8f\xee\x95\xf1\x82\xc8\x82\xb5\x81\x7a";  // 【免許情報なし】
inline constexpr std::string_view kBusyMarker =
    "\x81\xe1\x8d\xac\x82\xdd\x8d\x87\x82\xc1\x82\xc4\x82\xa2\x82\xe9\x81\xe2";  // ≪混み合っている≫

// True for a licence address text that is no address: empty, or one of the
// two markers.
inline bool isNoAddress(std::string_view text)
{
    return text.empty() || text == kNoLicenceMarker || text == kBusyMarker;
}

// What the licence search said about the row's callsign.
enum class Lookup { NotLookedUp, AddressFound, NoRecord, ServiceBusy };

struct ContactRow {
    std::int32_t recordNumber = 0;
    loglib::LogFields log;  // the fourteen texts as read
    std::uint16_t flagWord = 0;
    bool checked = false;

    Lookup lookup = Lookup::NotLookedUp;
    std::string address;                    // found by the lookup, normalised by the code resolution
    std::string foundCode;                  // the location code to write
    std::optional<std::string> foundPlace;  // the master's place name; replaces the address

    // A portable contact whose remarks note where it was: its place comes
    // from those notes and the master, never from the licence service,
    // whose address is the licensee's home.
    bool placeFromNotes = false;
    std::string ground;  // the note its place came from, or why there is none

    // The text of colLicenceAddress, which the write-back puts into the QTH:
    // the master's place, else the lookup's marker, else the address.
    std::string_view licenceAddress() const
    {
        if (foundPlace)
            return *foundPlace;
        switch (lookup) {
        case Lookup::NoRecord:
            return kNoLicenceMarker;
        case Lookup::ServiceBusy:
            return kBusyMarker;
        case Lookup::NotLookedUp:
        case Lookup::AddressFound:
            break;
        }
        return address;
    }

    // The log has a Code but no QTH: the code resolution goes from the code
    // to the place.
    bool isCodeOnly() const { return (flagWord & flag::kEmptyMask) == flag::kQthEmpty; }
};

} // namespace tokoroya::rows
