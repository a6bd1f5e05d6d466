// Call areas of callsigns and of prefectures.
#include "places/CallArea.h"

#include <array>

namespace tokoroya::places {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Lengths must match and only `text` is upper-cased, so `upperWord` must already be upper case:
// "mm" matches "MM", "MMX" does not.
bool equalsUpper(std::string_view text, std::string_view upperWord)
{
    if (text.size() != upperWord.size())
        return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (upper(text[at]) != upperWord[at])
            return false;
    }
    return true;
}

struct AreaRange {
    int first;
    int last;
    int area;
};

// Inclusive, non-overlapping ranges that cover prefectures 1-47. For example, 13 lies in 10-17 and
// gives area 1.
constexpr std::array<AreaRange, 10> kAreas{{
    {1, 1, 8},
    {2, 7, 7},
    {8, 9, 0},
    {10, 17, 1},
    {18, 21, 2},
    {22, 27, 3},
    {28, 30, 9},
    {31, 35, 4},
    {36, 39, 5},
    {40, 47, 6},
}};

// The callsign before its first "/", and the parts after it.
class CallParts {
public:
    // `base_` is everything before the first '/', or the whole call when there is none. "JA1ABC/"
    // still has suffixes: one empty one.
    explicit CallParts(std::string_view call)
        : base_(call.substr(0, call.find('/'))), hasSuffixes_(base_.size() < call.size())
    {
        if (hasSuffixes_)
            suffixes_ = call.substr(base_.size() + 1);
    }

    std::string_view base() const { return base_; }

    // Calls `visit` with each suffix until it returns true; true if one did.
    template <typename Visit>
    bool anySuffix(Visit visit) const
    {
        if (!hasSuffixes_)
            return false;
        std::string_view rest = suffixes_;
        // Each pass splits off the text up to the next '/'. "P/3" visits "P" and then "3".
        for (;;) {
            const std::size_t next = rest.find('/');
            if (visit(rest.substr(0, next)))
                return true;
            if (next == std::string_view::npos)
                return false;
            rest = rest.substr(next + 1);
        }
    }

private:
    std::string_view base_;
    bool hasSuffixes_;
    std::string_view suffixes_;
};

// The first one-digit suffix wins, so "JA1ABC/3/5" gives 3. Suffixes such as "3A" or "10" are
// passed over.
std::optional<int> suffixArea(const CallParts& parts)
{
    std::optional<int> area;
    parts.anySuffix([&](std::string_view suffix) {
        if (suffix.size() == 1 && isDigit(suffix[0]))
            area = suffix[0] - '0';
        return area.has_value();
    });
    return area;
}

// Japanese callsigns are a two-character prefix, the area digit and
// letters. The 7K-7N series was issued in the Kanto region only, with the
// digits 1-4; JD1 stations are on Tokyo's islands.
std::optional<int> ownArea(std::string_view base)
{
    // The base needs a prefix, a digit and a letter. "JA1ABC" passes, "JA12" fails on its second
    // digit, and "JA1" is too short.
    if (base.size() < 4 || !isDigit(base[2]) || !isLetter(base[3]))
        return std::nullopt;
    const char first = upper(base[0]);
    const char second = upper(base[1]);
    const int digit = base[2] - '0';
    // "7M4ABC" gives area 1, while "7M5ABC" gives nullopt rather than 5.
    if (first == '7' && second >= 'K' && second <= 'N')
        return digit >= 1 && digit <= 4 ? std::optional<int>(1) : std::nullopt;
    if (first == 'J' && second == 'D' && digit == 1)
        return 1;
    // Any other prefix gives its own digit, so "8N3ABC" gives 3 and a 0 gives area 0.
    return digit;
}

} // namespace

bool isAtSeaOrInAir(std::string_view call)
{
    return CallParts(call).anySuffix(
        [](std::string_view suffix) { return equalsUpper(suffix, "MM") || equalsUpper(suffix, "AM"); });
}

std::optional<int> allowedCallArea(std::string_view call)
{
    // This check comes first, so "JA1ABC/3/MM" gives nullopt despite its digit suffix.
    if (isAtSeaOrInAir(call))
        return std::nullopt;
    const CallParts parts(call);
    if (const std::optional<int> area = suffixArea(parts))
        return area;
    return ownArea(parts.base());
}

std::optional<int> callAreaOfPrefecture(int prefecture)
{
    for (const AreaRange& range : kAreas) {
        if (prefecture >= range.first && prefecture <= range.last)
            return range.area;
    }
    return std::nullopt;
}

bool placeFitsCall(std::string_view code, std::string_view call)
{
    // The prefecture is the code's first two digits, so a code starting "13" is prefecture 13, in
    // area 1.
    if (code.size() < 2 || !isDigit(code[0]) || !isDigit(code[1]))
        return false;
    const std::optional<int> allowed = allowedCallArea(call);
    // Comparing optionals means an unmapped prefecture such as 00 or 48 never matches. A call with
    // no known area never fits either.
    return allowed && callAreaOfPrefecture((code[0] - '0') * 10 + (code[1] - '0')) == allowed;
}

} // namespace tokoroya::places
