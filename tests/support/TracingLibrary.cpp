// A log library that hands every call on to the stand-in and appends one
// line per call to a trace file, so that tests can see which calls the
// program made and in which order. The stand-in's path and the trace file
// come from the environment (LISTING_TRACE_TARGET, LISTING_TRACE_FILE) at
// every call.
#include <cstdint>
#include <cstdio>
#include <string>

#include "loglib/LogLibrary.h"

#ifdef _WIN32
#include <windows.h>
// Plain C names, so the program's lookup by name finds these exports.
#define TRACING_EXPORT extern "C" __declspec(dllexport)
#else
#include <cstdlib>
#include <dlfcn.h>
#define TRACING_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using tokoroya::loglib::EntryPoints;
using UntypedEntry = void (*)();

// Read at every call, so a setting changed during a test takes effect at the next call.
std::string environment(const char* name)
{
#ifdef _WIN32
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // A length of 0 means unset, and a length of 1024 or more means the value did not fit; both
    // give an empty string.
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
#else
    const char* value = std::getenv(name);
    return value ? value : "";
#endif
}

// Returns null when either the library or the symbol is missing; loading an already loaded module
// yields the same module, so it stays loaded for the process.
UntypedEntry findEntry(const std::string& library, const char* name)
{
#ifdef _WIN32
    HMODULE module = LoadLibraryA(library.c_str());
    return module ? reinterpret_cast<UntypedEntry>(GetProcAddress(module, name)) : nullptr;
#else
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<UntypedEntry>(dlsym(module, name)) : nullptr;
#endif
}

// The stand-in's entry points; the module stays loaded for the process.
const EntryPoints& target()
{
    // Initialised once, at the first forwarded call, so LISTING_TRACE_TARGET must be set before
    // then; later changes to it are not seen.
    static const EntryPoints api = [] {
        const std::string library = environment("LISTING_TRACE_TARGET");
        EntryPoints found;
#define TRACING_LOOK_UP(name, result, params)                                                      \
    found.name = reinterpret_cast<decltype(found.name)>(findEntry(library, #name));
        // Expands to one lookup per entry point listed by TOKOROYA_HAMLOG_ENTRY_POINTS, each cast
        // to its field's type.
        TOKOROYA_HAMLOG_ENTRY_POINTS(TRACING_LOOK_UP)
#undef TRACING_LOOK_UP
        return found;
    }();
    return api;
}

void trace(const std::string& line)
{
    const std::string file = environment("LISTING_TRACE_FILE");
    // Without a trace file, calls are still forwarded but nothing is written.
    if (file.empty())
        return;
    // The file is opened, appended to and closed for each line, so every line is on disk at once
    // and a file removed by clearTrace is simply created again.
    if (std::FILE* out = std::fopen(file.c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), out);
        std::fclose(out);
    }
}

std::int32_t traced(const std::string& call, std::int32_t result)
{
    // Each line reads like "idx_next=0": the call text, then '=' and the result.
    trace(call + "=" + std::to_string(result));
    return result;
}

} // namespace

TRACING_EXPORT std::int32_t HAMLOG_CALL GetThdllVersion()
{
    // The trace line is written only after the forwarded call has returned its result.
    return traced("GetThdllVersion", target().GetThdllVersion());
}

TRACING_EXPORT std::int32_t HAMLOG_CALL dbf_read(void* masterTable, std::int32_t record, void* buffer)
{
    // The record number is traced, e.g. "dbf_read(3)=0"; the table and buffer pass through
    // unchanged.
    return traced("dbf_read(" + std::to_string(record) + ")", target().dbf_read(masterTable, record, buffer));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL THW_readv(void* block, std::int32_t record, void* buffer)
{
    return traced("THW_readv(" + std::to_string(record) + ")", target().THW_readv(block, record, buffer));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL THW_update(void* block, void* asRead, std::int32_t record, std::int32_t sixteen,
                                                   std::int32_t* seventeen)
{
    // Only the record number goes into the line; the other four arguments pass through unchanged.
    return traced("THW_update(" + std::to_string(record) + ")",
                  target().THW_update(block, asRead, record, sixteen, seventeen));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL idx_open(const char* indexFile, void* index)
{
    return traced("idx_open", target().idx_open(indexFile, index));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL idx_close(void* index)
{
    return traced("idx_close", target().idx_close(index));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL idx_search(void* index, const char* key, std::int32_t keyLength)
{
    // Only the key length is traced, never the key bytes, e.g. "idx_search(4)=12".
    return traced("idx_search(" + std::to_string(keyLength) + ")", target().idx_search(index, key, keyLength));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL idx_next(void* index)
{
    return traced("idx_next", target().idx_next(index));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL MakeIndex(const char* dataFile, const char* keyExpression, const char* indexFile)
{
    // The key expression is traced as given, e.g. "MakeIndex(DATE+TIME)=0"; the file names are
    // left out.
    return traced(std::string("MakeIndex(") + keyExpression + ")", target().MakeIndex(dataFile, keyExpression, indexFile));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL HamlogOpen(std::int32_t zero, void* block, const char* baseName, std::int32_t one)
{
    // The base name and flags are not traced, so only the order and result of opens show.
    return traced("HamlogOpen", target().HamlogOpen(zero, block, baseName, one));
}

TRACING_EXPORT std::int32_t HAMLOG_CALL HamlogClose(void* block, std::int32_t zero)
{
    return traced("HamlogClose", target().HamlogClose(block, zero));
}
