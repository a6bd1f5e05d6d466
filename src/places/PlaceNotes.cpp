// Reads the place notes of the two remarks fields character by character,
// so that a note never starts on the second byte of a double-byte
// character, and full-width digits, letters and signs count as their
// half-width twins.
#include "places/PlaceNotes.h"

#include <cstdint>

#include "text/SjisText.h"

namespace tokoroya::places {
namespace {

// "移" and "動" as double-byte codes.
constexpr std::uint16_t kIdo1 = 0x88DA;
constexpr std::uint16_t kIdo2 = 0x93AE;
// Signs of the first double-byte row that belong inside place names:
// 々, 〆 and the long vowel mark ー.
constexpr std::uint16_t kRepeatMark = 0x8158;
constexpr std::uint16_t kShimeMark = 0x8159;
constexpr std::uint16_t kLongVowel = 0x815B;

constexpr std::size_t kMinDigits = 4;
constexpr std::size_t kMaxDigits = 6;
// Between a label and its number: "JCC#1002", "JCC - 1002", "JCC: 1002".
constexpr std::size_t kMaxLabelSeparators = 3;

// One character of a remarks text.
struct Glyph {
    std::size_t offset = 0;
    std::size_t size = 1;
    char ascii = 0;          // the half-width character it reads as, or 0
    std::uint16_t wide = 0;  // the double-byte code, or 0
};

// The half-width twin of a full-width character, or 0.
char asciiOfWide(std::uint16_t code)
{
    if (code >= 0x824F && code <= 0x8258)
        return static_cast<char>('0' + (code - 0x824F));
    if (code >= 0x8260 && code <= 0x8279)
        return static_cast<char>('A' + (code - 0x8260));
    if (code >= 0x8281 && code <= 0x829A)
        return static_cast<char>('a' + (code - 0x8281));
    switch (code) {
    case 0x8140: return ' ';
    case 0x8143: return ',';
    case 0x8144: return '.';
    case 0x8146: return ':';
    case 0x815D: return '-';
    case 0x815E: return '/';
    case 0x8169: return '(';
    case 0x816A: return ')';
    case 0x817C: return '-';
    case 0x8194: return '#';
    default: return 0;
    }
}

std::vector<Glyph> glyphsOf(std::string_view text)
{
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        Glyph glyph;
        glyph.offset = at;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (text::isLeadByte(byte) && at + 1 < text.size()) {
            glyph.size = 2;
            glyph.wide = static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(text[at + 1]));
            glyph.ascii = asciiOfWide(glyph.wide);
        } else if (byte < 0x80) {
            glyph.ascii = byte <= 0x20 ? ' ' : static_cast<char>(byte);
        }
        glyphs.push_back(glyph);
        at += glyph.size;
    }
    return glyphs;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAlnum(char c) { return isDigit(c) || isLetter(c); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The power letters of the all-city contests: QRP, low, middle, high.
bool isPowerLetter(char c)
{
    const char u = upper(c);
    return u == 'P' || u == 'L' || u == 'M' || u == 'H';
}

// A dot, slash, colon or hyphen joins digits into something else: a date,
// a time, a frequency.
bool joinsNumbers(char c) { return c == '.' || c == '/' || c == ':' || c == '-'; }

bool isLabelSeparator(char c) { return c == ' ' || c == '#' || c == '-' || c == ':' || c == '.'; }

// A character that can be part of a place name: a double-byte character
// other than a full-width sign, digit or letter.
bool isNameGlyph(const Glyph& glyph)
{
    if (glyph.wide == 0 || glyph.ascii != 0)
        return false;
    if ((glyph.wide >> 8) == 0x81)
        return glyph.wide == kRepeatMark || glyph.wide == kShimeMark || glyph.wide == kLongVowel;
    return true;
}

class NoteReader {
public:
    NoteReader(std::string_view text, RemarksField field, std::vector<PlaceNote>& notes)
        : text_(text), field_(field), glyphs_(glyphsOf(text)), notes_(notes)
    {
    }

    void read()
    {
        for (std::size_t at = 0; at < glyphs_.size();) {
            if (const std::size_t end = readLabelled(at); end != 0)
                at = end;
            else if (const std::size_t bareEnd = readBare(at); bareEnd != 0)
                at = bareEnd;
            else if (const std::size_t nameEnd = readName(at); nameEnd != 0)
                at = nameEnd;
            else
                ++at;
        }
    }

private:
    char asciiAt(std::size_t at) const { return at < glyphs_.size() ? glyphs_[at].ascii : 0; }

    bool startsWord(std::size_t at) const { return at == 0 || !isAlnum(glyphs_[at - 1].ascii); }

    std::size_t digitsFrom(std::size_t at) const
    {
        std::size_t end = at;
        while (isDigit(asciiAt(end)))
            ++end;
        return end - at;
    }

    std::string asciiRun(std::size_t from, std::size_t to) const
    {
        std::string run;
        for (std::size_t at = from; at < to; ++at)
            run += upper(glyphs_[at].ascii);
        return run;
    }

    std::string bytes(std::size_t from, std::size_t to) const
    {
        const std::size_t begin = glyphs_[from].offset;
        const std::size_t end = glyphs_[to - 1].offset + glyphs_[to - 1].size;
        return std::string(text_.substr(begin, end - begin));
    }

    void add(std::size_t from, std::size_t to, std::vector<std::string> codes, std::string name = {})
    {
        notes_.push_back({field_, bytes(from, to), std::move(codes), std::move(name)});
    }

    // "JCC#1002", "jcg 12005A": the label, a few separators, the number and
    // at most a town letter. The end of the note, or 0.
    std::size_t readLabelled(std::size_t at)
    {
        if (!startsWord(at) || upper(asciiAt(at)) != 'J' || upper(asciiAt(at + 1)) != 'C')
            return 0;
        const char kind = upper(asciiAt(at + 2));
        if (kind != 'C' && kind != 'G')
            return 0;
        std::size_t number = at + 3;
        while (number - (at + 3) < kMaxLabelSeparators && isLabelSeparator(asciiAt(number)))
            ++number;
        const std::size_t digits = digitsFrom(number);
        if (digits < kMinDigits || digits > kMaxDigits)
            return 0;
        std::size_t end = number + digits;
        if (isLetter(asciiAt(end)))
            ++end;
        if (isAlnum(asciiAt(end)))
            return 0;
        add(at, end, {asciiRun(number, end)});
        return end;
    }

    // A contest exchange: "1002", "12005A", "12005H", "100105M", "12005AH".
    // A letter that may be a town letter or a power letter gives both
    // readings, the town letter first. The end of the note, or 0.
    std::size_t readBare(std::size_t at)
    {
        if (!isDigit(asciiAt(at)) || !startsWord(at) || (at > 0 && joinsNumbers(glyphs_[at - 1].ascii)))
            return 0;
        const std::size_t digits = digitsFrom(at);
        if (digits < kMinDigits || digits > kMaxDigits)
            return 0;
        const std::size_t number = at + digits;
        std::size_t letters = 0;
        while (letters < 2 && isLetter(asciiAt(number + letters)))
            ++letters;
        const std::size_t end = number + letters;
        const char after = asciiAt(end);
        if (isAlnum(after) || joinsNumbers(after))
            return 0;
        const std::string plain = asciiRun(at, number);
        std::vector<std::string> codes;
        if (letters == 0) {
            codes.push_back(plain);
        } else if (letters == 1) {
            codes.push_back(asciiRun(at, end));
            if (isPowerLetter(asciiAt(number)))
                codes.push_back(plain);
        } else {
            if (!isPowerLetter(asciiAt(number + 1)))
                return 0;
            codes.push_back(asciiRun(at, number + 1));
        }
        add(at, end, std::move(codes));
        return end;
    }

    // "千葉県市川市移動", "千葉県市川市 移動": the name is the run of name
    // characters right before 移動. The end of the note, or 0.
    std::size_t readName(std::size_t at)
    {
        if (glyphs_[at].wide != kIdo1 || at + 1 >= glyphs_.size() || glyphs_[at + 1].wide != kIdo2)
            return 0;
        std::size_t nameEnd = at;
        while (nameEnd > 0 && glyphs_[nameEnd - 1].ascii == ' ')
            --nameEnd;
        std::size_t nameStart = nameEnd;
        while (nameStart > 0 && isNameGlyph(glyphs_[nameStart - 1]))
            --nameStart;
        if (nameStart == nameEnd)
            return at + 2;
        add(nameStart, at + 2, {}, bytes(nameStart, nameEnd));
        return at + 2;
    }

    std::string_view text_;
    RemarksField field_;
    std::vector<Glyph> glyphs_;
    std::vector<PlaceNote>& notes_;
};

} // namespace

std::vector<PlaceNote> readPlaceNotes(std::string_view remarks1, std::string_view remarks2)
{
    std::vector<PlaceNote> notes;
    NoteReader(remarks1, RemarksField::Remarks1, notes).read();
    NoteReader(remarks2, RemarksField::Remarks2, notes).read();
    return notes;
}

bool holdsPlaceNote(std::string_view remarks1, std::string_view remarks2)
{
    return !readPlaceNotes(remarks1, remarks2).empty();
}

std::string_view fieldName(RemarksField field)
{
    return field == RemarksField::Remarks1 ? "Remarks1" : "Remarks2";
}

} // namespace tokoroya::places
