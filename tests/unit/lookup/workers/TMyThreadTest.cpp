/*
 * Drives TMyThread, one fetch worker, with a ScriptedClient that plays answers, failures,
 * exceptions or hangs. It checks the hand-over a run performs: start(url), wait on the WakeSignal
 * until busy() is set, acknowledge(), wait until busy clears, then take() the result. The worker
 * starts paused and fetches only after acknowledge. It turns bodies into CRLF Shift-JIS page text,
 * with StatusCode 200 on an answer and 0 on none. Further tests stop a fetch or the worker at each
 * step by stopFetch, requestTerminate, park or destruction, and check that it neither hangs nor
 * fetches what it was not handed.
 */
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
// GCC 12 takes the inlined std::string concatenations below, at -O3, for
// overlapping copies (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "lookup/workers/TMyThread.h"
#include "text/Codec.h"
#include "platform/WakeSignal.h"

using namespace std::chrono_literals;
using tokoroya::lookup::HttpAnswer;
using tokoroya::lookup::HttpClient;
using tokoroya::lookup::TMyThread;
using tokoroya::platform::WakeSignal;

namespace {

// One scripted step of a client: an answer, no answer, an exception, or a
// fetch that hangs until it is stopped.
struct Step {
    enum Kind { Answer, NoAnswer, Throw, HangUntilStopped } kind = Answer;
    int status = 200;
    std::string body;
};

Step answer(std::string body, int status = 200) { return {Step::Answer, status, std::move(body)}; }
Step noAnswer() { return {Step::NoAnswer, 0, {}}; }

// A client that plays its steps in order and records what it was asked.
class ScriptedClient : public HttpClient {
public:
    // Steps come at construction or through add(). A client with no steps left answers nothing.
    explicit ScriptedClient(std::deque<Step> steps = {}) : steps_(std::move(steps)) {}

    void add(Step step)
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }

    std::optional<HttpAnswer> get(const std::wstring& url, std::stop_token stop) override
    {
        // The URL is recorded before the stop and empty-script checks, so urls() lists every call,
        // even one that returns nothing. A stopped call leaves its step in place for the next
        // call.
        std::unique_lock lock(mutex_);
        urls_.push_back(url);
        if (stop.stop_requested() || steps_.empty())
            return std::nullopt;
        const Step step = steps_.front();
        steps_.pop_front();
        switch (step.kind) {
        case Step::Answer: return HttpAnswer{step.status, step.body};
        case Step::NoAnswer: return std::nullopt;
        // FailedFetchThenGoodOne relies on the worker turning this exception into a failed fetch
        // with StatusCode 0.
        case Step::Throw: throw std::runtime_error("scripted failure");
        case Step::HangUntilStopped:
            // hanging_ and the notify let waitUntilHanging see that the fetch has begun.
            hanging_ = true;
            changed_.notify_all();
            // Far longer than any test; a worker that never stops the fetch
            // fails the test instead of hanging it.
            changed_.wait_for(lock, stop, 60s, [] { return false; });
            // The wait releases the mutex and returns on stop or at its limit; this records which
            // of the two it was.
            stoppedWhileHanging_ = stop.stop_requested();
            hanging_ = false;
            return std::nullopt;
        }
        return std::nullopt;
    }

    void waitUntilHanging()
    {
        std::unique_lock lock(mutex_);
        // An ASSERT in a helper returns only from the helper. The calling test is marked failed
        // but goes on.
        ASSERT_TRUE(changed_.wait_for(lock, 30s, [this] { return hanging_; }));
    }

    std::vector<std::wstring> urls()
    {
        std::lock_guard lock(mutex_);
        return urls_;
    }
    bool stoppedWhileHanging()
    {
        std::lock_guard lock(mutex_);
        return stoppedWhileHanging_;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_; // also wakes on the fetch's stop
    std::deque<Step> steps_;
    std::vector<std::wstring> urls_;
    bool hanging_ = false;
    bool stoppedWhileHanging_ = false;
};

// Waits as the lookup run does: on the wake signal, looking again at least
// every 10 ms. False after `limit`.
template <typename Condition>
bool waitFor(WakeSignal& wake, Condition condition, std::chrono::milliseconds limit = 30s)
{
    // The condition is checked before the deadline, so one that turns true during the last 10 ms
    // wait still counts. With a 100 ms limit and false expected, a false result shows nothing
    // happened in about that time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Each wait ends early when the worker signals, so a change to busy is seen without
        // waiting out the full 10 ms.
        wake.waitFor(10ms);
    }
    return true;
}

