#pragma once
// The one thing the fetch workers need from an HTTP client: a GET whose
// whole body lands in memory.
#include <optional>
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
    // short, or a cancelled client) gives nothing.
    virtual std::optional<HttpAnswer> get(const std::wstring& url) = 0;

    // Any thread: makes a get() in flight return soon without an answer, and
    // every later one at once, until rearm().
    virtual void cancel() = 0;

    // Lets get() fetch again after a cancel(). The worker calls it before it
    // takes a fetch, so that stopping one fetch does not stop the next.
    virtual void rearm() {}
};

} // namespace tokoroya::lookup
