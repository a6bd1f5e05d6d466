#pragma once
// The stand-in library loaded at run time, as the program loads it, with
// its eleven entry points; for the tests of the library itself.
#include <cstdint>
#include <filesystem>
#include <string>

#if defined(_WIN32) && !defined(_WIN64)
#define STANDIN_CALL __stdcall
#else
#define STANDIN_CALL
#endif

namespace hamlog::test {

class StandinLibrary {
public:
    // Loads the built library; throws std::runtime_error when it or an entry
    // point is missing.
    StandinLibrary();
    ~StandinLibrary();
    StandinLibrary(const StandinLibrary&) = delete;
    StandinLibrary& operator=(const StandinLibrary&) = delete;

    std::int32_t(STANDIN_CALL* GetThdllVersion)() = nullptr;
    std::int32_t(STANDIN_CALL* dbf_read)(void*, std::int32_t, void*) = nullptr;
    std::int32_t(STANDIN_CALL* THW_readv)(void*, std::int32_t, void*) = nullptr;
    std::int32_t(STANDIN_CALL* THW_update)(void*, void*, std::int32_t, std::int32_t, std::int32_t*) = nullptr;
    std::int32_t(STANDIN_CALL* idx_open)(const char*, void*) = nullptr;
    std::int32_t(STANDIN_CALL* idx_close)(void*) = nullptr;
    std::int32_t(STANDIN_CALL* idx_search)(void*, const char*, std::int32_t) = nullptr;
    std::int32_t(STANDIN_CALL* idx_next)(void*) = nullptr;
    std::int32_t(STANDIN_CALL* MakeIndex)(const char*, const char*, const char*) = nullptr;
    std::int32_t(STANDIN_CALL* HamlogOpen)(std::int32_t, void*, const char*, std::int32_t) = nullptr;
    std::int32_t(STANDIN_CALL* HamlogClose)(void*, std::int32_t) = nullptr;

private:
    void bindAll();
    void unload();

    void* module_ = nullptr;
};

} // namespace hamlog::test
