#include "lookup/workers/WinHttpClient.h"

#include <memory>
#include <optional>

namespace tokoroya::lookup {
namespace {

constexpr int resolveTimeoutMs = 10'000;
constexpr int connectTimeoutMs = 10'000;
constexpr int sendTimeoutMs = 15'000;
constexpr int receiveTimeoutMs = 30'000;
// WinHTTP ends every step with its own time-outs; this only guards against
// a completion that never comes.
constexpr DWORD stepLimitMs = 2 * receiveTimeoutMs;

// A page is tens of kilobytes; an answer that keeps streaming past this is
// no page and would only eat memory.
constexpr std::size_t maxBodyBytes = 64u << 20;

// What the callback reports about the step in progress of one request. It
// lives on the heap from the request's opening until WinHTTP's last
// notification for the request's handle, which frees it: after a cancel,
// WinHTTP may still complete a read into `buffer` while the fetching thread
// has long returned.
struct RequestState {
    EventHandle stepDone;
    DWORD error = 0;
    DWORD bytesRead = 0;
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
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        state->error = 0;
        state->bytesRead = length;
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

// One request on its way: each step is started here and completed by the
// callback, and every wait for a completion also ends on cancel.
class Exchange {
public:
    Exchange(HINTERNET request, RequestState& state, HANDLE cancelled)
        : request_(request), state_(state), cancelled_(cancelled)
    {
    }

    std::optional<HttpAnswer> run()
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
        HttpAnswer answer;
        answer.status = static_cast<int>(*status);
        if (!readBody(answer.body))
            return std::nullopt;
        // A connection that closes before the announced length is a broken
        // answer, not a short page.
        const std::optional<DWORD> length = queryNumber(request_, WINHTTP_QUERY_CONTENT_LENGTH);
        if (length && answer.body.size() < *length)
            return std::nullopt;
        return answer;
    }

private:
    bool readBody(std::string& body)
    {
        for (;;) {
            state_.bytesRead = 0;
            if (!WinHttpReadData(request_, state_.buffer, sizeof state_.buffer, nullptr) || !stepDone())
                return false;
            if (state_.bytesRead == 0)
                return true;
            if (body.size() + state_.bytesRead > maxBodyBytes)
                return false;
            body.append(state_.buffer, state_.bytesRead);
        }
    }

    // True when the step completed without error; false on error, cancel
    // or a completion that never came.
    bool stepDone()
    {
        const HANDLE events[] = {state_.stepDone.get(), cancelled_};
        return WaitForMultipleObjects(2, events, FALSE, stepLimitMs) == WAIT_OBJECT_0 && state_.error == 0;
    }

    HINTERNET request_;
    RequestState& state_;
    HANDLE cancelled_;
};

} // namespace

WinHttpClient::WinHttpClient(const std::wstring& userAgent) : session_(openSession(userAgent))
{
    if (!session_)
        return;
    if (WinHttpSetStatusCallback(session_.get(), onRequestStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0)
        == WINHTTP_INVALID_STATUS_CALLBACK) {
        session_.reset();
        return;
    }
    tlsUsable_ = requireModernTls(session_.get());
    WinHttpSetTimeouts(session_.get(), resolveTimeoutMs, connectTimeoutMs, sendTimeoutMs, receiveTimeoutMs);
    setDwordOption(session_.get(), WINHTTP_OPTION_REDIRECT_POLICY,
                   WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP);
}

std::optional<HttpAnswer> WinHttpClient::get(const std::wstring& url)
{
    if (!session_ || !cancelled_ || isCancelled())
        return std::nullopt;
    const std::optional<UrlParts> parts = splitUrl(url);
    if (!parts || (parts->secure && !tlsUsable_))
        return std::nullopt;
    WinHttpHandle connection(WinHttpConnect(session_.get(), parts->host.c_str(), parts->port, 0));
    if (!connection)
        return std::nullopt;
    WinHttpHandle request(WinHttpOpenRequest(connection.get(), L"GET", parts->pathAndQuery.c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                             parts->secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return std::nullopt;
    auto state = std::make_unique<RequestState>();
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(state.get());
    if (!state->stepDone || !WinHttpSetOption(request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context))
        return std::nullopt;
    // From here the request handle's closing notification frees the state,
    // whenever WinHTTP is done with it.
    RequestState& shared = *state.release();
    return Exchange(request.get(), shared, cancelled_.get()).run();
}

void WinHttpClient::cancel()
{
    if (cancelled_)
        SetEvent(cancelled_.get());
}

bool WinHttpClient::isCancelled() const { return WaitForSingleObject(cancelled_.get(), 0) == WAIT_OBJECT_0; }

} // namespace tokoroya::lookup
