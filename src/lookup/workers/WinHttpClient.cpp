#include "lookup/workers/WinHttpClient.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace tokoroya::lookup {
namespace {

constexpr int resolveTimeoutMs = 10'000;
constexpr int connectTimeoutMs = 10'000;
constexpr int sendTimeoutMs = 15'000;
constexpr int receiveTimeoutMs = 30'000;
constexpr int maxRedirects = 5;

// A page is tens of kilobytes; an answer that keeps streaming past this is
// no page and would only eat memory.
constexpr std::size_t maxBodyBytes = 64u << 20;

// What the callback reports about the step in progress of one request. It
// lives on the heap from the request's opening until WinHTTP's last
// notification for the request's handle, which frees it: after a cancel,
// WinHTTP may still complete a read into `buffer` while the fetching thread
// has long returned.
struct RequestState {
    platform::KernelHandle stepDone = platform::makeEvent(false);
    DWORD error = 0;
    DWORD bytes = 0; // read, or available to read
    char buffer[32 * 1024];
};

void CALLBACK onRequestStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length)
{
    auto* state = reinterpret_cast<RequestState*>(context);
    if (!state)
        return; // the session's and connections' own notifications
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        state->error = 0;
        SetEvent(state->stepDone.get());
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        state->error = 0;
        state->bytes = *static_cast<const DWORD*>(information);
        SetEvent(state->stepDone.get());
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        state->error = 0;
        state->bytes = length;
        SetEvent(state->stepDone.get());
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
        const DWORD error = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
        state->error = error != 0 ? error : ERROR_WINHTTP_INTERNAL_ERROR;
        SetEvent(state->stepDone.get());
        break;
    }
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        delete state;
        break;
    default:
        break;
    }
}

struct UrlParts {
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
};

std::optional<UrlParts> splitUrl(const std::wstring& url)
{
    URL_COMPONENTS components{};
    components.dwStructSize = sizeof components;
    components.dwSchemeLength = static_cast<DWORD>(-1);
    components.dwHostNameLength = static_cast<DWORD>(-1);
    components.dwUrlPathLength = static_cast<DWORD>(-1);
    components.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (url.empty() || !WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &components))
        return std::nullopt;
    if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS)
        return std::nullopt;
    UrlParts parts;
    parts.secure = components.nScheme == INTERNET_SCHEME_HTTPS;
    parts.host.assign(components.lpszHostName, components.dwHostNameLength);
    parts.port = components.nPort;
    if (components.lpszUrlPath)
        parts.pathAndQuery.assign(components.lpszUrlPath, components.dwUrlPathLength);
    if (components.lpszExtraInfo)
        parts.pathAndQuery.append(components.lpszExtraInfo, components.dwExtraInfoLength);
    if (parts.pathAndQuery.empty())
        parts.pathAndQuery = L"/";
    return parts;
}

bool sameHostName(const std::wstring& a, const std::wstring& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a redirect from `from` to `location` leads, when it is one the
// client follows: over https, to the host and port the fetch began with.
// An absolute path stays on the same server; anything else must name it.
std::optional<UrlParts> followableRedirect(const UrlParts& origin, const UrlParts& from, const std::wstring& location)
{
    std::optional<UrlParts> target;
    if (location.starts_with(L"/") && !location.starts_with(L"//")) {
        target = from;
        target->pathAndQuery = location;
    } else {
        target = splitUrl(location);
    }
    if (!target || !target->secure || !sameHostName(target->host, origin.host) || target->port != origin.port)
        return std::nullopt;
    return target;
}

// Windows 8.1 and later know the automatic proxy setting that follows the
// user's; Windows 7 takes WinHTTP's own configured proxy.
WinHttpHandle openSession(const std::wstring& userAgent)
{
    WinHttpHandle session(WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session)
        session.reset(WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    return session;
}

bool setDwordOption(HINTERNET handle, DWORD option, DWORD value)
{
    return WinHttpSetOption(handle, option, &value, sizeof value) != FALSE;
}

// TLS 1.2 and 1.3 where the system knows 1.3, else 1.2 alone; false when
// not even that is accepted, since the system's defaults may go below it.
bool requireModernTls(HINTERNET session)
{
    return setDwordOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS,
                          WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3)
        || setDwordOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2);
}

