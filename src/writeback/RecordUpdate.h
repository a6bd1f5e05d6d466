#pragma once
// One record changed through the log library as the write-back and the
// take-back both change them: read by its number into the database block,
// with a saved copy "as read" beside it, then rewritten by THW_update, which
// refuses when the stored record no longer equals the copy.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loglib/Blocks.h"
#include "loglib/LogLibrary.h"
#include "loglib/LogRecord.h"
#include "loglib/LogSession.h"

namespace tokoroya::writeback {

// Whether the library opens the log in `folder` now (it is there and not
// held by HAMLOG); it is closed again at once. Asked only to tell why a
// copy of the log failed.
bool logOpens(const loglib::LogLibrary& library, const std::string& folder);

class RecordUpdate {
public:
    explicit RecordUpdate(loglib::LogSession& log) : log_(log) {}

    // Reads `record` and prepares both buffers; the record's texts, or
    // nullopt when it cannot be read or its texts cannot be trusted.
    std::optional<loglib::LogFields> read(std::int32_t record);
    // The record image to change before update().
    unsigned char* image() { return log_.database().data(); }
    // THW_update of the record read last; true when the library rewrote it.
    bool update();

private:
    loglib::LogSession& log_;
    std::int32_t record_ = 0;
    std::unique_ptr<loglib::DatabaseBlock> savedCopy_ = std::make_unique<loglib::DatabaseBlock>();
    std::unique_ptr<loglib::LogRecordBuffer> recordRead_ = std::make_unique<loglib::LogRecordBuffer>();
};

} // namespace tokoroya::writeback
