/*
 * Loads the shared library named by standinLibraryPath() with LoadLibraryW on Windows or dlopen
 * elsewhere, then resolves each named export into the function-pointer member of the same name.
 * The constructor either ends with all eleven pointers bound or unloads the module and rethrows,
 * so no object exists with a partly bound set. The destructor unloads the module, after which the
 * pointers must not be called.
 */
#include "unit/standin/hamlog50/StandinLibrary.h"

#include <stdexcept>

#include "support/TestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hamlog::test {
namespace {

using Symbol = void (*)();

Symbol lookUp(void* module, const char* name)
{
#ifdef _WIN32
    const FARPROC proc = GetProcAddress(static_cast<HMODULE>(module), name);
    // FARPROC is cast through void* to the generic Symbol type; bind then casts it to the member's
    // exact pointer type, calling convention included.
    const Symbol symbol = reinterpret_cast<Symbol>(reinterpret_cast<void*>(proc));
#else
    const Symbol symbol = reinterpret_cast<Symbol>(dlsym(module, name));
#endif
    if (!symbol)
        throw std::runtime_error(std::string("the stand-in lacks ") + name);
    return symbol;
}

template <typename Function>
void bind(void* module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(lookUp(module, name));
}

} // namespace

StandinLibrary::StandinLibrary()
{
    const auto path = tokoroya::test::standinLibraryPath();
#ifdef _WIN32
    module_ = LoadLibraryW(path.c_str());
#else
    // RTLD_NOW resolves every undefined symbol at load time, so a library with a missing
    // dependency fails here rather than on its first call.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (!module_)
        throw std::runtime_error("cannot load " + path.string());
    try {
        bindAll();
    } catch (...) {
        unload();
        throw;
    }
}

void StandinLibrary::bindAll()
{
    bind(module_, "GetThdllVersion", GetThdllVersion);
    bind(module_, "dbf_read", dbf_read);
    bind(module_, "THW_readv", THW_readv);
    bind(module_, "THW_update", THW_update);
    bind(module_, "idx_open", idx_open);
    bind(module_, "idx_close", idx_close);
    bind(module_, "idx_search", idx_search);
    bind(module_, "idx_next", idx_next);
    bind(module_, "MakeIndex", MakeIndex);
    bind(module_, "HamlogOpen", HamlogOpen);
    bind(module_, "HamlogClose", HamlogClose);
}

StandinLibrary::~StandinLibrary() { unload(); }

void StandinLibrary::unload()
{
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(module_));
#else
    dlclose(module_);
#endif
}

} // namespace hamlog::test
