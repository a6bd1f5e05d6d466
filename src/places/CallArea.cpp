// Call areas of callsigns and of prefectures.
#include "places/CallArea.h"

#include <array>

namespace tokoroya::places {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct AreaRange {
    int first;
    int last;
    int area;
};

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

} // namespace

std::optional<int> allowedCallArea(std::string_view call)
{
    const std::size_t slash = call.find('/');
    const std::string_view base = call.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : call.substr(slash + 1);
    while (!rest.empty()) {
        const std::size_t next = rest.find('/');
        const std::string_view suffix = rest.substr(0, next);
        if (suffix.size() == 1 && isDigit(suffix[0]))
            return suffix[0] - '0';
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    }
    if (base.size() > 2 && isDigit(base[2]))
        return base[2] - '0';
    return std::nullopt;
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
    if (code.size() < 2 || !isDigit(code[0]) || !isDigit(code[1]))
        return false;
    const std::optional<int> allowed = allowedCallArea(call);
    return allowed && callAreaOfPrefecture((code[0] - '0') * 10 + (code[1] - '0')) == allowed;
}

} // namespace tokoroya::places
