/*
 * Reads one master place out of its fixed-layout buffer: the code and place fields are each cut at
 * their offset and width, stopped at a zero byte and trimmed.
 */
#include "coderes/MasterRecord.h"

#include <algorithm>
#include <string_view>

#include "text/SjisText.h"

namespace tokoroya::coderes {
namespace {

std::string fieldText(const unsigned char* field, std::size_t width)
{
    // With no zero byte the field runs its full width; a zero at byte 10 of the place keeps only
    // its first 10 bytes.
    const unsigned char* end = std::find(field, field + width, 0);
    const std::string_view raw(reinterpret_cast<const char*>(field), static_cast<std::size_t>(end - field));
    return std::string(text::trim(raw));
}

} // namespace

MasterRecord MasterRecord::fromBuffer(const unsigned char* buffer)
{
    return {fieldText(buffer, kMasterCodeBytes), fieldText(buffer + kMasterPlaceOffset, kMasterPlaceBytes)};
}

} // namespace tokoroya::coderes
