#pragma once
// A fetch worker: a long-lived thread that fetches one licence page at a time
// for the lookup run, handed over through a few shared fields.
//
// The hand-over, run on the window's thread against worker k:
//   1. start(url): writes Url, then sets StartRequested;
//   2. wait until busy()  (the worker has emptied PageText by then);
//   3. acknowledge(): clears StartRequested, and the worker starts fetching;
//   4. wait until !busy();
//   5. take(): PageText, StatusCode and HttpStatus.
// The flags are stored with release and read with acquire, which orders the
// plain fields: Url is written before StartRequested is set and read by the
// worker only after it saw it; PageText, StatusCode and HttpStatus are written
// before Busy is cleared and read by the run only after it saw Busy clear.
// Every change of Busy notifies the wake signal the run waits on, and every
// change of StartRequested wakes the worker, so neither side sleeps through a
// hand-over.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "lookup/workers/HttpClient.h"
#include "platform/WakeSignal.h"

namespace tokoroya::lookup {

// One boolean of the hand-over.
class HandOverFlag {
public:
    explicit HandOverFlag(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    HandOverFlag(const HandOverFlag&) = delete;
    HandOverFlag& operator=(const HandOverFlag&) = delete;

    void set() { store(true); }
    void clear() { store(false); }
    bool isSet() const noexcept { return value_.load(std::memory_order_acquire); }

private:
    void store(bool value)
    {
        value_.store(value, std::memory_order_release);
        onChange_();
    }

    std::atomic<bool> value_{false};
    std::function<void()> onChange_;
};

// What one fetch brought back.
struct FetchResult {
    std::string PageText;
    std::int32_t StatusCode = 0;
    int HttpStatus = 0;
};

class TMyThread {
public:
    // Starts the thread named "MyThread<number>" at a raised priority, paused:
    // it waits at its gate until resume(). `request` and `wake` must outlive
    // the worker.
    TMyThread(int number, HttpClient& request, platform::WakeSignal& wake);
    // Asks the thread to end, cancels a fetch in flight and joins: bounded by
    // how fast `request` gives up after cancel(), also while paused.
    ~TMyThread();
    TMyThread(const TMyThread&) = delete;
    TMyThread& operator=(const TMyThread&) = delete;

    // Opens the gate: the worker polls for hand-overs until paused again.
    void resume();
    // Closes the gate; the worker stops at it after its current look. Only
    // while Busy is clear.
    void pause();
    // Ends the thread's loop, waking it if paused, and cancels the fetch in
    // flight, which then ends as a failed one (StatusCode 0, Busy cleared).
    void requestTerminate();

    // --- the run's side of the hand-over (see above) --------------------
    void start(std::string url);
    bool busy() const noexcept { return Busy.isSet(); }
    // The run has seen Busy (or gives up waiting for it).
    void acknowledge() { StartRequested.clear(); }
    // Any thread: ends the fetch in flight soon as a failed one; the next
    // hand-over fetches as usual.
    void stopFetch();
    // Only once busy() is seen clear after a hand-over.
    FetchResult take() const { return {PageText, StatusCode, HttpStatus}; }

    HttpClient& Request;             // not owned
    std::int32_t StatusCode = 0;     // 200 after an answer, 0 after none
    HandOverFlag StartRequested;     // set and cleared by the run
    HandOverFlag Busy;               // set and cleared by the worker
    std::string PageText;            // Shift-JIS page of the last fetch
    std::string Url;                 // Shift-JIS address of the next fetch
    int HttpStatus = 0;              // the answer's own HTTP status, 0 after none

private:
    void Execute();
    bool passGate();
    void takeFetch();
    bool waitUntilStartCleared();
    void waitForNextLook();
    void fetch();
    void notifyWorker();

    const int number_;
    platform::WakeSignal& wake_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = true;
    bool terminateRequested_ = false;
    std::thread thread_; // last, so that it starts when all else exists
};

// The five workers of the main window are five instances of one design.
using TMyThread1 = TMyThread;
using TMyThread2 = TMyThread;
using TMyThread3 = TMyThread;
using TMyThread4 = TMyThread;
using TMyThread5 = TMyThread;

} // namespace tokoroya::lookup
