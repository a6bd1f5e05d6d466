#pragma once
// Whether one contact of the chosen period becomes a row of the list, and
// how: checked as an update target, shown unchecked, or skipped. Pure; the
// listing feeds it the record's texts and the filter check boxes.
#include <cstdint>
#include <string_view>

namespace tokoroya::listing {

// The record texts the decision looks at, Shift-JIS, each up to its terminator.
struct ContactTexts {
    std::string_view call;
    std::string_view code;
    std::string_view qth;
    std::string_view remarks1;
    std::string_view remarks2;
};

// The filter check boxes as the listing reads them.
struct ListingFilters {
    bool showAll = false;           // CheckBox1 "全表示"
    bool noLicenceText = false;     // CheckBox3 "免許情報なし"
    bool qthEmpty = true;           // CheckBox4 "QTH空欄"
    bool codeEmpty = true;          // CheckBox5 "Code空欄"
    bool portableQthEmpty = true;   // CheckBox6 "移動QTH空欄"
};

struct ContactMarks {
    bool notPlain = false;   // portable or not a Japanese callsign
    bool noLicence = false;  // a no-licence text was found (only looked for on request)
    bool domestic = false;   // the callsign starts with a Japanese prefix

    bool operator==(const ContactMarks&) const = default;
};

enum class RowKind { Checked, Shown, Skipped };

struct ContactDecision {
    RowKind kind = RowKind::Skipped;
    std::uint16_t flagWord = 0;  // meaningful for Checked and Shown rows
    ContactMarks marks;
    // A portable Japanese contact with neither QTH nor Code whose remarks
    // note where it was: its place comes from the notes, not the licence.
    bool placeFromNotes = false;

    bool operator==(const ContactDecision&) const = default;
};

// The three marks of a contact. `lookForNoLicenceText` is CheckBox3.
ContactMarks markContact(const ContactTexts& contact, bool lookForNoLicenceText);

ContactDecision decideContact(const ContactTexts& contact, const ListingFilters& filters);

// The samples whose emptiness the decision tests: the first 6 bytes of the
// Code and the first 54 bytes of the QTH text, trimmed.
std::string_view codeSample(std::string_view code);
std::string_view qthSample(std::string_view qth);

} // namespace tokoroya::listing
