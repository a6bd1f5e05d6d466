#pragma once
// The call area a portable station's place must lie in, and the call area
// of a place's prefecture (the first two digits of its code).
#include <optional>
#include <string_view>

namespace tokoroya::places {

// The digit of a one-digit suffix ("JA1ABC/3" -> 3), else the callsign's own
// area digit, the third character ("JA1ABC/P" -> 1, "7K4XYZ" -> 4); nullopt
// when the callsign has neither.
std::optional<int> allowedCallArea(std::string_view call);

// 1 = 10-17, 2 = 18-21, 3 = 22-27, 4 = 31-35, 5 = 36-39, 6 = 40-47,
// 7 = 02-07, 8 = 01, 9 = 28-30, 0 = 08-09; nullopt for any other number.
std::optional<int> callAreaOfPrefecture(int prefecture);

// True when the place of `code` lies in the call area `call` allows.
bool placeFitsCall(std::string_view code, std::string_view call);

} // namespace tokoroya::places
