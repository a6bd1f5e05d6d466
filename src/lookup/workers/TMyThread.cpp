#include "lookup/workers/TMyThread.h"

#include <exception>

#include "lookup/workers/PageText.h"
#include "text/Codec.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/RuntimeFunctions.h"
#else
#include <pthread.h>
#endif

namespace tokoroya::lookup {
namespace {

#ifdef _WIN32

// SetThreadDescription exists from Windows 10 1607 on; older systems and
// Wine versions without it run unnamed threads.
void nameThisThread(const std::string& name)
{
    const auto setDescription = platform::runtimeFunctions().SetThreadDescription;
    if (!setDescription)
        return;
    const std::wstring wideName(name.begin(), name.end());
    setDescription(GetCurrentThread(), wideName.c_str());
}

void raiseThisThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }

#else

void nameThisThread(const std::string& name) { pthread_setname_np(pthread_self(), name.c_str()); }

// Raising a thread above its process needs privileges a desktop user does
// not have here; the native build only runs the tests.
void raiseThisThreadPriority() {}

#endif

} // namespace

TMyThread::TMyThread(int number, HttpClient& request, platform::WakeSignal& wake)
    : request_(request), number_(number), wake_(wake), thread_([this] { Execute(); })
{
}

TMyThread::~TMyThread()
{
    requestTerminate();
    if (thread_.joinable())
        thread_.join();
}

void TMyThread::resume()
{
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    changed_.notify_all();
}

void TMyThread::pause()
{
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void TMyThread::requestTerminate()
{
    {
        std::lock_guard lock(mutex_);
        terminateRequested_ = true;
    }
    changed_.notify_all();
    stopFetch();
}

void TMyThread::park(std::chrono::milliseconds patience)
{
    std::unique_lock lock(mutex_);
    paused_ = true;
    // A stopped fetch fails at once, also one not yet begun.
    if (busy_)
        fetchStop_.request_stop();
    startRequested_ = false;
    changed_.notify_all();
    changed_.wait_for(lock, patience, [this] { return !busy_; });
}

// The fetch's stop source is made here, with the hand-over, so that a stop
// asked for before the worker wakes to take it stops this fetch, and a stop
// of an earlier fetch does not.
void TMyThread::start(std::string url)
{
    {
        std::lock_guard lock(mutex_);
        fetchStop_ = std::stop_source();
        url_ = std::move(url);
        startRequested_ = true;
    }
    changed_.notify_all();
}

bool TMyThread::busy() const
{
    std::lock_guard lock(mutex_);
    return busy_;
}

void TMyThread::acknowledge()
{
    {
        std::lock_guard lock(mutex_);
        startRequested_ = false;
    }
    changed_.notify_all();
}

// The client's stop callback runs inside request_stop(); it never waits, so
// it may run under the worker's lock.
void TMyThread::stopFetch()
{
    std::lock_guard lock(mutex_);
    fetchStop_.request_stop();
}

FetchResult TMyThread::take() const
{
    std::lock_guard lock(mutex_);
    return result_;
}

void TMyThread::Execute()
{
    nameThisThread("MyThread" + std::to_string(number_));
    raiseThisThreadPriority();
    std::unique_lock lock(mutex_);
    while (waitForHandOver(lock))
        takeFetch(lock);
}

bool TMyThread::waitForHandOver(std::unique_lock<std::mutex>& lock)
{
    changed_.wait(lock, [this] { return terminateRequested_ || (!paused_ && startRequested_); });
    return !terminateRequested_;
}

// Called and returning with the lock held; the fetch itself runs without
// it. A termination asked for before Busy was set is kept by the look at it
// after the run lets go.
void TMyThread::takeFetch(std::unique_lock<std::mutex>& lock)
{
    result_ = {};
    setBusy(true);
    changed_.wait(lock, [this] { return !startRequested_ || terminateRequested_; });
    if (!terminateRequested_) {
        const std::string url = url_;
        const std::stop_token stop = fetchStop_.get_token();
        lock.unlock();
        FetchResult fetched = fetch(url, stop);
        lock.lock();
        result_ = std::move(fetched);
    }
    setBusy(false);
}

// With the lock held; the run hears of it through the wake signal.
void TMyThread::setBusy(bool busy)
{
    busy_ = busy;
    changed_.notify_all();
    wake_.notify();
}

// A client that fails in an unexpected way fails this fetch, not the worker.
FetchResult TMyThread::fetch(const std::string& url, std::stop_token stop)
{
    try {
        std::optional<HttpAnswer> answer = request_.get(text::sjisToWide(url), std::move(stop));
        if (!answer)
            return {};
        return {pageTextFromBody(answer->body), 200, answer->status};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace tokoroya::lookup
