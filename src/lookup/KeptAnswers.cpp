/*
 * Turns the kept-answers CSV text into a map from prepared callsign to its newest answer, and
 * turns the map back into text. fromText hands each line after the heading to parseKeptLine. That
 * function checks UTF-8, field count, date, answer word and control characters on the UTF-8 text,
 * then converts callsign and address to Shift-JIS. Lines that fail are only counted. keep stores
 * answers, and text writes them back in the map's order of the Shift-JIS callsigns.
 */
#include "lookup/KeptAnswers.h"

#include <cstdio>
#include <vector>

#include "lookup/LicenceRequest.h"
#include "platform/Clock.h"
#include "text/Codec.h"
#include "text/Csv.h"
#include "text/SjisText.h"

namespace tokoroya::lookup {
namespace {

constexpr std::string_view kHeading = "コールサイン,受信日,回答,住所";
constexpr std::string_view kAddressWord = "住所";
constexpr std::string_view kNoRecordWord = "免許情報なし";
constexpr std::size_t kFieldCount = 4;

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
bool isUtf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms, so
        // two-byte sequences need no range check below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text, such as a lone 0xE3 as the last byte, is
        // refused.
        if (text.size() - at < length)
            return false;
        for (std::size_t next = 1; next < length; ++next) {
            const auto byte = static_cast<unsigned char>(text[at + next]);
            if ((byte & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        // Three-byte forms below U+0800 and four-byte forms below U+10000 are overlong: E0 80 80
        // decodes to 0 and is refused, and F4 90 80 80 decodes to 0x110000, above the limit.
        const char32_t smallest = length == 3 ? 0x800 : 0x10000;
        if ((length > 2 && codePoint < smallest) || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        at += length;
    }
    return true;
}

// Runs on UTF-8 text, where every byte of a multi-byte character is 0x80 or above, so only ASCII
// controls, tab included, are found.
bool hasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

// The Shift-JIS text of a UTF-8 field, when every character has one.
std::optional<std::string> sjisOf(std::string_view utf8)
{
    bool lossy = false;
    std::string sjis = text::wideToSjis(text::utf8ToWide(utf8), lossy);
    if (lossy)
        return std::nullopt;
    return sjis;
}

std::optional<KeptKind> kindOf(std::string_view word)
{
    // Exact match: a word with surrounding spaces is unknown, and its line counts as damaged.
    if (word == kAddressWord)
        return KeptKind::Address;
    if (word == kNoRecordWord)
        return KeptKind::NoRecord;
    return std::nullopt;
}

} // namespace

int ageInDays(const KeptAnswer& answer, std::chrono::year_month_day today)
{
    // Whole days between the two dates: an answer received yesterday is 1 day old.
    return static_cast<int>((std::chrono::sys_days{today} - std::chrono::sys_days{answer.received}).count());
}

bool isFresh(const KeptAnswer& answer, std::chrono::year_month_day today)
{
    const int age = ageInDays(answer, today);
    const int keptDays = answer.kind == KeptKind::Address ? kAddressKeptDays : kNoRecordKeptDays;
    // An address is fresh at ages 0 to 29 and a no-record answer at ages 0 to 6; a negative age,
    // from a date after today, is never fresh.
    return age >= 0 && age < keptDays;
}

std::optional<KeptLine> parseKeptLine(std::string_view line, std::chrono::year_month_day today)
{
    if (!isUtf8(line))
        return std::nullopt;
    const auto fields = text::csvFields(line);
    if (!fields || fields->size() != kFieldCount)
        return std::nullopt;
    const std::string& callsignField = (*fields)[0];
    const std::string& addressField = (*fields)[3];
    const auto received = platform::parseDateText((*fields)[1]);
    const auto kind = kindOf((*fields)[2]);
    // A future date is refused, and a no-record answer must leave the address field empty, as
    // keptLineText writes it.
    if (!received || *received > today || !kind || hasControlCharacter(callsignField)
        || hasControlCharacter(addressField) || (*kind == KeptKind::NoRecord && !addressField.empty()))
        return std::nullopt;
    // An address that is blank after trimming would only make keep drop the callsign, so the line
    // is refused as damaged.
    if (*kind == KeptKind::Address && text::trim(addressField).empty())
        return std::nullopt;
    auto callsign = sjisOf(callsignField);
    auto address = sjisOf(addressField);
    // The callsign must already be unchanged by prepareCallsign, so lookups by a prepared callsign
    // find it; an empty one is refused before the comparison.
    if (!callsign || !address || callsign->empty() || *callsign != prepareCallsign(*callsign))
        return std::nullopt;
    return KeptLine{std::move(*callsign), KeptAnswer{*kind, std::move(*address), *received}};
}

std::string keptLineText(const std::string& callsign, const KeptAnswer& answer)
{
    std::string line = text::csvField(text::sjisToUtf8(callsign));
    line += ',';
    line += platform::dateText(answer.received);
    line += ',';
    line += answer.kind == KeptKind::Address ? kAddressWord : kNoRecordWord;
    line += ',';
    // A no-record line ends with the comma, leaving the fourth field empty as parseKeptLine
    // requires.
    if (answer.kind == KeptKind::Address)
        line += text::csvField(text::sjisToUtf8(answer.address));
    line += text::kCsvLineEnd;
    return line;
}

KeptAnswers KeptAnswers::fromText(std::string_view fileText, std::chrono::year_month_day today)
{
    KeptAnswers kept;
    const std::vector<text::CsvLine> lines = text::csvLines(fileText);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // Only an exact heading in the first line is skipped; anywhere else, its third field is no
        // known answer word, so it counts as damaged.
        if (index == 0 && lines[index].text == kHeading)
            continue;
        auto line = parseKeptLine(lines[index].text, today);
        if (!line) {
            ++kept.damagedLines_;
            continue;
        }
        const KeptAnswer* earlier = kept.find(line->callsign);
        // With <=, the later of two lines with the same date wins; an older line that follows a
        // newer one is dropped without counting as damaged.
        if (!earlier || earlier->received <= line->answer.received)
            kept.keep(line->callsign, std::move(line->answer));
    }
    return kept;
}

std::string KeptAnswers::text() const
{
    std::string file(text::kUtf8ByteOrderMark);
    file += kHeading;
    file += text::kCsvLineEnd;
    // The map yields callsigns in byte order of their Shift-JIS text, so the same answers always
    // give the same file.
    for (const auto& [callsign, answer] : answers_)
        file += keptLineText(callsign, answer);
    return file;
}

const KeptAnswer* KeptAnswers::find(const std::string& callsign) const
{
    const auto kept = answers_.find(callsign);
    // The pointer stays valid until keep erases this callsign.
    return kept == answers_.end() ? nullptr : &kept->second;
}

void KeptAnswers::keep(const std::string& callsign, KeptAnswer answer)
{
    if (callsign.empty())
        return;
    // Clearing makes the written line end in an empty field, which parseKeptLine requires for a
    // no-record answer.
    if (answer.kind == KeptKind::NoRecord)
        answer.address.clear();
    // An empty address is no answer to keep: the station is asked again
    // next time, whatever was kept for it before.
    if (answer.kind == KeptKind::Address && text::trim(answer.address).empty()) {
        answers_.erase(callsign);
        return;
    }
    answers_.insert_or_assign(callsign, std::move(answer));
}

} // namespace tokoroya::lookup
