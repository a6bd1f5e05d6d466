/*
 * Three traits structs each pair a Win32 handle type with the call that frees it, and
 * platform::UniqueHandle is instantiated over each to make the font, hook and screen-DC owners.
 */
#pragma once
// Owners of the window back end's GDI and hook handles.
#include <windows.h>

#include "platform/UniqueHandle.h"

namespace tokoroya::ui::win32 {

struct FontTraits {
    using Handle = HFONT;
    static void close(HFONT font) noexcept { DeleteObject(font); }
};
using FontHandle = platform::UniqueHandle<FontTraits>;

struct HookTraits {
    using Handle = HHOOK;
    static void close(HHOOK hook) noexcept { UnhookWindowsHookEx(hook); }
};
using HookHandle = platform::UniqueHandle<HookTraits>;

struct ScreenDcTraits {
    using Handle = HDC;
    // Passing no window fits only a DC taken for the whole screen.
    static void close(HDC dc) noexcept { ReleaseDC(nullptr, dc); }
};
using ScreenDcHandle = platform::UniqueHandle<ScreenDcTraits>;

} // namespace tokoroya::ui::win32
