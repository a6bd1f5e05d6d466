/*
 * Plays a licence search service for tests from a table of replies keyed by callsign. Each worker
 * gets a Client from clientFactory, and every request it sends goes through serve. serve takes the
 * MA value out of the URL, logs the fetch and picks the scripted reply or the default one. Delayed
 * and held replies wait on one condition variable, which a fetch's stop token also wakes. The
 * mutex is released during those waits, so tests can query, release or stop fetches meanwhile. All
 * shared state sits under that one mutex, and a reply becomes an HTML page only when it is
 * answered.
 */
#include "ScriptedLicenceService.h"

#include <algorithm>
#include <memory>

#include "text/Codec.h"

namespace tokoroya::lookup::test {
namespace {

using namespace std::chrono_literals;

// Far beyond any test: a held fetch that nobody ends gives up by itself, so
// a faulty run fails its test instead of hanging it.
constexpr auto kHoldLimit = 30s;

// Wraps a body in a whole UTF-8 result document with CRLF line ends. Every service page below
// except the server error page shares this frame.
std::string page(const std::string& bodyUtf8)
{
    return "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head><meta charset=\"UTF-8\"><title>無線局等情報検索</title></head>\r\n"
           "<body>\r\n"
           + bodyUtf8 + "\r\n</body>\r\n</html>\r\n";
}

// A result page as the service shows one station: its callsign in
// full-width parentheses, then the address cell.
std::string addressPage(const std::wstring& callsign, const std::string& addressUtf8)
{
    // The address follows a line break and an indent inside its cell and ends with <br>, so the
    // address text is not the cell's whole content.
    return page("<table class=\"result\">\r\n<tr><td>無線局の種別</td><td>アマチュア局</td></tr>\r\n"
                "<tr><td>識別信号</td><td>（"
                + text::wideToUtf8(callsign)
                + "）</td></tr>\r\n<tr><td>常置場所</td><td bgcolor=\"#e5f5eb\">\r\n\t  " + addressUtf8
                + "<br>\r\n</td></tr>\r\n</table>");
}

std::string noRecordPage() { return page("<p>検索結果が0件です。</p>"); }

std::string busyPage()
{
    return page("<p>ただいま混み合っておりますので、しばらくしてからアクセスしてください。</p>");
}

std::string maintenancePage() { return page("<p>ただいまシステムメンテナンス中です。</p>"); }

std::string serverErrorPage()
{
    // Unlike the other pages this one is not built with page(): it carries none of the service's
    // frame, only the web server's own error text.
    return "<html><head><title>500 Internal Server Error</title></head>\r\n"
           "<body><h1>Internal Server Error</h1><p>The server encountered an internal error.</p></body></html>\r\n";
}

// The value of the query key MA in `url`, as sent.
std::wstring callsignOf(const std::wstring& url)
{
    // Only a key after '&' counts. For "…?X=1&MA=JA1ABC&Y=2", start lands just after "&MA=" and
    // end at the next '&', giving "JA1ABC". A URL whose MA comes right after '?' gives the marker
    // "<no MA key>", so it gets the default reply unless that marker itself is scripted.
    const std::size_t key = url.find(L"&MA=");
    if (key == std::wstring::npos)
        return L"<no MA key>";
    const std::size_t start = key + 4;
    const std::size_t end = url.find(L'&', start);
    // With no '&' after the value, npos takes the rest of the URL.
    return url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

std::optional<HttpAnswer> answerOf(const Reply& reply, const std::wstring& callsign)
{
    // NoAnswer gives no answer at all, as a failed connection would. The callsign is used only to
    // fill the address page.
    switch (reply.kind) {
    case Reply::Kind::Address: return HttpAnswer{reply.status, addressPage(callsign, reply.address)};
    case Reply::Kind::NoRecord: return HttpAnswer{reply.status, noRecordPage()};
    case Reply::Kind::Busy: return HttpAnswer{reply.status, busyPage()};
    case Reply::Kind::Maintenance: return HttpAnswer{reply.status, maintenancePage()};
    case Reply::Kind::ServerError: return HttpAnswer{reply.status, serverErrorPage()};
    case Reply::Kind::NoAnswer: return std::nullopt;
    }
    // Reached only for a kind outside the enum's listed values.
    return std::nullopt;
}

} // namespace

Reply addressReply(std::string addressUtf8)
{
    Reply reply;
    reply.kind = Reply::Kind::Address;
    reply.address = std::move(addressUtf8);
    return reply;
}

// A default Reply is already a no-record page with status 200.
Reply noRecordReply() { return Reply{}; }

Reply busyReply()
{
    Reply reply;
    reply.kind = Reply::Kind::Busy;
    return reply;
}

Reply maintenanceReply(int status)
{
    Reply reply;
    reply.kind = Reply::Kind::Maintenance;
    reply.status = status;
    return reply;
}

Reply serverErrorReply(int status)
{
    Reply reply;
    reply.kind = Reply::Kind::ServerError;
    reply.status = status;
    return reply;
}

Reply noAnswerReply()
{
    Reply reply;
    reply.kind = Reply::Kind::NoAnswer;
    reply.status = 0;
    return reply;
}

// held and delayed keep the kind and can be combined. In serve the delay runs first, then the
// hold.
Reply held(Reply reply)
{
    reply.held = true;
    return reply;
}

Reply delayed(Reply reply, std::chrono::milliseconds delay)
{
    reply.delay = delay;
    return reply;
}

// One worker's client: it passes every request to the service together
// with its own worker number and the fetch's stop.
class ScriptedLicenceService::Client final : public HttpClient {
public:
    // Keeps a reference to the service, so a client must not outlive it.
    Client(ScriptedLicenceService& service, int worker) : service_(service), worker_(worker) {}