struct Fetched {
    std::string pageAtBusy; // PageText as the run could read it once Busy was set
    std::string page;
    // -1 until filled from a result, distinct from the 0 and 200 a worker reports.
    std::int32_t statusCode = -1;
    int httpStatus = -1;
};

// Steps 1 to 5 of the hand-over, from the run's side.
Fetched handOver(TMyThread& worker, WakeSignal& wake, const std::string& url)
{
    Fetched fetched;
    worker.start(url);
    // EXPECT rather than ASSERT: a wait that times out fails the test, but the helper still takes
    // and acknowledges.
    EXPECT_TRUE(waitFor(wake, [&] { return worker.busy(); }));
    // Read at busy, before acknowledge. EmptiesPageTextBeforeItSetsBusy needs this to be empty
    // even when an earlier fetch left a page.
    fetched.pageAtBusy = worker.take().PageText;
    worker.acknowledge();
    EXPECT_TRUE(waitFor(wake, [&] { return !worker.busy(); }));
    const tokoroya::lookup::FetchResult result = worker.take();
    fetched.page = result.PageText;
    fetched.statusCode = result.StatusCode;
    fetched.httpStatus = result.HttpStatus;
    return fetched;
}

} // namespace

TEST(TMyThread, StartsPausedWithEmptyFields)
{
    WakeSignal wake;
    ScriptedClient client({answer("x")});
    TMyThread worker(1, client, wake);
    // client() returns the very object the worker was built with.
    EXPECT_EQ(&worker.client(), &client);
    EXPECT_EQ(worker.take().StatusCode, 0);
    EXPECT_FALSE(worker.busy());
    EXPECT_TRUE(worker.take().PageText.empty());

    // Paused: a hand-over waits until the worker is resumed.
    worker.start("http://a/");
    // 100 ms without busy is taken as the paused worker leaving the start untouched; resume alone
    // then lets the pending start go through.
    EXPECT_FALSE(waitFor(wake, [&] { return worker.busy(); }, 100ms));
    worker.resume();
    EXPECT_TRUE(waitFor(wake, [&] { return worker.busy(); }));
    worker.acknowledge();
    EXPECT_TRUE(waitFor(wake, [&] { return !worker.busy(); }));
    EXPECT_EQ(worker.take().PageText, "x\r\n");
}

TEST(TMyThread, TurnsBodiesIntoPageText)
{
    struct Case { const char* name; std::string body; std::string page; };
    const Case cases[] = {
        {"empty body", "", ""},
        {"plain", "<html>\n</html>", "<html>\r\n</html>\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF<p>\n", "<p>\r\n"},
        {"LF only", "a\nb\nc", "a\r\nb\r\nc\r\n"},
        {"CR only", "a\rb\r", "a\r\nb\r\n"},
        {"mixed", "a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n"},
        {"Japanese", "（JA1ABC）\n東京都", tokoroya::text::utf8ToSjis("（JA1ABC）\r\n東京都\r\n")},
        {"emoji", "a\xF0\x9F\x98\x80" "b", "a&#128512;b\r\n"},
    };
    WakeSignal wake;
    ScriptedClient client;
    // One worker and one queued client serve all cases in order, so a page left over from one case
    // would fail the next.
    for (const Case& c : cases)
        client.add(answer(c.body));
    TMyThread worker(2, client, wake);
    worker.resume();
    for (const Case& c : cases) {
        const Fetched fetched = handOver(worker, wake, "http://127.0.0.1/x");
        EXPECT_EQ(fetched.page, c.page) << c.name;
        EXPECT_EQ(fetched.statusCode, 200) << c.name;
        EXPECT_EQ(fetched.httpStatus, 200) << c.name;
    }
    worker.pause();
}

TEST(TMyThread, FetchesTheUrlItWasGiven)
{
    WakeSignal wake;
    ScriptedClient client({answer("1"), answer("2")});
    TMyThread worker(1, client, wake);
    worker.resume();
    handOver(worker, wake, "http://127.0.0.1:8080/musen/SearchServlet?MA=JA1ABC");
    handOver(worker, wake, "https://example.jp/?MA=%83%41");
    // URLs go in as narrow strings and reach the client as wide ones unchanged, percent escapes
    // included.
    EXPECT_EQ(client.urls(), (std::vector<std::wstring>{L"http://127.0.0.1:8080/musen/SearchServlet?MA=JA1ABC",
                                                         L"https://example.jp/?MA=%83%41"}));
}

