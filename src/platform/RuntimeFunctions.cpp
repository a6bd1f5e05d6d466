/*
 * Resolves functions by name at run time, through GetProcAddress on Windows and dlsym elsewhere.
 * On Windows the TOKOROYA_RUNTIME_FUNCTIONS list is expanded once to fill a RuntimeFunctions
 * table, with each entry looked up in a module already loaded in the process. The table is built
 * on the first call to runtimeFunctions and then kept.
 */
#include "platform/RuntimeFunctions.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace tokoroya::platform {

#ifdef _WIN32

UntypedFunction findFunction(void* module, const char* name)
{
    return reinterpret_cast<UntypedFunction>(GetProcAddress(static_cast<HMODULE>(module), name));
}

namespace {

template <typename Function>
Function systemFunction(const wchar_t* moduleName, const char* name)
{
    const HMODULE module = GetModuleHandleW(moduleName);
    // GetModuleHandleW loads nothing, so a module not yet loaded leaves the pointer null, as does
    // a missing export.
    return module ? findFunction<Function>(module, name) : nullptr;
}

RuntimeFunctions lookUpRuntimeFunctions()
{
    RuntimeFunctions functions;
#define TOKOROYA_LOOK_UP_RUNTIME_FUNCTION(module, name, type) functions.name = systemFunction<type>(module, #name);
    TOKOROYA_RUNTIME_FUNCTIONS(TOKOROYA_LOOK_UP_RUNTIME_FUNCTION)
#undef TOKOROYA_LOOK_UP_RUNTIME_FUNCTION
    return functions;
}

} // namespace

const RuntimeFunctions& runtimeFunctions()
{
    // A function-local static is initialised once, even when several threads make the first call
    // at the same time.
    static const RuntimeFunctions functions = lookUpRuntimeFunctions();
    return functions;
}

#else

UntypedFunction findFunction(void* module, const char* name)
{
    return reinterpret_cast<UntypedFunction>(dlsym(module, name));
}

#endif

} // namespace tokoroya::platform
