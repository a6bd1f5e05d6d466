#pragma once
// The program's HTTP client: WinHTTP in asynchronous mode, driven one step
// at a time, so that a fetch can be given up at any moment.
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
// The WinHTTP calls of a fetch run on a thread the client owns (see
// src/README.md), since WinHTTP may wait for the network inside a call (Wine
// reads there while part of the answer has come). get() only waits for that
// thread, for its stop or for the deadline; a fetch given up on (stopped or
// past its deadline) has its request handle closed.
class WinHttpClient final : public HttpClient {
public:
    static constexpr DWORD kFetchDeadlineMs = 60'000;

    explicit WinHttpClient(const std::wstring& userAgent);
    // Gives up a fetch still winding down and joins its thread.
    ~WinHttpClient() override;

    std::optional<HttpAnswer> get(const std::wstring& url, std::stop_token stop) override;

    // The request handle of the fetch in flight, shared by the thread that
    // makes the calls and the one that may give the fetch up.
    class OpenRequest;

private:
    // Gives up the fetch whose thread still runs, then joins that thread.
    void endFetchThread();

    WinHttpHandle session_;
    bool tlsUsable_ = false; // false when the system cannot be held to TLS 1.2 or later
    platform::KernelHandle stopped_ = platform::makeEvent(true);   // set by the fetch's stop
    platform::KernelHandle fetchDone_ = platform::makeEvent(true);
    std::unique_ptr<OpenRequest> openRequest_;
    std::optional<HttpAnswer> answer_; // written by the fetch's thread before fetchDone_
    std::thread fetchThread_;
};

} // namespace tokoroya::lookup
