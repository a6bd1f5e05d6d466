#pragma once
// The log library calls a listing makes, made straight by a plain client
// without any window: the baseline the listing's benchmarks compare with.
#include <string>

#include "loglib/LogLibrary.h"

namespace tokoroya::test {

// MakeIndex "DATE+TIME", HamlogOpen, idx_open, idx_search for the day
// (4-byte key), then THW_readv and idx_next alternately until `contacts`
// contacts were read or the index ends, idx_close, HamlogClose. `folder`:
// Shift-JIS with its trailing separator. Returns the contacts read, or -1
// when the log could not be opened.
int plainListing(const loglib::EntryPoints& api, const std::string& folder, int year, int month, int day,
                 int contacts);

} // namespace tokoroya::test
