#include "lookup/workers/WinHttpClient.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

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

// What the callback reports about the step in progress of one request.
// WinHTTP holds one reference from the request's opening until its last
// notification for the request's handle: after a cancel it may still
// complete a read into `buffer` while the fetch's thread has moved on.
struct RequestState {
    platform::KernelHandle stepDone = platform::makeEvent(false);
    DWORD error = 0;
    DWORD bytes = 0; // read, or available to read
    char buffer[32 * 1024];
};
// The request's context value: WinHTTP's reference to the state.
using StateReference = std::shared_ptr<RequestState>;

void CALLBACK onRequestStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length)
{
    auto* reference = reinterpret_cast<StateReference*>(context);
    if (!reference)
        return; // the session's and connections' own notifications
    RequestState& state = **reference;
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        state.error = 0;
        SetEvent(state.stepDone.get());
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        state.error = 0;
        state.bytes = *static_cast<const DWORD*>(information);
        SetEvent(state.stepDone.get());
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        state.error = 0;
        state.bytes = length;
        SetEvent(state.stepDone.get());
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
        const DWORD error = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
        state.error = error != 0 ? error : ERROR_WINHTTP_INTERNAL_ERROR;
        SetEvent(state.stepDone.get());
        break;
    }
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        delete reference;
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

} // namespace

// Every call on the request starts under the lock and only while the fetch
// is wanted, so a closed handle (whose value WinHTTP may give to a new
// request) is never used. WinHTTP's asynchronous calls return at once, so
// giving the fetch up finds the lock free and closes the handle, which ends
// the step in progress; a call that waits for the network inside WinHTTP
// holds the lock, and the handle is closed as soon as that call returns.
class WinHttpClient::OpenRequest {
public:
    OpenRequest() = default;
    OpenRequest(const OpenRequest&) = delete;
    OpenRequest& operator=(const OpenRequest&) = delete;

    explicit operator bool() const { return static_cast<bool>(abandonedEvent_); }
    // Signalled once the fetch is given up.
    HANDLE abandonedEvent() const { return abandonedEvent_.get(); }

    // Only while no fetch thread runs: the next fetch is wanted.
    void rewind()
    {
        abandoned_ = false;
        ResetEvent(abandonedEvent_.get());
    }

    // The fetch's thread: takes `request` over as the fetch's; false (the
    // request closed) when the fetch was given up already.
    bool hold(WinHttpHandle request)
    {
        std::lock_guard lock(mutex_);
        if (abandoned_)
            return false;
        handle_ = std::move(request);
        return true;
    }

    // The fetch's thread: runs `call` on the request unless the fetch was
    // given up; true when it ran and returned true.
    template <typename Call>
    bool run(Call call)
    {
        std::lock_guard lock(mutex_);
        const bool succeeded = handle_ && !abandoned_ && call(handle_.get());
        if (abandoned_)
            handle_.reset();
        return succeeded && !abandoned_;
    }

    // The fetch's thread, when a hop ends.
    void close()
    {
        std::lock_guard lock(mutex_);
        handle_.reset();
    }

    // The client's waiting thread: ends the fetch's waits at once and
    // closes its request now, or when the call in progress returns. Never
    // waits for that call.
    void abandon()
    {
        abandoned_ = true;
        SetEvent(abandonedEvent_.get());
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (lock.owns_lock())
            handle_.reset();
    }

private:
    std::mutex mutex_;
    WinHttpHandle handle_;
    std::atomic<bool> abandoned_{false};
    platform::KernelHandle abandonedEvent_ = platform::makeEvent(true);
};

namespace {

using OpenRequest = WinHttpClient::OpenRequest;

// One request on its way: each step is started through the open request and
// completed by the callback; every wait for a completion also ends once the
// fetch is given up.
class Exchange {
public:
    Exchange(OpenRequest& request, RequestState& state, DWORD_PTR context)
        : request_(request), state_(state), context_(context)
    {
    }

