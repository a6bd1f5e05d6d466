#pragma once
// The binding to HAMLOG's hamlog50.dll: one list of entry point names, one
// struct of typed function pointers, one place that loads and checks them.
#include <cstdint>
#include <string>

#include "loglib/Blocks.h"

#if defined(_WIN32) && !defined(_WIN64)
#define HAMLOG_CALL __stdcall
#else
#define HAMLOG_CALL
#endif

namespace tokoroya::loglib {

// The library's version from which on the program works.
inline constexpr std::int32_t kMinimumVersion = 0x50300;

// Entry points in the order the binding looks them up. Every argument is a
// 32-bit stack value removed by the callee (pointers on 64-bit builds).
#define TOKOROYA_HAMLOG_ENTRY_POINTS(X)                                                            \
    X(GetThdllVersion, std::int32_t, ())                                                           \
    X(dbf_read, std::int32_t, (void* masterTable, std::int32_t record, void* buffer))              \
    X(THW_readv, std::int32_t, (void* block, std::int32_t record, void* buffer))                   \
    X(THW_update, std::int32_t,                                                                    \
      (void* block, void* asRead, std::int32_t record, std::int32_t sixteen, std::int32_t* seventeen)) \
    X(idx_open, std::int32_t, (const char* indexFile, void* index))                                \
    X(idx_close, std::int32_t, (void* index))                                                      \
    X(idx_search, std::int32_t, (void* index, const char* key, std::int32_t keyLength))            \
    X(idx_next, std::int32_t, (void* index))                                                       \
    X(MakeIndex, std::int32_t, (const char* dataFile, const char* keyExpression, const char* indexFile)) \
    X(HamlogOpen, std::int32_t, (std::int32_t zero, void* block, const char* baseName, std::int32_t one)) \
    X(HamlogClose, std::int32_t, (void* block, std::int32_t zero))

struct EntryPoints {
#define TOKOROYA_DECLARE_ENTRY(name, result, params) result(HAMLOG_CALL* name) params = nullptr;
    TOKOROYA_HAMLOG_ENTRY_POINTS(TOKOROYA_DECLARE_ENTRY)
#undef TOKOROYA_DECLARE_ENTRY
};

// Owns the loaded module. Bound means: the module is loaded and all eleven
// entry points were found; otherwise nothing is held. Move-only: a moved-from
// library is unbound.
class LogLibrary {
public:
    LogLibrary() = default;
    ~LogLibrary();
    LogLibrary(const LogLibrary&) = delete;
    LogLibrary& operator=(const LogLibrary&) = delete;
    LogLibrary(LogLibrary&& other) noexcept;
    LogLibrary& operator=(LogLibrary&& other) noexcept;

    // Loads the library from `path` (Shift-JIS) and looks up every entry
    // point. A library bound before is freed first. On any failure the
    // module is freed again and false is returned.
    bool bind(const std::string& path);
    // Frees the module; does nothing when not bound.
    void unbind();
    bool bound() const { return module_ != nullptr; }

    // Only meaningful while bound.
    const EntryPoints& api() const { return api_; }

private:
    void* module_ = nullptr;
    EntryPoints api_{};
};

// The names in look-up order, for tests and diagnostics.
const char* const* entryPointNames();
inline constexpr int kEntryPointCount = 11;

} // namespace tokoroya::loglib
