#pragma once
// A licence search service played from a table, behind the HTTP clients of
// the five fetch workers. It answers by the callsign that a request carries
// as its MA value, records which worker asked for which address in which
// order, and counts how many fetches were ever open at once. A reply can be
// held back until the test releases it, so that a test can act while a
// fetch is running; stopping the fetch ends a held or delayed one without an
// answer, as the real client does.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "lookup/workers/HttpClient.h"
#include "shell/TForm1.h"

namespace tokoroya::lookup::test {

struct Reply {
    enum class Kind { Address, NoRecord, Busy, Maintenance, ServerError, NoAnswer };
    Kind kind = Kind::NoRecord;
    std::string address;  // UTF-8, for Kind::Address
    int status = 200;     // the HTTP status of the answer
    std::chrono::milliseconds delay{0};
    bool held = false;    // answers only once released (or never, when stopped)
};

// A result page that shows the station's address in its address cell.
Reply addressReply(std::string addressUtf8);
// A page saying the search found nothing.
Reply noRecordReply();
// A page asking to come back later.
Reply busyReply();
// A page saying the service is under maintenance, with `status`.
Reply maintenanceReply(int status = 200);
// An error page of the web server itself (no marker of the service).
Reply serverErrorReply(int status = 500);
// No answer at all: the connection failed.
Reply noAnswerReply();

// The same reply, held until released.
Reply held(Reply reply);
// The same reply after `delay`.
Reply delayed(Reply reply, std::chrono::milliseconds delay);

// One request as the service saw it.
struct Fetch {
    int worker = 0;        // 1 to 5
    std::wstring url;
    std::wstring callsign; // the MA value, as sent

    bool operator==(const Fetch&) const = default;
};

class ScriptedLicenceService {
public:
    ScriptedLicenceService();
    ~ScriptedLicenceService();
    ScriptedLicenceService(const ScriptedLicenceService&) = delete;
    ScriptedLicenceService& operator=(const ScriptedLicenceService&) = delete;

    // How the service answers `callsign` (ASCII); unknown callsigns get the
    // default reply, "no record" at first.
    void answer(const std::string& callsign, Reply reply);
    void answerOthers(Reply reply);

    // Makes the client of one worker; every client must go before the service.
    shell::HttpClientFactory clientFactory();

    std::vector<Fetch> fetches() const;
    // The callsigns asked for, in order.
    std::vector<std::wstring> callsigns() const;
    // The largest number of fetches that were running at the same time.
    int mostAtOnce() const;
    // A held reply for `callsign` is being waited for now.
    bool holding(const std::string& callsign) const;
    // Lets the held replies for `callsign` go out, the one waited for now
    // and every later one.
    void release(const std::string& callsign);
    // Held or delayed fetches that ended because they were stopped, and held
    // fetches that were never released nor stopped (after a
    // bound far beyond any test).
    int cancelledFetches() const;
    int abandonedFetches() const;
    // User agents the clients were made with.
    std::vector<std::wstring> userAgents() const;

private:
    class Client;
    friend class Client;

    std::optional<HttpAnswer> serve(int worker, const std::wstring& url, const std::stop_token& stop);
    Reply replyFor(const std::wstring& callsign) const;

    mutable std::mutex mutex_;
    std::condition_variable_any changed_; // also wakes on a fetch's stop
    std::map<std::wstring, Reply> replies_;
    Reply otherReply_;
    std::vector<Fetch> fetches_;
    std::vector<std::wstring> userAgents_;
    std::vector<std::wstring> holding_;
    std::vector<std::wstring> released_;
    int running_ = 0;
    int mostAtOnce_ = 0;
    int cancelled_ = 0;
    int abandoned_ = 0;
};

} // namespace tokoroya::lookup::test