TEST(TMyThread, FailedFetchThenGoodOne)
{
    WakeSignal wake;
    // One step per hand-over: an answer, a connection with no answer, an exception, then an answer
    // again.
    ScriptedClient client({answer("first"), noAnswer(), {Step::Throw, 0, {}}, answer("again", 200)});
    TMyThread worker(3, client, wake);
    worker.resume();

    EXPECT_EQ(handOver(worker, wake, "u").page, "first\r\n");

    const Fetched failed = handOver(worker, wake, "u");
    EXPECT_EQ(failed.statusCode, 0);
    EXPECT_EQ(failed.httpStatus, 0);
    EXPECT_EQ(failed.page, "") << "a failed fetch leaves no page, not the previous one";

    const Fetched thrown = handOver(worker, wake, "u");
    EXPECT_EQ(thrown.statusCode, 0);
    EXPECT_EQ(thrown.page, "");

    const Fetched good = handOver(worker, wake, "u");
    EXPECT_EQ(good.statusCode, 200);
    EXPECT_EQ(good.page, "again\r\n");
}

// The run takes the answer's own status to tell an error page from a page.
TEST(TMyThread, KeepsHttpStatusOfAnAnswer)
{
    WakeSignal wake;
    ScriptedClient client({answer("<h1>error</h1>", 500), answer("", 404), answer("ok")});
    TMyThread worker(4, client, wake);
    worker.resume();
    const Fetched error = handOver(worker, wake, "u");
    // StatusCode 200 means an answer arrived, whatever its HTTP status, and the page of a 500 is
    // kept for the run to read.
    EXPECT_EQ(error.statusCode, 200);
    EXPECT_EQ(error.httpStatus, 500);
    EXPECT_EQ(error.page, "<h1>error</h1>\r\n");
    const Fetched missing = handOver(worker, wake, "u");
    EXPECT_EQ(missing.statusCode, 200);
    EXPECT_EQ(missing.httpStatus, 404);
    EXPECT_EQ(handOver(worker, wake, "u").httpStatus, 200);
}

TEST(TMyThread, EmptiesPageTextBeforeItSetsBusy)
{
    WakeSignal wake;
    ScriptedClient client({answer("old page"), answer("new page")});
    TMyThread worker(5, client, wake);
    worker.resume();
    EXPECT_EQ(handOver(worker, wake, "u").page, "old page\r\n");
    const Fetched second = handOver(worker, wake, "u");
    // The first hand-over leaves "old page" in the worker; the second must show empty at busy
    // rather than that page.
    EXPECT_EQ(second.pageAtBusy, "");
    EXPECT_EQ(second.page, "new page\r\n");
}

TEST(TMyThread, WakesTheRunWhenBusyChanges)
{
    WakeSignal wake;
    ScriptedClient client({answer("page")});
    TMyThread worker(1, client, wake);
    worker.resume();
    worker.start("u");
    // Waits on the signal itself instead of polling busy(), so a missing notify shows as a 30 s
    // timeout.
    ASSERT_TRUE(wake.waitFor(30s)) << "setting Busy must notify";
    EXPECT_TRUE(worker.busy());
    worker.acknowledge();
    ASSERT_TRUE(wake.waitFor(30s)) << "clearing Busy must notify";
    EXPECT_FALSE(worker.busy());
    EXPECT_EQ(worker.take().PageText, "page\r\n");
}

TEST(TMyThread, FiveWorkersTakeRowsInTurn)
{
    WakeSignal wake;
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    std::vector<std::unique_ptr<TMyThread>> workers;
    for (int number = 1; number <= 5; ++number) {
        clients.push_back(std::make_unique<ScriptedClient>());
        workers.push_back(std::make_unique<TMyThread>(number, *clients.back(), wake));
    }
    constexpr int rows = 7;
    // Row r goes to worker r % 5, with its answer queued on that worker's own client. For 7 rows,
    // worker 1 takes rows 0 and 5, worker 2 takes rows 1 and 6, and the rest take one each.
    for (int row = 0; row < rows; ++row)
        clients[row % 5]->add(answer("row " + std::to_string(row)));

    for (auto& worker : workers)
        worker->resume();
    for (int row = 0; row < rows; ++row) {
        const std::string url = "http://h/?MA=R" + std::to_string(row);
        // A row handed to the wrong worker would get another row's page or none.
        const Fetched fetched = handOver(*workers[row % 5], wake, url);
        EXPECT_EQ(fetched.page, "row " + std::to_string(row) + "\r\n");
    }
    for (auto& worker : workers) {
        EXPECT_FALSE(worker->busy());
        worker->pause();
    }
    EXPECT_EQ(clients[0]->urls(), (std::vector<std::wstring>{L"http://h/?MA=R0", L"http://h/?MA=R5"}));
    EXPECT_EQ(clients[1]->urls(), (std::vector<std::wstring>{L"http://h/?MA=R1", L"http://h/?MA=R6"}));
    for (int k = 2; k < 5; ++k)
        EXPECT_EQ(clients[k]->urls(), (std::vector<std::wstring>{L"http://h/?MA=R" + std::to_wstring(k)}));
}

