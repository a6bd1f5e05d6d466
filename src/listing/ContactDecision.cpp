#include "listing/ContactDecision.h"

#include "places/PlaceNotes.h"
#include "rows/Columns.h"
#include "text/SjisText.h"

namespace tokoroya::listing {
namespace {

constexpr std::size_t kCodeSampleBytes = 6;
constexpr std::size_t kQthSampleBytes = 54;

// "免許情報なし" and "免許情報無し" in Shift-JIS.
constexpr std::string_view kNoLicenceText = "\x96\xc6\x8b\x96\x8f\xee\x95\xf1\x82\xc8\x82\xb5";
constexpr std::string_view kNoLicenceTextKanji = "\x96\xc6\x8b\x96\x8f\xee\x95\xf1\x96\xb3\x82\xb5";

// A slash suffix makes the call portable, except a plain "/QRP" (low power
// says nothing about the station's place); "/QRP/3" is portable again.
bool isPortableCall(std::string_view call)
{
    const std::size_t slash = call.find('/');
    if (slash == std::string_view::npos)
        return false;
    if (call.substr(slash + 1, 3) == "QRP")
        return call.find('/', slash + 4) != std::string_view::npos;
    return true;
}

bool mentionsNoLicence(const ContactTexts& contact)
{
    for (const std::string_view needle : {kNoLicenceText, kNoLicenceTextKanji}) {
        if (text::containsBytes(contact.qth, needle) || text::containsBytes(contact.remarks1, needle)
            || text::containsBytes(contact.remarks2, needle))
            return true;
    }
    return false;
}

// JA, JD, JE-JS, 7J-7N and 8J-8N, compared as two bytes.
bool hasDomesticPrefix(std::string_view call)
{
    const std::string_view prefix = call.substr(0, 2);
    return prefix == "JA" || prefix == "JD" || (prefix >= "JE" && prefix <= "JS")
           || (prefix >= "7J" && prefix <= "7N") || (prefix >= "8J" && prefix <= "8N");
}

// A portable station's place is known from its Code, or from a note in its
// remarks when it has no Code.
bool shownByFilter(const ContactMarks& marks, bool codeEmpty, bool qthEmpty, bool placeFromNotes,
                   const ListingFilters& filters)
{
    const bool plainDomestic = !marks.notPlain && marks.domestic;
    const bool portableDomestic = marks.notPlain && marks.domestic;
    return filters.showAll || marks.noLicence || (filters.qthEmpty && qthEmpty && plainDomestic)
           || (filters.codeEmpty && codeEmpty && plainDomestic)
           || (filters.portableQthEmpty && (!codeEmpty || placeFromNotes) && qthEmpty && portableDomestic);
}

bool placeNoted(const ContactTexts& contact, const ContactMarks& marks, bool codeEmpty, bool qthEmpty)
{
    return marks.notPlain && marks.domestic && codeEmpty && qthEmpty
           && places::holdsPlaceNote(contact.remarks1, contact.remarks2);
}

std::uint16_t shownFlagWord(const ContactMarks& marks, bool codeEmpty, bool qthEmpty, bool showAll)
{
    std::uint16_t word = 0;
    if (marks.noLicence)
        word |= rows::flag::kNoLicenceText;
    if (marks.notPlain)
        word |= rows::flag::kNotPlain;
    if (codeEmpty)
        word |= rows::flag::kCodeEmpty;
    if (qthEmpty)
        word |= rows::flag::kQthEmpty;
    if (showAll)
        word |= rows::flag::kShowAll;
    return word;
}

} // namespace

std::string_view codeSample(std::string_view code) { return text::trim(code.substr(0, kCodeSampleBytes)); }

std::string_view qthSample(std::string_view qth) { return text::trim(qth.substr(0, kQthSampleBytes)); }

ContactMarks markContact(const ContactTexts& contact, bool lookForNoLicenceText)
{
    ContactMarks marks;
    marks.notPlain = isPortableCall(contact.call);
    // A contact already known to have no licence record is a target even
    // when portable; only a foreign prefix below makes it non-plain again.
    if (lookForNoLicenceText && mentionsNoLicence(contact)) {
        marks.noLicence = true;
        marks.notPlain = false;
    }
    if (hasDomesticPrefix(contact.call))
        marks.domestic = true;
    else
        marks.notPlain = true;
    return marks;
}

ContactDecision decideContact(const ContactTexts& contact, const ListingFilters& filters)
{
    ContactDecision decision;
    decision.marks = markContact(contact, filters.noLicenceText);
    const bool codeEmpty = codeSample(contact.code).empty();
    const bool qthEmpty = qthSample(contact.qth).empty();

    if (codeEmpty && qthEmpty && !decision.marks.notPlain) {
        decision.kind = RowKind::Checked;
        decision.flagWord = rows::flag::kCodeEmpty | rows::flag::kQthEmpty;
        return decision;
    }
    const bool noted = placeNoted(contact, decision.marks, codeEmpty, qthEmpty);
    if (shownByFilter(decision.marks, codeEmpty, qthEmpty, noted, filters)) {
        decision.kind = RowKind::Shown;
        decision.flagWord = shownFlagWord(decision.marks, codeEmpty, qthEmpty, filters.showAll);
        decision.placeFromNotes = noted;
    }
    return decision;
}

} // namespace tokoroya::listing
