#pragma once
// The program's HTTP client: WinHTTP, synchronous, one request at a time.
#include <mutex>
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

// http and https with TLS 1.2 or later (1.3 where the system offers it),
// certificate checks on, redirects followed except from https to http, the
// system's proxy settings. Time-outs: name look-up 10 s, connect 10 s, send
// 15 s, and 30 s for each wait for more of the answer. A fetch in flight
// ends at once on cancel(): the request handle is closed from the
// cancelling thread, which WinHTTP documents as the way to end a
// synchronous request; the time-outs bound it where that does not work.
class WinHttpClient final : public HttpClient {
public:
    explicit WinHttpClient(const std::wstring& userAgent);

    std::optional<HttpAnswer> get(const std::wstring& url) override;
    void cancel() override;

private:
    bool beginRequest(HINTERNET request);
    bool endRequest();

    WinHttpHandle session_;
    bool tlsUsable_ = false; // false when the system cannot be held to TLS 1.2 or later
    std::mutex mutex_;
    HINTERNET activeRequest_ = nullptr; // owned by get(), closed here only by cancel()
    bool cancelled_ = false;
};

} // namespace tokoroya::lookup
