#pragma once
// The program's HTTP client: WinHTTP in asynchronous mode, driven one step
// at a time from the calling thread, so that a fetch can be cancelled at any
// moment from another thread.
#include <memory>
#include <string>

#include <windows.h>
#include <winhttp.h>

#include "lookup/workers/HttpClient.h"
#include "platform/KernelHandles.h"
#include "platform/UniqueHandle.h"

namespace tokoroya::lookup {

struct WinHttpHandleTraits {
    using Handle = HINTERNET;
    static void close(HINTERNET handle) noexcept { WinHttpCloseHandle(handle); }
};
// A WinHTTP handle (session, connection or request).
using WinHttpHandle = platform::UniqueHandle<WinHttpHandleTraits>;

// http and https with TLS 1.2 or later (1.3 where the system offers it) and
// the system's certificate checks; the system's proxy settings.
//
// Every fetch ends within kFetchDeadline of its start, however slowly the
// server answers. Within that, WinHTTP's own time-outs apply: name look-up
// 10 s, connect 10 s, send 15 s, and 30 s for each wait for more of the
// answer.
//
// Redirects are followed only to the same host and port over https (at most
// five times); any other redirect ends the fetch as the redirect answer
// itself, which is no page.
//
// cancel() and the deadline end a fetch in flight at once: the calling
// thread only waits, while a thread of the fetch's own talks to WinHTTP and
// winds the request down when it is abandoned.
class WinHttpClient final : public HttpClient {
public:
    static constexpr DWORD kFetchDeadlineMs = 60'000;

    explicit WinHttpClient(const std::wstring& userAgent);
    // Fetches still winding down keep the session until they have ended.
    ~WinHttpClient() override;

    std::optional<HttpAnswer> get(const std::wstring& url) override;
    void cancel() override;
    void rearm() override;

private:
    struct Session;

    bool isCancelled() const;

    std::shared_ptr<const Session> session_;
    platform::KernelHandle cancelled_ = platform::makeEvent(true);
};

} // namespace tokoroya::lookup
