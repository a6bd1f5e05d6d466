#pragma once
// The decisions of the log write-back that need no window and no library:
// whether a record still holds the contact its row shows, and what the QTH,
// Code and QSL fields receive.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "loglib/LogRecord.h"
#include "writeback/WriteBack.h"

namespace tokoroya::writeback {

// The fourteen texts a record is compared by, in the order of the list's
// columns colCall to colRemarks2: Call, QTH, Code, Date, Time, His, My,
// Freq, Mode, G.L, QSL, Name, Remarks1, Remarks2.
inline constexpr std::size_t kComparedFieldCount = 14;
std::array<const std::string*, kComparedFieldCount> comparedFields(const loglib::LogFields& fields);

// True when each of the fourteen texts of the record equals the listed
// contact's byte for byte.
bool recordMatchesRow(const loglib::LogFields& record, const loglib::LogFields& listed);

// What a field receives: the new text, except that an empty one never
// wipes a text the log holds.
std::string_view textToWrite(std::string_view newText, std::string_view oldText);

// What the Code field receives. A Code found is written. Without one the
// old Code stays only while the QTH stays: a Code beside a QTH that changed
// described the old place, so it gives way to an empty Code (the journal
// keeps it).
std::string_view codeToWrite(std::string_view newCode, std::string_view oldCode, bool qthChanged);

// The QSL letter replacement for stations without a licence record.
// The new QSL text, or nullopt when the field stays as it is. It is made
// only when the replacement is enabled, the new QTH (as cut for the record)
// is "【免許情報なし】" and the letters and the old QSL are all non-empty;
// every byte of the old text equal to `from` becomes `to`. A result that
// does not fit the field (more than 5 bytes) is not written: the old text
// stays.
std::optional<std::string> replacedQsl(const QslReplacement& replacement, std::string_view newQth,
                                       std::string_view oldQsl);

} // namespace tokoroya::writeback
