#pragma once
// Owners of kernel object handles (events, threads, processes).
#include <windows.h>

#include "platform/UniqueHandle.h"

namespace tokoroya::platform {

struct KernelHandleTraits {
    using Handle = HANDLE;
    static void close(HANDLE handle) noexcept { CloseHandle(handle); }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

// A new event, not signalled; auto-reset unless `manualReset`. Empty when
// the system has none to give.
inline KernelHandle makeEvent(bool manualReset)
{
    return KernelHandle(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr));
}

} // namespace tokoroya::platform