    std::optional<HttpAnswer> get(const std::wstring& url, std::stop_token stop) override
    {
        return service_.serve(worker_, url, stop);
    }

private:
    ScriptedLicenceService& service_;
    const int worker_;
};

ScriptedLicenceService::ScriptedLicenceService() = default;
ScriptedLicenceService::~ScriptedLicenceService() = default;

void ScriptedLicenceService::answer(const std::string& callsign, Reply reply)
{
    std::lock_guard lock(mutex_);
    // The key is widened so it compares equal to the MA value taken from the wide URL. A later
    // call for the same callsign replaces the earlier reply.
    replies_[text::utf8ToWide(callsign)] = std::move(reply);
}

void ScriptedLicenceService::answerOthers(Reply reply)
{
    std::lock_guard lock(mutex_);
    // Applies to fetches that start afterwards, since serve copies the reply when a fetch starts.
    otherReply_ = std::move(reply);
}

shell::HttpClientFactory ScriptedLicenceService::clientFactory()
{
    // The lambda captures this, so the factory and every client it makes must not outlive the
    // service. The user agent is recorded under the lock that userAgents() also takes.
    return [this](int worker, const std::wstring& userAgent) -> std::unique_ptr<HttpClient> {
        {
            std::lock_guard lock(mutex_);
            userAgents_.push_back(userAgent);
        }
        return std::make_unique<Client>(*this, worker);
    };
}

Reply ScriptedLicenceService::replyFor(const std::wstring& callsign) const
{
    // Callers hold mutex_, as serve does. The reply is returned by copy, so a later answer call
    // does not change a fetch already being served.
    const auto found = replies_.find(callsign);
    return found == replies_.end() ? otherReply_ : found->second;
}

std::optional<HttpAnswer> ScriptedLicenceService::serve(int worker, const std::wstring& url,
                                                        const std::stop_token& stop)
{
    // The lock is held throughout except while waiting. A plain reply therefore completes without
    // releasing it: running_ goes 0, 1, 0, and mostAtOnce only rises above 1 when delayed or held
    // fetches overlap.
    std::unique_lock lock(mutex_);
    const std::wstring callsign = callsignOf(url);
    // Every request is logged, even one that is already stopped.
    fetches_.push_back({worker, url, callsign});
    // A fetch stopped before it starts counts neither as running nor as cancelled.
    if (stop.stop_requested())
        return std::nullopt;
    ++running_;
    mostAtOnce_ = std::max(mostAtOnce_, running_);
    const Reply reply = replyFor(callsign);

    bool answered = true;
    if (reply.delay.count() > 0) {
        // The predicate is never true, so this waits out the whole delay unless the stop token
        // fires first. For example, a 50 ms delay stopped after 10 ms ends at 10 ms and counts as
        // cancelled.
        changed_.wait_for(lock, stop, reply.delay, [] { return false; });
        if (stop.stop_requested()) {
            ++cancelled_;
            answered = false;
        }
    }
    if (answered && reply.held) {
        // While the callsign is listed here, holding() reports it.
        holding_.push_back(callsign);
        changed_.notify_all();
        // Wakes on release, on stop or after kHoldLimit. released_ is never emptied, so once a
        // callsign is released, every later held fetch for it goes through at once.
        const bool released = changed_.wait_for(lock, stop, kHoldLimit, [&] {
            return std::find(released_.begin(), released_.end(), callsign) != released_.end();
        });
        std::erase(holding_, callsign);
        // A stop wins over a release that came at the same time: the fetch counts as cancelled and
        // gives no answer.
        if (stop.stop_requested())
            ++cancelled_;
        else if (!released)
            ++abandoned_;
        answered = released && !stop.stop_requested();
    }
    --running_;
    // running_ drops before the page is built, and answerOf still returns no answer for a NoAnswer
    // reply.
    return answered ? answerOf(reply, callsign) : std::nullopt;
}

std::vector<Fetch> ScriptedLicenceService::fetches() const
{
    std::lock_guard lock(mutex_);
    return fetches_;
}

std::vector<std::wstring> ScriptedLicenceService::callsigns() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::wstring> asked;
    for (const Fetch& fetch : fetches_)
        asked.push_back(fetch.callsign);
    return asked;
}

int ScriptedLicenceService::mostAtOnce() const
{
    std::lock_guard lock(mutex_);
    return mostAtOnce_;
}

bool ScriptedLicenceService::holding(const std::string& callsign) const
{
    std::lock_guard lock(mutex_);
    return std::find(holding_.begin(), holding_.end(), text::utf8ToWide(callsign)) != holding_.end();
}

void ScriptedLicenceService::release(const std::string& callsign)
{
    std::lock_guard lock(mutex_);
    released_.push_back(text::utf8ToWide(callsign));
    changed_.notify_all();
}

int ScriptedLicenceService::cancelledFetches() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

int ScriptedLicenceService::abandonedFetches() const
{
    std::lock_guard lock(mutex_);
    return abandoned_;
}

std::vector<std::wstring> ScriptedLicenceService::userAgents() const
{
    std::lock_guard lock(mutex_);
    return userAgents_;
}

} // namespace tokoroya::lookup::test
