#pragma once
// Settings of the stand-in, read from the environment at every call so that
// a test can change them between calls:
//   HAMLOG50_VERSION  hexadecimal version that GetThdllVersion answers
//   HAMLOG50_FAIL     comma list of EntryName or EntryName:record; each makes
//                     that entry point fail, on every call or only for that
//                     record number
//   HAMLOG50_JOURNAL_CHECK  path of a report file: every THW_update that would
//                     change QTH, Code or QSL first checks that the caller's
//                     journal names that change (dll/JournalCheck.h); one it
//                     does not name is refused and reported in that file
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hamlog::settings {

inline constexpr std::int32_t kDefaultVersion = 0x50400;

std::int32_t version();

// True when HAMLOG50_FAIL names `entry` without a record, or with `record`.
bool failing(std::string_view entry, std::optional<std::int64_t> record = std::nullopt);

// HAMLOG50_JOURNAL_CHECK's report file, when the check is on.
std::optional<std::string> journalCheckReport();

// The rule behind failing(), on a given setting text.
bool failingIn(std::string_view setting, std::string_view entry, std::optional<std::int64_t> record);

} // namespace hamlog::settings
