#pragma once
// The log and its date-and-time index as the listing holds them open: each
// object closes what it opened exactly once, when asked or when it goes.
// Neither is copied or moved: each lives in the scope that opened it.
#include <cstdint>
#include <string>
#include <utility>

#include "listing/Period.h"
#include "loglib/Blocks.h"
#include "loglib/LogLibrary.h"

namespace tokoroya::listing {

// HamlogOpen ... HamlogClose over a caller-owned DatabaseBlock.
class OpenLog {
public:
    // Opens the log and the master under `baseName` (Shift-JIS path without
    // extension). Check opened() afterwards.
    OpenLog(const loglib::EntryPoints& api, loglib::DatabaseBlock& block, const std::string& baseName)
        : api_(&api)
    {
        if (api.HamlogOpen(0, block.data(), baseName.c_str(), 1) == 0)
            block_ = &block;
    }
    ~OpenLog() { close(); }
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;

    bool opened() const { return block_ != nullptr; }

    // THW_readv of record `record` into `buffer`; true when it was read.
    bool read(std::int32_t record, loglib::LogRecordBuffer& buffer) const
    {
        return api_->THW_readv(block_->data(), record, buffer.data()) == 0;
    }

    void close()
    {
        if (block_ != nullptr)
            api_->HamlogClose(std::exchange(block_, nullptr)->data(), 0);
    }

private:
    const loglib::EntryPoints* api_;
    loglib::DatabaseBlock* block_ = nullptr;
};

// idx_open ... idx_close over a caller-owned IndexBlock.
class OpenIndex {
public:
    OpenIndex(const loglib::EntryPoints& api, loglib::IndexBlock& block, const std::string& indexFile)
        : api_(&api)
    {
        if (api.idx_open(indexFile.c_str(), block.data()) == 0)
            block_ = &block;
    }
    ~OpenIndex() { close(); }
    OpenIndex(const OpenIndex&) = delete;
    OpenIndex& operator=(const OpenIndex&) = delete;

    bool opened() const { return block_ != nullptr; }

    // The first record whose key begins with the first `keyLength` bytes of `key`; 0 for none.
    std::int32_t search(const SearchKey& key, int keyLength) const
    {
        const auto bytes = key.bytes();
        return api_->idx_search(block_->data(), bytes.data(), keyLength);
    }

    // The next record in key order; 0 at the end.
    std::int32_t next() const { return api_->idx_next(block_->data()); }

    void close()
    {
        if (block_ != nullptr)
            api_->idx_close(std::exchange(block_, nullptr)->data());
    }

private:
    const loglib::EntryPoints* api_;
    loglib::IndexBlock* block_ = nullptr;
};

} // namespace tokoroya::listing
