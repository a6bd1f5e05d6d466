#include "coderes/MasterRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "loglib/Blocks.h"
#include "text/Codec.h"

namespace tokoroya::coderes {
namespace {

using Buffer = std::array<unsigned char, loglib::kMasterRecordBufferSize>;

// A buffer as dbf_read fills it; bytes 40 to 55, which are never read,
// hold letters that would show in a field read too far.
Buffer masterBuffer(const std::string& code, const std::string& place)
{
    Buffer buffer;
    buffer.fill('X');
    std::memcpy(buffer.data(), code.data(), code.size());
    std::memcpy(buffer.data() + kMasterPlaceOffset, place.data(), place.size());
    return buffer;
}

std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

TEST(MasterRecord, TakesBothFieldsTrimmed)
{
    const std::string place = text::utf8ToSjis("北海道札幌市中央区");
    const Buffer buffer = masterBuffer(padded("0101", 6), padded(place, 34));
    const MasterRecord record = MasterRecord::fromBuffer(buffer.data());
    EXPECT_EQ(record.code, "0101");
    EXPECT_EQ(record.place, place);
}

TEST(MasterRecord, FieldsEndAtTheirWidthOrAtAZeroByte)
{
    const struct {
        std::string codeField;   // 6 bytes
        std::string placeField;  // 34 bytes
        std::string code;
        std::string place;
    } cases[] = {
        // full fields: exactly 6 and 34 bytes, nothing of the next field
        {"123456", std::string(34, 'P'), "123456", std::string(34, 'P')},
        // a zero byte ends the text
        {std::string("12\0\0" "56", 6), std::string("AB\0CD", 5) + std::string(29, ' '), "12", "AB"},
        // bytes of value 0x20 or less go from both ends, the full-width space stays
        {"\t 12 \x01", std::string(" \x1f") + "\x81\x40" + "Q" + "\x81\x40" + std::string(27, ' '), "12",
         "\x81\x40Q\x81\x40"},
        {std::string(6, ' '), std::string(34, ' '), "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.codeField.size(), kMasterCodeBytes);
        ASSERT_EQ(c.placeField.size(), kMasterPlaceBytes);
        const Buffer buffer = masterBuffer(c.codeField, c.placeField);
        const MasterRecord record = MasterRecord::fromBuffer(buffer.data());
        EXPECT_EQ(record.code, c.code);
        EXPECT_EQ(record.place, c.place);
    }
}

} // namespace
} // namespace tokoroya::coderes
