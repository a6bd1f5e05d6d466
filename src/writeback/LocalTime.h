#pragma once
// The wall-clock time of this computer, as the user reads it, to the second.
// Backups are named by it and the journal notes it beside every write.
#include <string>

namespace tokoroya::writeback {

struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalTime localTimeNow();

// "yyyymmdd-hhmmss", for file names.
std::string compactStamp(const LocalTime& time);
// "yyyy/mm/dd hh:mm:ss", for people.
std::string readableStamp(const LocalTime& time);

} // namespace tokoroya::writeback
