#pragma once
// How an address found for a contact becomes the keys under which the
// master file is searched. All texts are Shift-JIS bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tokoroya::coderes {

// The address buffer of a run holds at most this many bytes; a longer
// address is not searched at all.
inline constexpr std::size_t kMaxAddressBytes = 255;

// The address as the master file spells it, or nullopt when no rule applies.
// Only the first rule that applies is used:
//   "東京都八丈島八丈町" (exactly)    -> "東京都八丈支庁八丈町"
//   "東京都小笠原村" (exactly)        -> "東京都小笠原支庁小笠原村"
//   any "ケ" (character-wise)         -> every "ケ" becomes "ヶ"
std::optional<std::string> normaliseAddress(std::string_view address);

// The key of the second search, the address without its prefecture: when
// "東京都", "北海道", "大阪府" or "京都府" occurs anywhere (checked in this
// order, byte-wise), the address without its first 6 bytes; otherwise the
// bytes after the first "県" (byte-wise). nullopt when none of them occurs
// or nothing would be left to search for.
std::optional<std::string> keyWithoutPrefecture(std::string_view address);

// The key of the Hokkaido district walk: the address up to and including
// its first "郡" (byte-wise), when it contains "北海道" and "郡".
std::optional<std::string> districtKey(std::string_view address);

// A master place "…郡(…)…" as the licence service writes it: the bytes up to
// and including the "郡" of the first "郡(", followed by at most 34 bytes after
// the first ")" (both character-wise); nullopt when either is missing.
std::optional<std::string> placeWithoutDistrictNote(std::string_view masterPlace);

// True when the master place, read without its parenthesised note, is the
// address.
bool districtPlaceMatches(std::string_view masterPlace, std::string_view address);

} // namespace tokoroya::coderes
