/*
 * Loads the log library's module and resolves each entry point named in
 * TOKOROYA_HAMLOG_ENTRY_POINTS into a typed pointer of EntryPoints. On Windows the Shift-JIS path
 * is widened for LoadLibraryW, and elsewhere it is converted to UTF-8 for dlopen. LogLibrary keeps
 * the module and the pointers only when every name resolved. It frees the module on unbind, in its
 * destructor and before a new bind, and hands both on when moved.
 */
#include "loglib/LogLibrary.h"

#include <iterator>
#include <utility>

#include "platform/RuntimeFunctions.h"
#include "text/Codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tokoroya::loglib {
namespace {

#ifdef _WIN32

// A damaged or foreign file in place of the library must fail the load
// quietly instead of raising the system's error box.
class QuietLoadErrors {
public:
    // The previous mode is kept so that the destructor restores it once the single LoadLibraryW
    // call has returned.
    QuietLoadErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_); }
    ~QuietLoadErrors() { SetThreadErrorMode(previous_, nullptr); }
    QuietLoadErrors(const QuietLoadErrors&) = delete;
    QuietLoadErrors& operator=(const QuietLoadErrors&) = delete;

private:
    DWORD previous_ = 0;
};

void* openModule(const std::string& path)
{
    const QuietLoadErrors quiet;
    return LoadLibraryW(text::sjisToWide(path).c_str());
}

void closeModule(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}

#else

void* openModule(const std::string& path)
{
    return dlopen(text::sjisToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void closeModule(void* module)
{
    dlclose(module);
}

#endif

template <typename Function>
bool lookUp(void* module, const char* name, Function& entry)
{
    // The pointer is stored even when null; bind then discards the whole struct.
    entry = platform::findFunction<Function>(module, name);
    return entry != nullptr;
}

constexpr const char* kEntryPointNames[] = {
#define TOKOROYA_ENTRY_NAME(name, result, params) #name,
    TOKOROYA_HAMLOG_ENTRY_POINTS(TOKOROYA_ENTRY_NAME)
#undef TOKOROYA_ENTRY_NAME
};
// It is built from the same list as EntryPoints, so the names and the pointers share one order and
// one count.
static_assert(std::size(kEntryPointNames) == kEntryPointCount);

} // namespace

LogLibrary::~LogLibrary()
{
    unbind();
}

LogLibrary::LogLibrary(LogLibrary&& other) noexcept
    : module_(std::exchange(other.module_, nullptr)), api_(std::exchange(other.api_, {}))
{
}

LogLibrary& LogLibrary::operator=(LogLibrary&& other) noexcept
{
    // Without this check, a self-move would free the module and leave the object unbound.
    if (this != &other) {
        unbind();
        module_ = std::exchange(other.module_, nullptr);
        api_ = std::exchange(other.api_, {});
    }
    return *this;
}

bool LogLibrary::bind(const std::string& path)
{
    // Unbinding first means a failed bind leaves the object unbound rather than holding the
    // earlier library.
    unbind();
    void* module = openModule(path);
    if (module == nullptr)
        return false;

    // Looked up in list order; the first missing name ends the look-up.
    EntryPoints api;
    const bool complete = true
#define TOKOROYA_LOOK_UP(name, result, params) &&lookUp(module, #name, api.name)
        TOKOROYA_HAMLOG_ENTRY_POINTS(TOKOROYA_LOOK_UP)
#undef TOKOROYA_LOOK_UP
        ;
    if (!complete) {
        closeModule(module);
        return false;
    }
    module_ = module;
    api_ = api;
    return true;
}

void LogLibrary::unbind()
{
    if (module_ == nullptr)
        return;
    // The pointers are cleared before the module is freed, so none outlives the code it points
    // into.
    api_ = {};
    closeModule(std::exchange(module_, nullptr));
}

const char* const* entryPointNames()
{
    return kEntryPointNames;
}

} // namespace tokoroya::loglib
