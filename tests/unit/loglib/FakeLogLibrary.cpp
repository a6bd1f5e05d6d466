// A library that exports the log library's entry points, or all but the one
// the build leaves out (FAKE_OMIT_<name>). Each answers its place in the
// look-up list, so a test can tell that a bound pointer reaches the function
// of the same name. Plain names, stdcall on 32-bit Windows, as the real one.
#include <cstdint>

#ifdef _WIN32
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define FAKE_CALL __stdcall
#else
#define FAKE_CALL
#endif

#ifndef FAKE_OMIT_GetThdllVersion
FAKE_EXPORT std::int32_t FAKE_CALL GetThdllVersion() { return 1; }
#endif
#ifndef FAKE_OMIT_dbf_read
FAKE_EXPORT std::int32_t FAKE_CALL dbf_read(void*, std::int32_t, void*) { return 2; }
#endif
#ifndef FAKE_OMIT_THW_readv
FAKE_EXPORT std::int32_t FAKE_CALL THW_readv(void*, std::int32_t, void*) { return 3; }
#endif
#ifndef FAKE_OMIT_THW_update
FAKE_EXPORT std::int32_t FAKE_CALL THW_update(void*, void*, std::int32_t, std::int32_t, std::int32_t*) { return 4; }
#endif
#ifndef FAKE_OMIT_idx_open
FAKE_EXPORT std::int32_t FAKE_CALL idx_open(const char*, void*) { return 5; }
#endif
#ifndef FAKE_OMIT_idx_close
FAKE_EXPORT std::int32_t FAKE_CALL idx_close(void*) { return 6; }
#endif
#ifndef FAKE_OMIT_idx_search
FAKE_EXPORT std::int32_t FAKE_CALL idx_search(void*, const char*, std::int32_t) { return 7; }
#endif
#ifndef FAKE_OMIT_idx_next
FAKE_EXPORT std::int32_t FAKE_CALL idx_next(void*) { return 8; }
#endif
#ifndef FAKE_OMIT_MakeIndex
FAKE_EXPORT std::int32_t FAKE_CALL MakeIndex(const char*, const char*, const char*) { return 9; }
#endif
#ifndef FAKE_OMIT_HamlogOpen
FAKE_EXPORT std::int32_t FAKE_CALL HamlogOpen(std::int32_t, void*, const char*, std::int32_t) { return 10; }
#endif
#ifndef FAKE_OMIT_HamlogClose
FAKE_EXPORT std::int32_t FAKE_CALL HamlogClose(void*, std::int32_t) { return 11; }
#endif
