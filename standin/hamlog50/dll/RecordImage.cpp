#include "dll/RecordImage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace hamlog::image {
namespace {

// Where each of the log's fields stands in the image, in the order of
// logFieldSpecs(). Addressed texts have fixed offsets in the text area, the
// same for every image; each room holds the widest field and a terminator.
struct Slot {
    std::size_t text;     // offset of the text
    std::size_t room;     // bytes up to the next text
    std::size_t address;  // offset of its address field, 0 for texts in place
};

constexpr std::array<Slot, kLogFieldCount> kSlots{{
    {0, 21, 0},      // Call
    {21, 9, 0},      // Date
    {30, 7, 0},      // Time
    {37, 7, 0},      // Code
    {44, 7, 0},      // G.L
    {51, 6, 0},      // QSL
    {57, 7, 0},      // His
    {64, 7, 821},    // My
    {71, 9, 825},    // Freq
    {80, 7, 829},    // Mode
    {87, 21, 833},   // Name
    {108, 255, 837}, // QTH
    {363, 61, 841},  // Remarks1
    {424, 61, 845},  // Remarks2
}};

constexpr std::size_t kFirstWidthField = 6;  // His

static_assert(kSlots[kQthField].room == kMaxQthWidth + 1);
static_assert(kSlots[13].text + kSlots[13].room <= kTextAreaEnd);

void putAddress(unsigned char* image, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        image[at + i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t getAddress(const unsigned char* image, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | image[at + i];
    return value;
}

// The text at `offset`, which must end before `limit`.
std::optional<std::string> terminatedText(const unsigned char* image, std::size_t offset, std::size_t limit)
{
    const auto* begin = image + offset;
    const auto* end = std::find(begin, image + limit, 0);
    if (end == image + limit)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

} // namespace

std::uint32_t lowAddress(const void* buffer)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(buffer));
}

void write(unsigned char* image, const LogContact& contact, const LogSchema& schema)
{
    std::memset(image, 0, kSize);
    const auto& specs = logFieldSpecs();
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        const std::string& text = contact.*specs[i].member;
        const std::size_t length = std::min(text.size(), kSlots[i].room - 1);
        std::memcpy(image + kSlots[i].text, text.data(), length);
        if (kSlots[i].address)
            putAddress(image, kSlots[i].address, lowAddress(image) + static_cast<std::uint32_t>(kSlots[i].text));
        if (i >= kFirstWidthField)
            image[kWidths + i - kFirstWidthField] = schema.field(static_cast<int>(i)).width;
    }
}

std::optional<LogContact> read(const unsigned char* image)
{
    LogContact contact;
    const auto& specs = logFieldSpecs();
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        std::optional<std::string> text;
        if (kSlots[i].address == 0) {
            const std::size_t limit = i == kFirstWidthField ? kTextAreaEnd : kSlots[i].text + kSlots[i].room;
            text = terminatedText(image, kSlots[i].text, limit);
        } else {
            const std::uint32_t offset = getAddress(image, kSlots[i].address) - lowAddress(image);
            if (offset < kTextArea || offset >= kTextAreaEnd)
                return std::nullopt;
            text = terminatedText(image, offset, kTextAreaEnd);
        }
        if (!text)
            return std::nullopt;
        contact.*specs[i].member = std::move(*text);
    }
    return contact;
}

} // namespace hamlog::image
