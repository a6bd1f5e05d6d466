#include "support/TestSupport.h"
#include "coderes/AddressRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/Codec.h"

namespace tokoroya::coderes {
namespace {

using test::sjis;

// Readable failure messages for Shift-JIS results.
std::string shown(const std::optional<std::string>& value)
{
    if (!value)
        return "none";
    std::string quoted = "\"";
    quoted += text::sjisToUtf8(*value);
    quoted += '"';
    return quoted;
}

struct TextCase {
    std::string input;                    // Shift-JIS
    std::optional<std::string> expected;  // Shift-JIS
};

constexpr std::nullopt_t none = std::nullopt;

// "ャ" is 83 83 and "レ" 83 8C in Shift-JIS: followed by the right byte they
// hold the bytes of "ケ" (83 50), "郡" (8C 53) or "県" (8C A7) across the
// character boundary.
const std::string kSmallYaThenP = "\x83\x83P";       // ャP
const std::string kReThenS = "\x83\x8cS";            // レS
const std::string kReThenHalfWidthA = "\x83\x8c\xa7";  // レｧ

TEST(NormaliseAddress, AppliesTheFirstRuleThatFits)
{
    const TextCase cases[] = {
        {sjis("東京都八丈島八丈町"), sjis("東京都八丈支庁八丈町")},
        {sjis("東京都小笠原村"), sjis("東京都小笠原支庁小笠原村")},
        // the island rules take only the exact text
        {sjis("東京都八丈島八丈町大賀郷"), none},
        {sjis("東京都小笠原村父島"), none},
        {sjis(" 東京都小笠原村"), none},
        {sjis("茨城県竜ケ崎市"), sjis("茨城県竜ヶ崎市")},
        {sjis("千葉県鎌ケ谷市ケヤキ台ケ"), sjis("千葉県鎌ヶ谷市ヶヤキ台ヶ")},
        {sjis("ケ"), sjis("ヶ")},
        // the trail byte of "ャ" and a "P" hold the bytes of "ケ" but are none
        {sjis("東京都") + kSmallYaThenP, none},
        {sjis("東京都") + kSmallYaThenP + sjis("ケ"), sjis("東京都") + kSmallYaThenP + sjis("ヶ")},
        {sjis("東京都千代田区"), none},
        {"", none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normaliseAddress(c.input), c.expected)
            << text::sjisToUtf8(c.input) << " gave " << shown(normaliseAddress(c.input));
    }
}

TEST(KeyWithoutPrefecture, DropsThePrefectureOrEverythingUpToTheFirstKen)
{
    const TextCase cases[] = {
        {sjis("東京都港区芝公園"), sjis("港区芝公園")},
        {sjis("北海道札幌市中央区"), sjis("札幌市中央区")},
        {sjis("大阪府大阪市北区"), sjis("大阪市北区")},
        {sjis("京都府京都市左京区"), sjis("京都市左京区")},
        // the first 6 bytes go wherever the name stands
        {sjis("港区東京都"), sjis("京都")},
        {sjis("字北海道一丁目"), sjis("道一丁目")},
        // a three-character name is looked for before "県"
        {sjis("県営住宅東京都港区"), sjis("宅東京都港区")},
        {sjis("埼玉県さいたま市浦和区"), sjis("さいたま市浦和区")},
        {sjis("神奈川県横浜市"), sjis("横浜市")},
        {sjis("長野県上田市県"), sjis("上田市県")},
        // "県" is looked for byte by byte
        {kReThenHalfWidthA + sjis("市"), sjis("市")},
        // nothing left after the prefecture: no key
        {sjis("鹿児島県"), none},
        {sjis("東京都"), none},
        {sjis("ニューヨーク"), none},
        {"", none},
    };
    for (const auto& c : cases) {
        const auto key = keyWithoutPrefecture(c.input);
        EXPECT_EQ(key, c.expected) << text::sjisToUtf8(c.input) << " gave " << shown(key);
    }
}

TEST(DistrictKey, IsTheHokkaidoAddressUpToItsFirstGun)
{
    const TextCase cases[] = {
        {sjis("北海道虻田郡洞爺湖町"), sjis("北海道虻田郡")},
        {sjis("北海道虻田郡洞爺湖町字郡"), sjis("北海道虻田郡")},
        {sjis("北海道郡"), sjis("北海道郡")},
        {sjis("北海道札幌市中央区"), none},
        {sjis("長野県北佐久郡軽井沢町"), none},
        {"", none},
    };
    for (const auto& c : cases) {
        const auto key = districtKey(c.input);
        EXPECT_EQ(key, c.expected) << text::sjisToUtf8(c.input) << " gave " << shown(key);
    }
    // "郡" is looked for byte by byte.
    EXPECT_EQ(districtKey(sjis("北海道") + kReThenS + sjis("町")), sjis("北海道") + kReThenS);
}

TEST(PlaceWithoutDistrictNote, DropsTheParenthesisedPartAfterTheDistrict)
{
    const TextCase cases[] = {
        {sjis("北海道虻田郡(胆振)洞爺湖町"), sjis("北海道虻田郡洞爺湖町")},
        {sjis("北海道虻田郡(胆振)"), sjis("北海道虻田郡")},
        {sjis("北海道虻田郡洞爺湖町"), none},
        // no closing parenthesis
        {sjis("北海道虻田郡(胆振洞爺湖町"), none},
        // the note does not follow the district directly
        {sjis("北海道虻田郡 (胆振)洞爺湖町"), none},
        {sjis("北海道(胆振)虻田郡洞爺湖町"), none},
        // full-width parentheses are other characters
        {sjis("北海道虻田郡（胆振）洞爺湖町"), none},
        {"", none},
    };
    for (const auto& c : cases) {
        const auto place = placeWithoutDistrictNote(c.input);
        EXPECT_EQ(place, c.expected) << text::sjisToUtf8(c.input) << " gave " << shown(place);
    }
    // "郡(" is looked for character by character.
    EXPECT_EQ(placeWithoutDistrictNote(sjis("北海道") + kReThenS + "(x)" + sjis("町")), std::nullopt);
    // At most 34 bytes follow the note.
    const std::string tail(40, 'T');
    EXPECT_EQ(placeWithoutDistrictNote(sjis("北海道虻田郡(胆振)") + tail), sjis("北海道虻田郡") + std::string(34, 'T'));
}

TEST(DistrictPlaceMatches, ComparesTheMasterPlaceWithoutItsNote)
{
    const struct {
        const char* masterPlace;
        const char* address;
        bool matches;
    } cases[] = {
        {"北海道虻田郡(胆振)洞爺湖町", "北海道虻田郡洞爺湖町", true},
        {"北海道虻田郡(胆振)豊浦町", "北海道虻田郡洞爺湖町", false},
        {"北海道虻田郡(胆振)洞爺湖町", "北海道虻田郡洞爺湖", false},
        {"北海道虻田郡洞爺湖町", "北海道虻田郡洞爺湖町", false},
        {"北海道虻田郡(胆振洞爺湖町", "北海道虻田郡胆振洞爺湖町", false},
        {"北海道虻田郡(胆振)", "北海道虻田郡", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(districtPlaceMatches(sjis(c.masterPlace), sjis(c.address)), c.matches)
            << c.masterPlace << " / " << c.address;
    }
}

} // namespace
} // namespace tokoroya::coderes
