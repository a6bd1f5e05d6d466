// Reads the place notes of the two remarks fields character by character,
// so that a note never starts on the second byte of a double-byte
// character, and full-width digits, letters and signs count as their
// half-width twins.
#include "places/PlaceNotes.h"

#include <algorithm>
#include <array>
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
// Dashes and wave dashes that join a number to other digits (a telephone
// or postal number, a range): ―, ～ (and 〜, the same code) and the
// half-width ｰ, besides the hyphens and the long vowel mark above.
constexpr std::uint16_t kHorizontalBar = 0x815C;
constexpr std::uint16_t kWaveDash = 0x8160;
constexpr unsigned char kHalfWidthLongVowel = 0xB0;
// 、 and 。 end a word as a space does.
constexpr std::uint16_t kIdeographicComma = 0x8141;
constexpr std::uint16_t kIdeographicFullStop = 0x8142;
// 〒 and 年 月 日 時 分: a number beside them is a postal number, a date or a time.
constexpr std::uint16_t kPostalMark = 0x81A7;
constexpr std::array<std::uint16_t, 5> kDateAndTimeMarks{0x944E, 0x8C8E, 0x93FA, 0x8E9E, 0x95AA};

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
    unsigned char byte = 0;  // a single-byte character's byte, or 0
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
        } else {
            glyph.byte = byte;
            if (byte < 0x80)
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

bool isLabelSeparator(char c) { return c == ' ' || c == '#' || c == '-' || c == ':' || c == '.'; }

// White space (half-width, full-width, control bytes) and commas and full
// stops end a word.
bool isWordSeparator(const Glyph& glyph)
{
    return glyph.ascii == ' ' || glyph.ascii == ',' || glyph.wide == kIdeographicComma
           || glyph.wide == kIdeographicFullStop;
}

bool isDash(const Glyph& glyph)
{
    return glyph.ascii == '-' || glyph.ascii == '~' || glyph.wide == kLongVowel || glyph.wide == kHorizontalBar
           || glyph.wide == kWaveDash || glyph.byte == kHalfWidthLongVowel;
}

bool isDateOrTimeMark(const Glyph& glyph)
{
    return std::find(kDateAndTimeMarks.begin(), kDateAndTimeMarks.end(), glyph.wide) != kDateAndTimeMarks.end();
}

// A readability 1-5 and a strength (and tone) 1-9, where CW's cut number
// N stands for 9: 59, 599, 579, 5NN.
bool isSignalReport(std::string_view word)
{
    if (word.size() < 2 || word.size() > 3 || word[0] < '1' || word[0] > '5')
        return false;
    return std::all_of(word.begin() + 1, word.end(), [](char c) { return (c >= '1' && c <= '9') || c == 'N'; });
}

// Words after which a number is a serial, a QSL or telephone number: No.,
// NR, QSO, QSL, TEL, and a sign alone.
bool isNumberLabel(std::string_view word)
{
    while (!word.empty() && (word.back() == '.' || word.back() == ':' || word.back() == '#'))
        word.remove_suffix(1);
    return word.empty() || word == "NO" || word == "NR" || word == "QSO" || word == "QSL" || word == "TEL";
}

// Words after which a number is a frequency, a power or a time.
bool isUnit(std::string_view word)
{
    return word == "HZ" || word == "KHZ" || word == "MHZ" || word == "GHZ" || word == "W" || word == "KW"
           || word == "JST" || word == "UTC";
}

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
            else if (const std::size_t numberEnd = readContestNumber(at); numberEnd != 0)
                at = numberEnd;
            else if (const std::size_t nameEnd = readName(at); nameEnd != 0)
                at = nameEnd;
            else
                ++at;
        }
    }

private:
    char asciiAt(std::size_t at) const { return at < glyphs_.size() ? glyphs_[at].ascii : 0; }

    bool startsWord(std::size_t at) const { return at == 0 || !isAlnum(glyphs_[at - 1].ascii); }

    // Words are runs of glyphs between word separators; a contest number
    // must be one whole.
    struct Word {
        std::size_t from = 0;
        std::size_t to = 0;

        bool empty() const { return from == to; }
    };

    bool isSeparatorAt(std::size_t at) const { return isWordSeparator(glyphs_[at]); }

    bool startsFreeWord(std::size_t at) const { return at == 0 || isSeparatorAt(at - 1); }

    bool endsFreeWord(std::size_t end) const { return end == glyphs_.size() || isSeparatorAt(end); }

    Word wordBefore(std::size_t start) const
    {
        std::size_t to = start;
        while (to > 0 && isSeparatorAt(to - 1))
            --to;
        std::size_t from = to;
        while (from > 0 && !isSeparatorAt(from - 1))
            --from;
        return {from, to};
    }

    Word wordAfter(std::size_t end) const
    {
        std::size_t from = end;
        while (from < glyphs_.size() && isSeparatorAt(from))
            ++from;
        std::size_t to = from;
        while (to < glyphs_.size() && !isSeparatorAt(to))
            ++to;
        return {from, to};
    }

    // The word's half-width characters in upper case; any other character
    // reads as a zero byte, which no word compared with holds.
    std::string asciiWord(const Word& word) const { return asciiRun(word.from, word.to); }

    // "No. 1234", "QSO# 1234M", "〒 2721234".
    bool followsNumberLabel(const Word& before) const
    {
        return !before.empty() && (isNumberLabel(asciiWord(before)) || glyphs_[before.to - 1].wide == kPostalMark);
    }

    // A dash, a wave dash or a date or time mark right beside the number's
    // word: a telephone or postal number, a range, a date or a time.
    bool isBesideDashOrDateMark(const Word& before, const Word& after) const
    {
        const auto joins = [](const Glyph& glyph) { return isDash(glyph) || isDateOrTimeMark(glyph); };
        return (!before.empty() && joins(glyphs_[before.to - 1])) || (!after.empty() && joins(glyphs_[after.from]));
    }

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

    void add(std::size_t from, std::size_t to, std::string code, std::string name = {})
    {
        notes_.push_back({field_, bytes(from, to), std::move(code), std::move(name)});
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
        add(at, end, asciiRun(number, end));
        return end;
    }

    // A contest exchange's number: 4-6 digits as a word of their own,
    // followed by a power letter ("100105M") or right after a signal report
    // with or without one ("599 1002M", "59 100116"). The end of the note,
    // or 0.
    std::size_t readContestNumber(std::size_t at)
    {
        if (!isDigit(asciiAt(at)) || !startsFreeWord(at))
            return 0;
        const std::size_t digits = digitsFrom(at);
        if (digits < kMinDigits || digits > kMaxDigits)
            return 0;
        const std::size_t number = at + digits;
        const bool power = isPowerLetter(asciiAt(number));
        const std::size_t end = power ? number + 1 : number;
        if (!endsFreeWord(end))
            return 0;
        const Word before = wordBefore(at);
        const Word after = wordAfter(end);
        const bool afterReport = isSignalReport(asciiWord(before));
        if (!power && !afterReport)
            return 0;
        if (!afterReport && followsNumberLabel(before))
            return 0;
        if (isBesideDashOrDateMark(before, after) || isUnit(asciiWord(after)))
            return 0;
        add(at, end, asciiRun(at, number));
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
