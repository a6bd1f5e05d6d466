#pragma once
// One listed contact: the one copy of it between the listing and the log.
// Everything is kept as the program works with it (numbers as numbers,
// texts as Shift-JIS bytes); the list shows it, it keeps no copy.
#include <chrono>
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

// How old the licence answer a row took is, on the day of its lookup. The
// service answers with today's licensee: for an old contact the address
// may be one the station moved to since, or the callsign another's now.
struct AnswerAge {
    std::optional<int> keptDays;  // a kept answer, received that many days before; none: received in this run
    int contactYears = 0;         // the contact lies more than a year before: the full years; else 0

    bool operator==(const AnswerAge&) const = default;
};

// What ログ更新 or 元に戻す did to the row (結果).
enum class RowResult {
    None,
    Written,       // 書き込み済み
    Same,          // 同じ内容: the record already held it
    ChangedSince,  // 変更済みのため書かず: the record no longer matches the row
    Unreadable,    // 読めず
    WriteFailed,   // 書き込み失敗: the log library refused
    Stopped,       // 中止のため書かず: the run stopped before the row
    Busy,          // 混み合い: the service was busy; the run took the mark off
    PutBack,       // 元に戻した
    ChangedSinceWritten,  // 変更されていたため戻さず
    AsBefore,      // 元のまま: the record held what it held before the write-back
};

// The full years by which a contact on `storedDate` (the log's "yy/mm/dd",
// years above 49 are 19xx) lies more than one year before `day`; 0 when it
// lies within a year of it, after it, or its date is no date.
int yearsBefore(std::string_view storedDate, std::chrono::year_month_day day);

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

    AnswerAge answerAge;  // of the licence answer in `lookup`
    RowResult result = RowResult::None;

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

    // The place the row proposes is the master's for the log's own Code.
    bool proposesPlaceOfLogCode() const { return !placeFromNotes && isCodeOnly() && foundPlace.has_value(); }

    // What the row proposes comes from the licence service: an address or
    // "【免許情報なし】", not replaced by a place of the log's Code.
    bool proposesLicenceAnswer() const
    {
        return !placeFromNotes && !proposesPlaceOfLogCode()
               && (lookup == Lookup::AddressFound || lookup == Lookup::NoRecord);
    }

    // A contact more than a year old that would get today's licence answer.
    bool isOldContactWithLicenceAnswer() const { return proposesLicenceAnswer() && answerAge.contactYears > 0; }
};

} // namespace tokoroya::rows