std::optional<DWORD> queryNumber(HINTERNET request, DWORD header)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (!WinHttpQueryHeaders(request, header | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &value,
                             &size, WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    return value;
}

std::wstring queryLocation(HINTERNET request)
{
    DWORD size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return {};
    std::wstring location(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    location.resize(size / sizeof(wchar_t));
    return location;
}

// One answer from the server: a page, or a redirect with where it points.
struct Hop {
    HttpAnswer answer;
    std::wstring location;
};

// One request on its way: each step is started here and completed by the
// callback; every wait for a completion also ends once the fetch is
// abandoned.
class Exchange {
public:
    Exchange(HINTERNET request, RequestState& state, HANDLE abandoned)
        : request_(request), state_(state), abandoned_(abandoned)
    {
    }

    std::optional<Hop> run()
    {
        const auto context = reinterpret_cast<DWORD_PTR>(&state_);
        if (!WinHttpSendRequest(request_, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, context)
            || !stepDone())
            return std::nullopt;
        if (!WinHttpReceiveResponse(request_, nullptr) || !stepDone())
            return std::nullopt;
        const std::optional<DWORD> status = queryNumber(request_, WINHTTP_QUERY_STATUS_CODE);
        if (!status)
            return std::nullopt;
        Hop hop;
        hop.answer.status = static_cast<int>(*status);
        if (isRedirect(hop.answer.status)) {
            hop.location = queryLocation(request_);
            return hop;
        }
        if (!readBody(hop.answer.body))
            return std::nullopt;
        // A connection that closes before the announced length is a broken
        // answer, not a short page.
        const std::optional<DWORD> length = queryNumber(request_, WINHTTP_QUERY_CONTENT_LENGTH);
        if (length && hop.answer.body.size() < *length)
            return std::nullopt;
        return hop;
    }

private:
    // Reads as much as WinHTTP says it holds, so that a read does not wait
    // for the network where WinHTTP can help it.
    bool readBody(std::string& body)
    {
        for (;;) {
            state_.bytes = 0;
            if (!WinHttpQueryDataAvailable(request_, nullptr) || !stepDone())
                return false;
            const DWORD available = std::min<DWORD>(state_.bytes, sizeof state_.buffer);
            if (available == 0)
                return true;
            state_.bytes = 0;
            if (!WinHttpReadData(request_, state_.buffer, available, nullptr) || !stepDone())
                return false;
            if (state_.bytes == 0)
                return true;
            if (body.size() + state_.bytes > maxBodyBytes)
                return false;
            body.append(state_.buffer, state_.bytes);
        }
    }

    // True when the step completed without error; false on error or once
    // the fetch was abandoned, even if the step completed at that moment.
    bool stepDone()
    {
        const HANDLE events[] = {abandoned_, state_.stepDone.get()};
        return WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1 && state_.error == 0;
    }

    HINTERNET request_;
    RequestState& state_;
    HANDLE abandoned_;
};

// One fetch, shared by the thread that waits for it and the one that talks
// to WinHTTP; the last of the two to let go frees it.
struct FetchJob {
    platform::KernelHandle done = platform::makeEvent(true);
    platform::KernelHandle abandoned = platform::makeEvent(true);
    std::optional<HttpAnswer> answer; // written before `done` is set
};

} // namespace

struct WinHttpClient::Session {
    WinHttpHandle handle;
    bool tlsUsable = false; // false when the system cannot be held to TLS 1.2 or later
};

WinHttpClient::WinHttpClient(const std::wstring& userAgent)
{
    auto session = std::make_shared<Session>();
    session->handle = openSession(userAgent);
    if (!session->handle)
        return;
    const HINTERNET handle = session->handle.get();
    if (WinHttpSetStatusCallback(handle, onRequestStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0)
        == WINHTTP_INVALID_STATUS_CALLBACK)
        return;
    session->tlsUsable = requireModernTls(handle);
    WinHttpSetTimeouts(handle, resolveTimeoutMs, connectTimeoutMs, sendTimeoutMs, receiveTimeoutMs);
    // Redirects are judged here, not by WinHTTP.
    setDwordOption(handle, WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_NEVER);
    session_ = std::move(session);
}

WinHttpClient::~WinHttpClient() = default;

namespace {

std::optional<Hop> fetchOnce(HINTERNET session, const UrlParts& parts, HANDLE abandoned)
{
    WinHttpHandle connection(WinHttpConnect(session, parts.host.c_str(), parts.port, 0));
    if (!connection)
        return std::nullopt;
    WinHttpHandle request(WinHttpOpenRequest(connection.get(), L"GET", parts.pathAndQuery.c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                             parts.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return std::nullopt;
    // Redirects are judged by get(); WinHTTP only reports them.
    setDwordOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS);
    auto state = std::make_unique<RequestState>();
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(state.get());
    if (!state->stepDone || !WinHttpSetOption(request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context))
        return std::nullopt;
    // From here the request handle's closing notification frees the state,
    // whenever WinHTTP is done with it.
    RequestState& shared = *state.release();
    return Exchange(request.get(), shared, abandoned).run();
}

std::optional<HttpAnswer> fetchFollowingRedirects(HINTERNET session, bool tlsUsable, const UrlParts& origin,
                                                  HANDLE abandoned)
{
    UrlParts target = origin;
    for (int redirects = 0;; ++redirects) {
        if (target.secure && !tlsUsable)
            return std::nullopt;
        std::optional<Hop> hop = fetchOnce(session, target, abandoned);
        if (!hop)
            return std::nullopt;
        if (!isRedirect(hop->answer.status) || redirects == maxRedirects)
            return std::move(hop->answer);
        const std::optional<UrlParts> next = followableRedirect(origin, target, hop->location);
        if (!next)
            return std::move(hop->answer);
        target = *next;
    }
}

} // namespace

// WinHTTP may wait for the network inside a call on the calling thread (Wine
// reads there while part of the answer has come), where no cancel reaches
// it. So the calls run on a thread of their own, and this one only waits:
// for that thread, the cancel event or the deadline. A fetch given up on is
// abandoned; its thread ends at its next step, when WinHTTP returns.
std::optional<HttpAnswer> WinHttpClient::get(const std::wstring& url)
{
    if (!session_ || !cancelled_ || isCancelled())
        return std::nullopt;
    const std::optional<UrlParts> origin = splitUrl(url);
    if (!origin)
        return std::nullopt;
    auto job = std::make_shared<FetchJob>();
    if (!job->done || !job->abandoned)
        return std::nullopt;
    try {
        std::thread([session = session_, origin = *origin, job] {
            job->answer = fetchFollowingRedirects(session->handle.get(), session->tlsUsable, origin,
                                                  job->abandoned.get());
            SetEvent(job->done.get());
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    const HANDLE events[] = {cancelled_.get(), job->done.get()};
    if (WaitForMultipleObjects(2, events, FALSE, kFetchDeadlineMs) == WAIT_OBJECT_0 + 1)
        return std::move(job->answer);
    SetEvent(job->abandoned.get());
    return std::nullopt;
}

void WinHttpClient::cancel()
{
    if (cancelled_)
        SetEvent(cancelled_.get());
}

void WinHttpClient::rearm()
{
    if (cancelled_)
        ResetEvent(cancelled_.get());
}

bool WinHttpClient::isCancelled() const { return WaitForSingleObject(cancelled_.get(), 0) == WAIT_OBJECT_0; }

} // namespace tokoroya::lookup