TEST(TMyThread, PausesAndResumesBetweenRuns)
{
    WakeSignal wake;
    ScriptedClient client({answer("run 1"), answer("run 2")});
    TMyThread worker(1, client, wake);
    worker.resume();
    EXPECT_EQ(handOver(worker, wake, "u").page, "run 1\r\n");
    worker.pause();

    worker.start("u");
    EXPECT_FALSE(waitFor(wake, [&] { return worker.busy(); }, 100ms)) << "a paused worker takes nothing";
    worker.resume();
    EXPECT_TRUE(waitFor(wake, [&] { return worker.busy(); }));
    worker.acknowledge();
    EXPECT_TRUE(waitFor(wake, [&] { return !worker.busy(); }));
    EXPECT_EQ(worker.take().PageText, "run 2\r\n");
}

TEST(TMyThread, StopsWhilePaused)
{
    WakeSignal wake;
    ScriptedClient client;
    {
        // Each block ends with the worker's destruction, which must return whether the worker was
        // never resumed, paused again or told to terminate.
        TMyThread neverResumed(1, client, wake);
    }
    {
        TMyThread pausedAgain(2, client, wake);
        pausedAgain.resume();
        pausedAgain.pause();
    }
    {
        TMyThread asked(3, client, wake);
        asked.requestTerminate();
    }
    // None of them was ever handed a start, so no URL may reach the client.
    EXPECT_TRUE(client.urls().empty());
}

