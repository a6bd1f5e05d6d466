#include "lookup/workers/TMyThread.h"

#include <chrono>
#include <exception>

#include "lookup/workers/PageText.h"
#include "text/Codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace tokoroya::lookup {
namespace {

// How long an idle, resumed worker sleeps between two looks at
// StartRequested; a hand-over wakes it at once.
constexpr std::chrono::milliseconds pollPeriod{10};

#ifdef _WIN32

// SetThreadDescription exists from Windows 10 1607 on; older systems and
// Wine versions without it run unnamed threads.
void nameThisThread(const std::string& name)
{
    using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return;
    const FARPROC address = GetProcAddress(kernel, "SetThreadDescription");
    if (!address)
        return;
    const auto setDescription = reinterpret_cast<SetThreadDescriptionFunction>(
        reinterpret_cast<void (*)()>(address));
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
    : Request(request),
      StartRequested([this] { notifyWorker(); }),
      Busy([this] { wake_.notify(); }),
      number_(number),
      wake_(wake),
      thread_([this] { Execute(); })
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
    {
        std::lock_guard lock(mutex_);
        paused_ = true;
    }
    changed_.notify_all();
}

void TMyThread::requestTerminate()
{
    {
        std::lock_guard lock(mutex_);
        terminateRequested_ = true;
    }
    changed_.notify_all();
    Request.cancel();
}

void TMyThread::start(std::string url)
{
    Url = std::move(url);
    StartRequested.set();
}

void TMyThread::stopFetch() { Request.cancel(); }

// The flag itself is atomic and changed outside the lock; taking the lock
// before notifying makes sure a worker that just found it unchanged is
// already waiting, so the notification cannot fall between its look and its
// wait.
void TMyThread::notifyWorker()
{
    {
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
}

void TMyThread::Execute()
{
    nameThisThread("MyThread" + std::to_string(number_));
    raiseThisThreadPriority();
    while (passGate()) {
        if (StartRequested.isSet())
            takeFetch();
        waitForNextLook();
    }
}

// Waits while paused; false once termination is requested.
bool TMyThread::passGate()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !paused_ || terminateRequested_; });
    return !terminateRequested_;
}

// A fetch stopped before may have left the client cancelled; the check for
// termination after Busy is set keeps a termination that came just before
// from being undone here.
void TMyThread::takeFetch()
{
    Request.rearm();
    PageText.clear();
    Busy.set();
    if (waitUntilStartCleared()) {
        fetch();
    } else {
        StatusCode = 0;
        HttpStatus = 0;
    }
    Busy.clear();
}

// The run clears StartRequested once it has seen Busy; false when
// termination came first.
bool TMyThread::waitUntilStartCleared()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !StartRequested.isSet() || terminateRequested_; });
    return !terminateRequested_;
}

void TMyThread::waitForNextLook()
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, pollPeriod,
                      [this] { return StartRequested.isSet() || paused_ || terminateRequested_; });
}

// A client that fails in an unexpected way fails this fetch, not the worker.
void TMyThread::fetch()
{
    StatusCode = 0;
    HttpStatus = 0;
    try {
        std::optional<HttpAnswer> answer = Request.get(text::sjisToWide(Url));
        if (!answer)
            return;
        PageText = pageTextFromBody(answer->body);
        HttpStatus = answer->status;
        StatusCode = 200;
    } catch (const std::exception&) {
        PageText.clear();
        StatusCode = 0;
        HttpStatus = 0;
    }
}

} // namespace tokoroya::lookup
