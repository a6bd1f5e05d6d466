#pragma once
// A fetch worker: a long-lived thread that fetches one licence page at a time
// for the lookup run. Which thread may touch what: src/README.md.
//
// The hand-over, run by the lookup run against worker k:
//   1. start(url): StartRequested is set;
//   2. wait until busy()  (the worker has emptied its page by then);
//   3. acknowledge(): StartRequested is cleared, and the worker fetches;
//   4. wait until !busy();
//   5. take(): the page, StatusCode and the HTTP status.
// One mutex guards all of the worker's state and one condition variable
// wakes the worker; every change of Busy notifies the wake signal the run
// waits on, so neither side sleeps through a hand-over.
//
// Each fetch has its own stop source, made with its hand-over (start());
// stopFetch() requests it, and so do park() and termination. The client is
// handed its token and gives the fetch up when it is requested, so a stop
// never outlives its fetch.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "lookup/workers/HttpClient.h"
#include "platform/WakeSignal.h"

namespace tokoroya::lookup {

// What one fetch brought back.
struct FetchResult {
    std::string PageText;        // Shift-JIS page of the fetch
    std::int32_t StatusCode = 0; // 200 after an answer, 0 after none
    int HttpStatus = 0;          // the answer's own HTTP status, 0 after none
};

class TMyThread {
public:
    // Starts the thread named "MyThread<number>" at a raised priority, paused:
    // it waits at its gate until resume(). `request` and `wake` must outlive
    // the worker.
    TMyThread(int number, HttpClient& request, platform::WakeSignal& wake);
    // Asks the thread to end, stops a fetch in flight and joins: bounded by
    // how fast `request` gives up a stopped fetch, also while paused.
    ~TMyThread();
    TMyThread(const TMyThread&) = delete;
    TMyThread& operator=(const TMyThread&) = delete;

    // Opens the gate: the worker takes hand-overs until paused again.
    void resume();
    // Closes the gate; the worker stops at it once its current fetch is
    // done. Only while Busy is clear.
    void pause();
    // Ends the thread's loop, waking it if paused, and stops the fetch in
    // flight, which then ends as a failed one (StatusCode 0, Busy cleared).
    void requestTerminate();
    // Whatever step of a hand-over a run left off at (also one ended by an
    // exception): closes the gate, drops a hand-over not yet taken, ends the
    // fetch in flight as a failed one and waits up to `patience` for Busy to
    // clear. The next run's hand-overs then go as usual.
    void park(std::chrono::milliseconds patience);

    // --- the run's side of the hand-over (see above) --------------------
    void start(std::string url);
    bool busy() const;
    // The run has seen Busy (or gives up waiting for it).
    void acknowledge();
    // Any thread: ends the fetch in flight soon as a failed one, also one
    // handed over but not yet begun; the next hand-over fetches as usual.
    void stopFetch();
    // Once busy() is seen clear after a hand-over (or, for the emptied
    // page, while the worker waits for acknowledge()).
    FetchResult take() const;

    const HttpClient& client() const { return request_; }

private:
    void Execute();
    // Waits at the gate for a hand-over; false once termination is asked.
    bool waitForHandOver(std::unique_lock<std::mutex>& lock);
    void takeFetch(std::unique_lock<std::mutex>& lock);
    void setBusy(bool busy);
    FetchResult fetch(const std::string& url, std::stop_token stop);

    HttpClient& request_; // not owned
    const int number_;
    platform::WakeSignal& wake_;

    mutable std::mutex mutex_;
    std::condition_variable changed_; // wakes the worker, and park() when Busy clears
    bool paused_ = true;
    bool terminateRequested_ = false;
    bool startRequested_ = false; // set and cleared by the run
    bool busy_ = false;           // set and cleared by the worker
    std::string url_;             // Shift-JIS address of the next fetch
    FetchResult result_;          // of the last fetch
    std::stop_source fetchStop_;  // of the fetch in flight, or of the last one

    std::thread thread_; // last, so that it starts when all else exists
};

} // namespace tokoroya::lookup
