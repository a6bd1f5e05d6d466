#pragma once
// Record images laid out as a log library lays them out: the in-place texts
// at their fixed offsets, the seven addressed texts at chosen offsets inside
// the text area, and addresses relative to the image's own start.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loglib/Blocks.h"
#include "loglib/LogRecord.h"

namespace tokoroya::loglib::test {

// Where the seven addressed texts sit inside the text area; the same for
// every record of one library.
struct TextLayout {
    std::size_t my = 120;
    std::size_t freq = 140;
    std::size_t mode = 160;
    std::size_t name = 180;
    std::size_t qth = 240;
    std::size_t remarks1 = 400;
    std::size_t remarks2 = 600;
};

inline void putText(unsigned char* record, std::size_t offset, const std::string& text)
{
    std::memcpy(record + offset, text.data(), text.size());
    record[offset + text.size()] = 0;
}

inline void pointAt(unsigned char* record, std::size_t addressField, std::size_t textOffset)
{
    writeAddress(record, addressField, lowAddress(record) + static_cast<std::uint32_t>(textOffset));
}

// Writes `fields` into the image at `record`; the rest of the 857 bytes is
// left as it was.
inline void fillRecord(unsigned char* record, const LogFields& fields, const TextLayout& layout = {})
{
    using namespace record;
    putText(record, kCall, fields.call);
    putText(record, kDate, fields.date);
    putText(record, kTime, fields.time);
    putText(record, kCode, fields.code);
    putText(record, kGL, fields.gl);
    putText(record, kQsl, fields.qsl);
    putText(record, kTextArea, fields.his);
    const struct {
        std::size_t field, offset;
        const std::string& text;
    } addressed[] = {
        {kMyAddress, layout.my, fields.my},
        {kFreqAddress, layout.freq, fields.freq},
        {kModeAddress, layout.mode, fields.mode},
        {kNameAddress, layout.name, fields.name},
        {kQthAddress, layout.qth, fields.qth},
        {kRemarks1Address, layout.remarks1, fields.remarks1},
        {kRemarks2Address, layout.remarks2, fields.remarks2},
    };
    for (const auto& text : addressed) {
        putText(record, text.offset, text.text);
        pointAt(record, text.field, text.offset);
    }
    record[kQthMaxLength] = static_cast<unsigned char>(fields.qthMaxLength);
}

// An image of exactly 857 bytes on the heap, so that the address sanitizer
// notices any access beyond it.
inline std::vector<unsigned char> recordImage(const LogFields& fields, const TextLayout& layout = {})
{
    std::vector<unsigned char> record(kLogRecordSize, 0);
    fillRecord(record.data(), fields, layout);
    return record;
}

} // namespace tokoroya::loglib::test
