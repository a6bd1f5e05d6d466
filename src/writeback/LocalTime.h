#pragma once
// The wall-clock time of this computer, as the user reads it, to the second,
// from the one clock (platform/Clock.h). Backups are named by it and the
// journal notes it beside every write.
#include <chrono>
#include <string>

#include "platform/Clock.h"

namespace tokoroya::writeback {

using LocalTime = std::chrono::local_seconds;
using platform::localTimeNow;

// "yyyymmdd-hhmmss", for file names.
std::string compactStamp(LocalTime time);
// "yyyy/mm/dd hh:mm:ss", for people.
std::string readableStamp(LocalTime time);

} // namespace tokoroya::writeback
