#pragma once
// The decisions of the log write-back that need no window and no library:
// where the confirmation box goes, whether a record still holds the contact
// its row shows, and what the QTH, Code and QSL fields receive.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "loglib/LogRecord.h"
#include "ui/Widgets.h"

namespace tokoroya::writeback {

// Top-left corner of the confirmation box: a little left of and below the
// button, kept on the screen (`screen`: the full-screen client area).
ui::Point confirmationPosition(ui::Point formOrigin, ui::Bounds button, ui::Size screen);

// The texts of a row's columns colCall to colRemarks2, in column order:
// Call, QTH, Code, Date, Time, His, My, Freq, Mode, G.L, QSL, Name,
// Remarks1, Remarks2.
inline constexpr std::size_t kComparedColumnCount = 14;
using ListedContact = std::array<std::wstring, kComparedColumnCount>;

// True when each of the fourteen texts of the record, converted from
// Shift-JIS, equals its column exactly.
bool recordMatchesRow(const loglib::LogFields& record, const ListedContact& row);

// What a field receives: the new text, except that an empty one never
// wipes a text the log holds.
std::string_view textToWrite(std::string_view newText, std::string_view oldText);

// The QSL letter replacement for stations without a licence record.
struct QslReplacement {
    bool enabled = false;  // "QSL置換" is checked
    std::string from;      // Shift-JIS; the letter looked for
    std::string to;        // Shift-JIS; what takes its place
};

// The new QSL text, or nullopt when the field stays as it is. It is made
// only when the replacement is enabled, the new QTH (as cut for the record)
// is "【免許情報なし】" and the letters and the old QSL are all non-empty;
// every byte of the old text equal to `from` becomes `to`. A result that
// does not fit the field (more than 5 bytes) is not written: the old text
// stays.
std::optional<std::string> replacedQsl(const QslReplacement& replacement, std::string_view newQth,
                                       std::string_view oldQsl);

} // namespace tokoroya::writeback
