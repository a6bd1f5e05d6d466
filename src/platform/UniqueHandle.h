#pragma once
// A move-only owner of one handle: it closes the handle exactly once, when
// the owner goes or is given another. `Traits` names the handle type and how
// to close it; a value-initialised handle counts as none.
#include <utility>

namespace tokoroya::platform {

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

} // namespace tokoroya::platform
