#pragma once
// The places an operator noted in a contact's remarks: a city, ward or
// county number with its label (JCC#1002, JCG12005A), a contest exchange's
// number (100105M, 599 1002M, 59 100116), or a place name followed by 移動
// (千葉県市川市移動), in half-width or full-width characters. Only a label
// makes a number surely a place: a bare number is read only in the form of
// a contest exchange, and then a final P, L, M or H is the power, never a
// town letter (only the log's own codes carry town letters, a contest's
// never do). Times, dates, frequencies, serials, telephone and postal
// numbers are never read. Reading is pure and knows no master: whether a
// note names a real place is decided later, against the master file.
#include <string>
#include <string_view>
#include <vector>

namespace tokoroya::places {

enum class RemarksField { Remarks1, Remarks2 };

struct PlaceNote {
    RemarksField field = RemarksField::Remarks1;
    std::string written;  // the note as the operator typed it, Shift-JIS
    std::string code;     // a number: the code it stands for, half-width, upper case
    std::string name;     // a place name: the text before 移動, Shift-JIS

    bool isName() const { return !name.empty(); }
    bool operator==(const PlaceNote&) const = default;
};

// Every note of Remarks1, then every note of Remarks2, in the order written.
std::vector<PlaceNote> readPlaceNotes(std::string_view remarks1, std::string_view remarks2);

// True when the remarks hold at least one note.
bool holdsPlaceNote(std::string_view remarks1, std::string_view remarks2);

// "Remarks1" or "Remarks2".
std::string_view fieldName(RemarksField field);

} // namespace tokoroya::places
