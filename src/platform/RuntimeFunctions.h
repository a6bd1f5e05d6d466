#pragma once
// Functions looked up by name at run time: the one cast from an untyped
// address to a typed function pointer, and the table of the Windows
// functions newer than Windows 7 that the program uses where they exist.
#include <type_traits>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tokoroya::platform {

// What a look-up by name yields before it is given its type. A cast through
// void (*)() is the one that GCC accepts without -Wcast-function-type,
// whatever the target type.
using UntypedFunction = void (*)();

// The address of `name` in a loaded module (an HMODULE on Windows, a dlopen
// handle elsewhere), or nullptr.
UntypedFunction findFunction(void* module, const char* name);

// The same, typed as `Function`.
template <typename Function>
Function findFunction(void* module, const char* name)
{
    return reinterpret_cast<Function>(findFunction(module, name));
}

#ifdef _WIN32

// Module, name and type of every Windows function that is used only where
// the system has it.
#define TOKOROYA_RUNTIME_FUNCTIONS(X)                                                          \
    X(L"user32.dll", GetDpiForWindow, UINT(WINAPI*)(HWND))                                     \
    X(L"user32.dll", AdjustWindowRectExForDpi, BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)) \
    X(L"kernel32.dll", SetThreadDescription, HRESULT(WINAPI*)(HANDLE, PCWSTR))

// One pointer per function; nullptr where the system lacks it.
struct RuntimeFunctions {
#define TOKOROYA_DECLARE_RUNTIME_FUNCTION(module, name, type) std::type_identity_t<type> name = nullptr;
    TOKOROYA_RUNTIME_FUNCTIONS(TOKOROYA_DECLARE_RUNTIME_FUNCTION)
#undef TOKOROYA_DECLARE_RUNTIME_FUNCTION
};

// Looked up once, on first use, from the modules every program has loaded.
const RuntimeFunctions& runtimeFunctions();

#endif

} // namespace tokoroya::platform
