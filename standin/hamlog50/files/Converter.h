#pragma once
// Conversion between UTF-8 and Shift-JIS with the platform's own tables:
// EncodingWin32.cpp or EncodingPosix.cpp, as the build chooses.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hamlog {

class Converter {
public:
    virtual ~Converter() = default;
    // The input in the other encoding, or nullopt when any character does
    // not convert.
    virtual std::optional<std::string> convert(std::string_view input) const = 0;
};

std::unique_ptr<Converter> makeSjisToUtf8();
std::unique_ptr<Converter> makeUtf8ToSjis();

} // namespace hamlog