    std::optional<Hop> run()
    {
        if (!step([this](HINTERNET request) {
                return WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                          context_)
                       != FALSE;
            }))
            return std::nullopt;
        if (!step([](HINTERNET request) { return WinHttpReceiveResponse(request, nullptr) != FALSE; }))
            return std::nullopt;
        const std::optional<DWORD> status = number(WINHTTP_QUERY_STATUS_CODE);
        if (!status)
            return std::nullopt;
        Hop hop;
        hop.answer.status = static_cast<int>(*status);
        if (isRedirect(hop.answer.status)) {
            request_.run([&](HINTERNET request) {
                hop.location = queryLocation(request);
                return true;
            });
            return hop;
        }
        if (!readBody(hop.answer.body))
            return std::nullopt;
        // A connection that closes before the announced length is a broken
        // answer, not a short page.
        const std::optional<DWORD> length = number(WINHTTP_QUERY_CONTENT_LENGTH);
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
            if (!step([](HINTERNET request) { return WinHttpQueryDataAvailable(request, nullptr) != FALSE; }))
                return false;
            const DWORD available = std::min<DWORD>(state_.bytes, sizeof state_.buffer);
            if (available == 0)
                return true;
            state_.bytes = 0;
            if (!step([&](HINTERNET request) {
                    return WinHttpReadData(request, state_.buffer, available, nullptr) != FALSE;
                }))
                return false;
            if (state_.bytes == 0)
                return true;
            if (body.size() + state_.bytes > maxBodyBytes)
                return false;
            body.append(state_.buffer, state_.bytes);
        }
    }

    std::optional<DWORD> number(DWORD header)
    {
        std::optional<DWORD> value;
        request_.run([&](HINTERNET request) {
            value = queryNumber(request, header);
            return true;
        });
        return value;
    }

    // Starts one step and waits for its completion: true when it completed
    // without error; false on error or once the fetch was given up, even if
    // the step completed at that moment.
    template <typename Start>
    bool step(Start start)
    {
        if (!request_.run(start))
            return false;
        const HANDLE events[] = {request_.abandonedEvent(), state_.stepDone.get()};
        return WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1 && state_.error == 0;
    }

    OpenRequest& request_;
    RequestState& state_;
    DWORD_PTR context_;
};

std::optional<Hop> fetchOnce(HINTERNET session, const UrlParts& parts, OpenRequest& open)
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
    const auto state = std::make_shared<RequestState>();
    if (!state->stepDone)
        return std::nullopt;
    auto reference = std::make_unique<StateReference>(state);
    auto context = reinterpret_cast<DWORD_PTR>(reference.get());
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context))
        return std::nullopt;
    // From here the request handle's closing notification frees WinHTTP's
    // reference, whenever WinHTTP is done with it.
    reference.release();
    if (!open.hold(std::move(request)))
        return std::nullopt;
    std::optional<Hop> hop = Exchange(open, *state, context).run();
    open.close();
    return hop;
}

std::optional<HttpAnswer> fetchFollowingRedirects(HINTERNET session, bool tlsUsable, const UrlParts& origin,
                                                  OpenRequest& open)
{
    UrlParts target = origin;
    for (int redirects = 0;; ++redirects) {
        if (target.secure && !tlsUsable)
            return std::nullopt;
        std::optional<Hop> hop = fetchOnce(session, target, open);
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

WinHttpClient::WinHttpClient(const std::wstring& userAgent) : openRequest_(std::make_unique<OpenRequest>())
{
    WinHttpHandle session = openSession(userAgent);
    if (!session)
        return;
    const HINTERNET handle = session.get();
    if (WinHttpSetStatusCallback(handle, onRequestStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0)
        == WINHTTP_INVALID_STATUS_CALLBACK)
        return;
    tlsUsable_ = requireModernTls(handle);
    WinHttpSetTimeouts(handle, resolveTimeoutMs, connectTimeoutMs, sendTimeoutMs, receiveTimeoutMs);
    // Redirects are judged here, not by WinHTTP.
    setDwordOption(handle, WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_NEVER);
    session_ = std::move(session);
}

WinHttpClient::~WinHttpClient() { endFetchThread(); }

void WinHttpClient::endFetchThread()
{
    if (!fetchThread_.joinable())
        return;
    openRequest_->abandon();
    fetchThread_.join();
}

// The fetch's own thread makes the calls; this one waits for it, for the
// fetch's stop or for the deadline. A fetch given up on is abandoned: its
// request is closed, and its thread is joined by the next fetch or by the
// client's end.
std::optional<HttpAnswer> WinHttpClient::get(const std::wstring& url, std::stop_token stop)
{
    if (!session_ || !stopped_ || !fetchDone_ || !*openRequest_ || stop.stop_requested())
        return std::nullopt;
    const std::optional<UrlParts> origin = splitUrl(url);
    if (!origin)
        return std::nullopt;
    endFetchThread();
    openRequest_->rewind();
    ResetEvent(stopped_.get());
    ResetEvent(fetchDone_.get());
    answer_.reset();
    // From here a stop, on whatever thread, only wakes the wait below, which
    // then gives the fetch up: the thread that asks for the stop (the
    // window's, holding its worker's lock) never touches WinHTTP, and the
    // request is closed while the fetch's thread waits outside WinHTTP.
    const std::stop_callback wake(stop, [this] { SetEvent(stopped_.get()); });
    try {
        fetchThread_ = std::thread([this, origin = *origin] {
            answer_ = fetchFollowingRedirects(session_.get(), tlsUsable_, origin, *openRequest_);
            SetEvent(fetchDone_.get());
        });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    const HANDLE events[] = {stopped_.get(), fetchDone_.get()};
    if (WaitForMultipleObjects(2, events, FALSE, kFetchDeadlineMs) == WAIT_OBJECT_0 + 1) {
        fetchThread_.join();
        return std::move(answer_);
    }
    openRequest_->abandon();
    return std::nullopt;
}

} // namespace tokoroya::lookup