// A fetch that hangs in the client ends as a failed one, and its stop was
// requested while it hung, however the worker is told: ESC (the next fetch
// runs as usual), the window's termination request (a run waiting for Busy
// to clear is released), or the worker's end (its join does not hang).
TEST(TMyThread, AFetchHangingInTheClientEnds)
{
    enum class Stop { StopFetch, RequestTerminate, Destroy };
    struct Case { const char* name; Stop stop; };
    const Case cases[] = {{"stopFetch", Stop::StopFetch},
                          {"requestTerminate", Stop::RequestTerminate},
                          {"destroyed", Stop::Destroy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WakeSignal wake;
        ScriptedClient client({{Step::HangUntilStopped, 0, {}}, answer("next")});
        // Held in a unique_ptr so the Destroy case can end the worker partway through.
        auto worker = std::make_unique<TMyThread>(1, client, wake);
        worker->resume();
        worker->start("u");
        ASSERT_TRUE(waitFor(wake, [&] { return worker->busy(); }));
        worker->acknowledge();
        // The fetch reaches the client only after acknowledge, so this waits for the hang itself,
        // not merely for busy.
        client.waitUntilHanging();
        switch (c.stop) {
        case Stop::StopFetch: worker->stopFetch(); break;
        case Stop::RequestTerminate: worker->requestTerminate(); break;
        case Stop::Destroy: worker.reset(); break;
        }
        // A destroyed worker has no busy() to poll; its destructor returning shows that the join
        // did not hang.
        if (worker) {
            ASSERT_TRUE(waitFor(wake, [&] { return !worker->busy(); }));
        }
        EXPECT_TRUE(client.stoppedWhileHanging());
        if (!worker)
            continue;
        EXPECT_EQ(worker->take().StatusCode, 0);
        EXPECT_EQ(worker->take().PageText, "");
        // Only after stopFetch does the worker go on. The queued "next" answer shows that the
        // following fetch runs normally.
        if (c.stop == Stop::StopFetch) {
            const Fetched next = handOver(*worker, wake, "v");
            EXPECT_EQ(next.statusCode, 200);
            EXPECT_EQ(next.page, "next\r\n");
            worker->pause();
        }
    }
}

// ESC or a close that comes after the run handed a row over but before the
// worker woke to take it stops that row's fetch, not an earlier one's: the
// fetch would otherwise run to its time limit.
TEST(TMyThread, AStopAskedBeforeTheWorkerTakesTheHandOverStopsThatFetch)
{
    WakeSignal wake;
    ScriptedClient client({answer("next")});
    TMyThread worker(1, client, wake);
    worker.start("u"); // paused: not taken yet
    // The stop comes before the worker has taken the start, and it has to apply to the fetch of
    // "u" once that is taken.
    worker.stopFetch();
    worker.resume();
    ASSERT_TRUE(waitFor(wake, [&] { return worker.busy(); }));
    worker.acknowledge();
    ASSERT_TRUE(waitFor(wake, [&] { return !worker.busy(); }));
    // A stopped fetch takes no step from the client, so "next" is still queued. Had the stop
    // missed this fetch, it would have taken "next" and shown 200.
    EXPECT_EQ(worker.take().StatusCode, 0);

    const Fetched next = handOver(worker, wake, "v");
    EXPECT_EQ(next.statusCode, 200);
    EXPECT_EQ(next.page, "next\r\n");
    worker.pause();
}

// A run ended by an exception may leave its worker at any step of a
// hand-over; parked, the worker is idle and the next run fetches as usual.
TEST(TMyThread, ParkedAtAnyStepOfAHandOverItServesTheNextRun)
{
    enum class LeftAt { StartAsked, BusySeen, Fetching };
    struct Case { const char* name; LeftAt leftAt; };
    const Case cases[] = {{"start asked, gate closed", LeftAt::StartAsked},
                          {"Busy seen, not let go", LeftAt::BusySeen},
                          {"fetch hanging", LeftAt::Fetching}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WakeSignal wake;
        ScriptedClient client;
        // Only the Fetching case needs a hang queued before "next". In the others no fetch runs
        // before park, so the fetch of "v" gets "next".
        if (c.leftAt == LeftAt::Fetching)
            client.add({Step::HangUntilStopped, 0, {}});
        client.add(answer("next"));
        TMyThread worker(1, client, wake);
        // StartAsked leaves the worker paused, so its start is never taken.
        if (c.leftAt != LeftAt::StartAsked)
            worker.resume();
        worker.start("u");
        if (c.leftAt != LeftAt::StartAsked) {
            ASSERT_TRUE(waitFor(wake, [&] { return worker.busy(); }));
        }
        if (c.leftAt == LeftAt::Fetching) {
            worker.acknowledge();
            client.waitUntilHanging();
        }

        // park must bring the worker idle from any of the three steps within its 30 s bound,
        // stopping a hanging fetch on the way.
        worker.park(30s);

        EXPECT_FALSE(worker.busy());
        // The stop reaches the client only when a fetch was actually running.
        EXPECT_EQ(client.stoppedWhileHanging(), c.leftAt == LeftAt::Fetching);
        worker.resume();
        const Fetched next = handOver(worker, wake, "v");
        EXPECT_EQ(next.statusCode, 200);
        EXPECT_EQ(next.page, "next\r\n");
        // The last URL must be "v": the abandoned start for "u" is not fetched after resume.
        EXPECT_EQ(client.urls().back(), L"v");
        worker.pause();
    }
}

// A run that stops between steps 2 and 3 (Busy seen, StartRequested still
// set) must not keep the worker from ending.
TEST(TMyThread, StopsWhileWaitingForTheRunToLetGo)
{
    WakeSignal wake;
    ScriptedClient client({answer("never fetched")});
    {
        TMyThread worker(1, client, wake);
        worker.resume();
        worker.start("u");
        ASSERT_TRUE(waitFor(wake, [&] { return worker.busy(); }));
    }
    // The worker ended without ever being acknowledged, so it never fetched.
    EXPECT_TRUE(client.urls().empty());
}

#ifndef _WIN32
// The names debuggers show, read back from the system.
TEST(TMyThread, NamesItsThread)
{
    WakeSignal wake;
    // The workers are never resumed: their threads carry the names even while paused.
    ScriptedClient client;
    std::vector<std::unique_ptr<TMyThread>> workers;
    for (int number = 1; number <= 5; ++number)
        workers.push_back(std::make_unique<TMyThread>(number, client, wake));

    std::set<std::string> names;
    const auto collect = [&] {
        names.clear();
        // Each entry under /proc/self/task is one thread of this process, and its comm file holds
        // that thread's name.
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            names.insert(name);
        }
        for (int number = 1; number <= 5; ++number)
            if (!names.count("MyThread" + std::to_string(number)))
                return false;
        return true;
    };
    // Polled for up to 10 s, because a thread's name can be set after the thread already appears.
    EXPECT_TRUE(waitFor(wake, collect, 10s));
}
#endif
