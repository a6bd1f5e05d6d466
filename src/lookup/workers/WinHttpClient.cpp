#include "lookup/workers/WinHttpClient.h"

#include <optional>

namespace tokoroya::lookup {
namespace {

constexpr int resolveTimeoutMs = 10'000;
constexpr int connectTimeoutMs = 10'000;
constexpr int sendTimeoutMs = 15'000;
constexpr int receiveTimeoutMs = 30'000;

// A page is tens of kilobytes; an answer that keeps streaming past this is
// no page and would only eat memory.
constexpr std::size_t maxBodyBytes = 64u << 20;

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
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &components))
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
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        session.reset(WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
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
    if (!WinHttpQueryHeaders(request, header | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &value, &size, WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    return value;
}

// The whole body; false on a read error.
bool readBody(HINTERNET request, std::string& body)
{
    char buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request, buffer, sizeof buffer, &read))
            return false;
        if (read == 0)
            return true;
        if (body.size() + read > maxBodyBytes)
            return false;
        body.append(buffer, read);
    }
}

std::optional<HttpAnswer> exchange(HINTERNET request)
{
    if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return std::nullopt;
    if (!WinHttpReceiveResponse(request, nullptr))
        return std::nullopt;
    const std::optional<DWORD> status = queryNumber(request, WINHTTP_QUERY_STATUS_CODE);
    if (!status)
        return std::nullopt;
    HttpAnswer answer;
    answer.status = static_cast<int>(*status);
    if (!readBody(request, answer.body))
        return std::nullopt;
    // A connection that closes before the announced length is a broken
    // answer, not a short page.
    const std::optional<DWORD> length = queryNumber(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (length && answer.body.size() < *length)
        return std::nullopt;
    return answer;
}

} // namespace

WinHttpClient::WinHttpClient(const std::wstring& userAgent) : session_(openSession(userAgent))
{
    if (!session_)
        return;
    tlsUsable_ = requireModernTls(session_.get());
    WinHttpSetTimeouts(session_.get(), resolveTimeoutMs, connectTimeoutMs, sendTimeoutMs, receiveTimeoutMs);
    setDwordOption(session_.get(), WINHTTP_OPTION_REDIRECT_POLICY,
                   WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP);
}

std::optional<HttpAnswer> WinHttpClient::get(const std::wstring& url)
{
    if (!session_)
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
    if (!request || !beginRequest(request.get()))
        return std::nullopt;
    std::optional<HttpAnswer> answer = exchange(request.get());
    if (!endRequest()) {
        request.release(); // cancel() has closed it
        return std::nullopt;
    }
    return answer;
}

void WinHttpClient::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (activeRequest_) {
        WinHttpCloseHandle(activeRequest_);
        activeRequest_ = nullptr;
    }
}

// Makes the request reachable for cancel(); false when already cancelled.
bool WinHttpClient::beginRequest(HINTERNET request)
{
    std::lock_guard lock(mutex_);
    if (cancelled_)
        return false;
    activeRequest_ = request;
    return true;
}

// False when cancel() closed the request meanwhile.
bool WinHttpClient::endRequest()
{
    std::lock_guard lock(mutex_);
    const bool stillOpen = activeRequest_ != nullptr;
    activeRequest_ = nullptr;
    return stillOpen;
}

} // namespace tokoroya::lookup
