#pragma once
// Move-only owners of Windows handles: each closes its handle exactly once.
#include <windows.h>

#include <utility>

namespace tokoroya::ui::win32 {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Handle{}; }

    Handle release() noexcept { return std::exchange(handle_, Handle{}); }
    void reset(Handle handle = Handle{}) noexcept
    {
        if (handle_ != Handle{})
            Traits::close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_{};
};

struct FontTraits {
    using Handle = HFONT;
    static void close(HFONT font) noexcept { DeleteObject(font); }
};
using FontHandle = UniqueHandle<FontTraits>;

struct HookTraits {
    using Handle = HHOOK;
    static void close(HHOOK hook) noexcept { UnhookWindowsHookEx(hook); }
};
using HookHandle = UniqueHandle<HookTraits>;

struct ScreenDcTraits {
    using Handle = HDC;
    static void close(HDC dc) noexcept { ReleaseDC(nullptr, dc); }
};
using ScreenDcHandle = UniqueHandle<ScreenDcTraits>;

} // namespace tokoroya::ui::win32
