/*
 * Replays the library calls of a one-day listing directly through the entry points in `api`, with
 * no window, as a benchmark baseline. It builds the date-time index, opens the log, walks the
 * index from the day's key reading records, then closes both. It returns -1 when indexing or
 * opening fails, and 0 when the index cannot be opened.
 */
#include "support/PlainListing.h"

#include <memory>

#include "loglib/Blocks.h"

namespace tokoroya::test {

int plainListing(const loglib::EntryPoints& api, const std::string& folder, int year, int month, int day,
                 int contacts)
{
    const std::string index = folder + "DateTime.Ndx";
    if (api.MakeIndex((folder + "HAMLOG.hdb").c_str(), "DATE+TIME", index.c_str()) != 0)
        return -1;
    auto database = std::make_unique<loglib::DatabaseBlock>();
    auto indexBlock = std::make_unique<loglib::IndexBlock>();
    auto record = std::make_unique<loglib::LogRecordBuffer>();
    if (api.HamlogOpen(0, database->data(), (folder + "HAMLOG").c_str(), 1) != 0)
        return -1;
    int read = 0;
    if (api.idx_open(index.c_str(), indexBlock->data()) == 0) {
        // The year is split into century and year; for example, 2024-05-03 gives the key bytes
        // {20, 24, 5, 3}.
        const char key[4] = {static_cast<char>(year / 100), static_cast<char>(year % 100), static_cast<char>(month),
                             static_cast<char>(day)};
        // A record number of 0 ends the walk, as does reaching `contacts`.
        for (std::int32_t r = api.idx_search(indexBlock->data(), key, 4); r != 0 && read < contacts;
             r = api.idx_next(indexBlock->data())) {
            // A failed read stops the walk without counting that record.
            if (api.THW_readv(database->data(), r, record->data()) != 0)
                break;
            ++read;
        }
        api.idx_close(indexBlock->data());
    }
    api.HamlogClose(database->data(), 0);
    return read;
}

} // namespace tokoroya::test
