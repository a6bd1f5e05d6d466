#pragma once
// The program's HTTP client: WinHTTP in asynchronous mode, driven one step
// at a time from the calling thread, so that a fetch can be cancelled at any
// moment from another thread.
#include <string>

#include <windows.h>
#include <winhttp.h>

#include "lookup/workers/HttpClient.h"

namespace tokoroya::lookup {

// A WinHTTP handle (session, connection or request) that closes itself.
class WinHttpHandle {
public:
    WinHttpHandle() = default;
    explicit WinHttpHandle(HINTERNET handle) noexcept : handle_(handle) {}
    ~WinHttpHandle() { reset(); }
    WinHttpHandle(WinHttpHandle&& other) noexcept : handle_(other.release()) {}
    WinHttpHandle& operator=(WinHttpHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    WinHttpHandle(const WinHttpHandle&) = delete;
    WinHttpHandle& operator=(const WinHttpHandle&) = delete;

    HINTERNET get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    HINTERNET release() noexcept
    {
        HINTERNET handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void reset(HINTERNET handle = nullptr) noexcept
    {
        if (handle_)
            WinHttpCloseHandle(handle_);
        handle_ = handle;
    }

private:
    HINTERNET handle_ = nullptr;
};

// A kernel event that closes itself.
class EventHandle {
public:
    // Auto-reset unless `manualReset`; not signalled.
    explicit EventHandle(bool manualReset = false) noexcept
        : handle_(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr))
    {
    }
    ~EventHandle()
    {
        if (handle_)
            CloseHandle(handle_);
    }
    EventHandle(EventHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    EventHandle& operator=(EventHandle&&) = delete;
    EventHandle(const EventHandle&) = delete;
    EventHandle& operator=(const EventHandle&) = delete;

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

private:
    HANDLE handle_;
};

// http and https with TLS 1.2 or later (1.3 where the system offers it),
// certificate checks on, redirects followed except from https to http, the
// system's proxy settings. Time-outs: name look-up 10 s, connect 10 s, send
// 15 s, and 30 s for each wait for more of the answer. cancel() ends a fetch
// in flight at once: the fetching thread waits on each step together with
// the cancel event, and on cancel closes its request and leaves WinHTTP to
// wind it down.
class WinHttpClient final : public HttpClient {
public:
    explicit WinHttpClient(const std::wstring& userAgent);

    std::optional<HttpAnswer> get(const std::wstring& url) override;
    void cancel() override;

private:
    bool isCancelled() const;

    WinHttpHandle session_;
    bool tlsUsable_ = false; // false when the system cannot be held to TLS 1.2 or later
    EventHandle cancelled_{true};
};

} // namespace tokoroya::lookup
