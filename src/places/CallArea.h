#pragma once
// The call area a portable station's place must lie in, and the call area
// of a place's prefecture (the first two digits of its code).
#include <optional>
#include <string_view>

namespace tokoroya::places {

// True for a maritime or aeronautical mobile station ("JA1ABC/MM",
// "JA1ABC/AM"): at sea or in the air, no place on land fits it.
bool isAtSeaOrInAir(std::string_view call);

// The digit of a one-digit suffix ("JA1ABC/3" -> 3); else the callsign's
// own area: 7K-7N with the digits 1-4 and JD1 are all stations of area 1
// ("7M4ABC/P" -> 1), every other prefix its digit ("JA1ABC/P" -> 1,
// "8N3ABC" -> 3). nullopt when the area cannot be told (no digit after a
// two-character prefix, a digit followed by another digit, 7K-7N with a
// digit outside 1-4) and for stations at sea or in the air.
std::optional<int> allowedCallArea(std::string_view call);

// 1 = 10-17, 2 = 18-21, 3 = 22-27, 4 = 31-35, 5 = 36-39, 6 = 40-47,
// 7 = 02-07, 8 = 01, 9 = 28-30, 0 = 08-09; nullopt for any other number.
std::optional<int> callAreaOfPrefecture(int prefecture);

// True when the place of `code` lies in the call area `call` allows.
bool placeFitsCall(std::string_view code, std::string_view call);

} // namespace tokoroya::places
