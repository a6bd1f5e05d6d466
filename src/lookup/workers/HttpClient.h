#pragma once
// The one thing the fetch workers need from an HTTP client: a GET whose
// whole body lands in memory, given up as soon as its fetch is stopped.
#include <optional>
#include <stop_token>
#include <string>

namespace tokoroya::lookup {

struct HttpAnswer {
    int status = 0;   // the HTTP status of the final answer
    std::string body; // the body bytes as they came
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Sends a GET for `url` and waits for the whole answer. No answer at all
    // (no connection, failed name look-up, TLS failure, time-out, a body cut
    // short) gives nothing. Once `stop` is requested, from any thread, the
    // get returns soon without an answer; a get whose stop was requested
    // before it began returns at once.
    virtual std::optional<HttpAnswer> get(const std::wstring& url, std::stop_token stop) = 0;
};

} // namespace tokoroya::lookup
