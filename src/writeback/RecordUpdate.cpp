/*
 * Reads a log record by number into the session's database block and rewrites it with THW_update.
 * read() must come first: it keeps the record number and fills the saved copy that update() passes
 * along with the image.
 */
#include "writeback/RecordUpdate.h"

namespace tokoroya::writeback {
namespace {

// THW_update's two constant arguments.
constexpr std::int32_t kUpdateMode = 16;
constexpr std::int32_t kUpdateFieldCount = 17;

} // namespace

bool logOpens(const loglib::LogLibrary& library, const std::string& folder)
{
    return loglib::LogSession::open(library.api(), folder).has_value();
}

std::optional<loglib::LogFields> RecordUpdate::read(std::int32_t record)
{
    record_ = record;
    if (!log_.read(record, *recordRead_))
        return std::nullopt;
    // Both buffers are prepared from the record just read, and the texts are then decoded from the
    // prepared image.
    loglib::prepareUpdateBuffers(image(), savedCopy_->data(), recordRead_->data());
    return loglib::readLogRecord(image());
}

bool RecordUpdate::update()
{
    // Passed by address, so a fresh local each call gives the library the full count every time,
    // whatever it writes back.
    std::int32_t fieldCount = kUpdateFieldCount;
    return log_.api().THW_update(image(), savedCopy_->data(), record_, kUpdateMode, &fieldCount) == 0;
}

} // namespace tokoroya::writeback
