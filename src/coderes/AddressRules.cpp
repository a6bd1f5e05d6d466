#include "coderes/AddressRules.h"

#include <array>

#include "text/SjisText.h"

namespace tokoroya::coderes {
namespace {

// Shift-JIS texts, written out byte by byte.
constexpr std::string_view kHachijoAsListed = "\x93\x8c\x8b\x9e\x93\x73\x94\xaa\x8f\xe4\x93\x87\x94\xaa\x8f\xe4\x92\xac";  // 東京都八丈島八丈町
constexpr std::string_view kHachijoInMaster = "\x93\x8c\x8b\x9e\x93\x73\x94\xaa\x8f\xe4\x8e\x78\x92\xa1\x94\xaa\x8f\xe4\x92\xac";  // 東京都八丈支庁八丈町
constexpr std::string_view kOgasawaraAsListed = "\x93\x8c\x8b\x9e\x93\x73\x8f\xac\x8a\x7d\x8c\xb4\x91\xba";  // 東京都小笠原村
constexpr std::string_view kOgasawaraInMaster =
    "\x93\x8c\x8b\x9e\x93\x73\x8f\xac\x8a\x7d\x8c\xb4\x8e\x78\x92\xa1\x8f\xac\x8a\x7d\x8c\xb4\x91\xba";  // 東京都小笠原支庁小笠原村
constexpr std::string_view kLargeKe = "\x83\x50";  // ケ
constexpr std::string_view kSmallKe = "\x83\x96";  // ヶ

constexpr std::string_view kTokyo = "\x93\x8c\x8b\x9e\x93\x73";     // 東京都
constexpr std::string_view kHokkaido = "\x96\x6b\x8a\x43\x93\xb9";  // 北海道
constexpr std::string_view kOsaka = "\x91\xe5\x8d\xe3\x95\x7b";     // 大阪府
constexpr std::string_view kKyoto = "\x8b\x9e\x93\x73\x95\x7b";     // 京都府
constexpr std::string_view kPrefectureSuffix = "\x8c\xa7";          // 県
constexpr std::string_view kDistrict = "\x8c\x53";                  // 郡
constexpr std::string_view kDistrictNoteOpen = "\x8c\x53(";         // 郡(
constexpr std::string_view kNoteClose = ")";

// The four prefectures whose names take three characters, in the order they
// are looked for.
constexpr std::array<std::string_view, 4> kThreeCharacterPrefectures = {kTokyo, kHokkaido, kOsaka, kKyoto};
constexpr std::size_t kThreeCharacterPrefectureBytes = 6;

// What the walk keeps of the text after the note: the width of the master's
// place field.
constexpr std::size_t kPlaceTailBytes = 34;

} // namespace

std::optional<std::string> normaliseAddress(std::string_view address)
{
    if (address == kHachijoAsListed)
        return std::string(kHachijoInMaster);
    if (address == kOgasawaraAsListed)
        return std::string(kOgasawaraInMaster);
    if (text::containsChars(address, kLargeKe))
        return text::replaceAllChars(address, kLargeKe, kSmallKe);
    return std::nullopt;
}

std::optional<std::string> keyWithoutPrefecture(std::string_view address)
{
    std::string_view rest;
    bool found = false;
    for (const std::string_view prefecture : kThreeCharacterPrefectures) {
        if (text::containsBytes(address, prefecture)) {
            // Where the name stood does not matter: the address is taken to
            // begin with it.
            rest = address.substr(kThreeCharacterPrefectureBytes);
            found = true;
            break;
        }
    }
    if (!found) {
        const std::size_t at = text::findBytes(address, kPrefectureSuffix);
        if (at == text::npos)
            return std::nullopt;
        rest = address.substr(at + kPrefectureSuffix.size());
    }
    // An empty key would match the first place of the whole master.
    if (rest.empty())
        return std::nullopt;
    return std::string(rest);
}

std::optional<std::string> districtKey(std::string_view address)
{
    if (!text::containsBytes(address, kHokkaido))
        return std::nullopt;
    const std::size_t at = text::findBytes(address, kDistrict);
    if (at == text::npos)
        return std::nullopt;
    return std::string(address.substr(0, at + kDistrict.size()));
}

std::optional<std::string> placeWithoutDistrictNote(std::string_view masterPlace)
{
    const std::size_t open = text::findChars(masterPlace, kDistrictNoteOpen);
    const std::size_t close = text::findChars(masterPlace, kNoteClose);
    if (open == text::npos || close == text::npos)
        return std::nullopt;
    std::string place(masterPlace.substr(0, open + kDistrict.size()));
    place += masterPlace.substr(close + kNoteClose.size(), kPlaceTailBytes);
    return place;
}

bool districtPlaceMatches(std::string_view masterPlace, std::string_view address)
{
    const auto place = placeWithoutDistrictNote(masterPlace);
    return place && *place == address;
}

} // namespace tokoroya::coderes
