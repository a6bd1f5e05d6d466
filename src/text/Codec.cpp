// The text conversions that are the same on every platform, built on those
// of CodecWin32.cpp or CodecPosix.cpp (one of them per build).
#include "text/Codec.h"

namespace tokoroya::text {

std::string wideToSjis(std::wstring_view wide)
{
    bool lossy = false;
    return wideToSjis(wide, lossy);
}

std::string utf8ToSjis(std::string_view utf8) { return wideToSjis(utf8ToWide(utf8)); }
std::string sjisToUtf8(std::string_view sjis) { return wideToUtf8(sjisToWide(sjis)); }

} // namespace tokoroya::text
