#pragma once
// A check the tests can switch on: before every change of a record, the
// calling program's journal ("Tokoroya-backup/Tokoroya-journal.csv" beside
// the log) must already name that contact with the values the record holds
// and the values about to be written. The journal's last field carries them
// as "HEX:" followed by nine hexadecimal texts between slashes: Call, Date,
// Time, then QTH, Code and QSL before and after.
#include <filesystem>
#include <string_view>

#include "files/LogFiles.h"

namespace hamlog::journal {

// Whether the newest journal line about `stored`'s contact says it is about
// to get `changed`'s QTH, Code and QSL, from its own.
bool namesChange(const std::filesystem::path& logFolder, const LogContact& stored, const LogContact& changed);

// A change the journal did not name, added as one line to `report`.
void reportUnnamed(const std::filesystem::path& report, std::int32_t record, const LogContact& stored,
                   const LogContact& changed);

// Whether QTH, Code or QSL differ: only then is there a change to name.
bool changesFields(const LogContact& stored, const LogContact& changed);

} // namespace hamlog::journal
