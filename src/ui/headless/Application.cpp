/*
 * Runs the actions a test queues, each tagged with the number of the pump on which it falls due,
 * and records what the program asks and shows. processMessages advances the pump count, moves the
 * due actions out and runs them through runReporting, so an exception is recorded as shown instead
 * of escaping. The first form created becomes the main form until its destructor calls forgetForm,
 * and run pumps until that form closes.
 */
#include "ui/headless/Application.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ui/headless/Form.h"

namespace tokoroya::ui::headless {
namespace {

// A program file in a folder that holds no log library.
#ifdef _WIN32
constexpr const wchar_t* kDefaultProgramPath = L"C:\\Tokoroya-headless\\tokoroya.exe";
#else
constexpr const wchar_t* kDefaultProgramPath = L"/nonexistent/tokoroya-headless/tokoroya";
#endif

} // namespace

Application::Application() : programPath_(kDefaultProgramPath) {}

Application::~Application() = default;

std::unique_ptr<ui::Form> Application::createForm(const std::wstring& caption, Size clientSize)
{
    auto form = std::make_unique<Form>(*this, caption, clientSize);
    // Only the first form becomes the main form; once it is destroyed, the next form created takes
    // its place.
    if (!mainForm_)
        mainForm_ = form.get();
    return form;
}

void Application::forgetForm(const Form& form)
{
    // Called from Form's destructor, so run and mainForm() never reach a destroyed form; other
    // forms are ignored.
    if (mainForm_ == &form)
        mainForm_ = nullptr;
}

void Application::processMessages()
{
    const auto now = std::chrono::steady_clock::now();
    // The first pump after construction or resetPumpStatistics has no earlier time, so gaps are
    // measured from the second pump on.
    if (lastPump_)
        longestPumpGap_ = std::max(longestPumpGap_, now - *lastPump_);
    lastPump_ = now;
    ++pumpCount_;

    // Take the due actions out first: an action may queue new ones.
    std::vector<std::function<void()>> due;
    // An action queued with afterPumps(2) during pump 5 has duePump 7: pump 6 keeps it and pump 7
    // takes it. The actions left behind keep their order.
    std::erase_if(queue_, [&](QueuedAction& queued) {
        if (queued.duePump > pumpCount_)
            return false;
        due.push_back(std::move(queued.action));
        return true;
    });
    const ExceptionSink show = [this](const std::exception& error) { showException(error); };
    for (const auto& action : due)
        runReporting(action, show);
    // Thrown only after every due action has run; exchange clears the failure so that only this
    // one pump fails.
    if (pumpFailure_)
        throw std::runtime_error(*std::exchange(pumpFailure_, std::nullopt));
}

void Application::waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout)
{
    const bool messageWaiting = std::any_of(queue_.begin(), queue_.end(),
                                            [&](const QueuedAction& queued) { return queued.duePump <= pumpCount_ + 1; });
    if (!messageWaiting)
        signal.waitFor(timeout);
}

bool Application::confirm(Point where, const std::wstring& text, const std::wstring& caption)
{
    confirmations_.push_back({where, text, caption});
    return confirmAnswer_;
}

void Application::showException(const std::exception& error) { shownExceptions_.emplace_back(error.what()); }

void Application::setProgress(int done, int total)
{
    progress_ = Progress{Progress::State::Normal, done, total};
}

void Application::setProgressError()
{
    progress_.state = Progress::State::Error;
}

void Application::clearProgress()
{
    progress_ = Progress{};
}

void Application::run()
{
    while (mainForm_ && !mainForm_->closed()) {
        // With nothing queued the user closes the window, but onCloseQuery may refuse. If the form
        // stays open and its handlers queued nothing, no pump could change anything, so run
        // returns instead of looping forever.
        if (queue_.empty()) {
            mainForm_->close();
            if (mainForm_ && !mainForm_->closed() && queue_.empty())
                return;
            continue;
        }
        processMessages();
    }
}

void Application::afterPumps(int pumps, std::function<void()> action)
{
    // Counts below 1 become 1, so an action never runs during the pump that queues it: at
    // pumpCount_ 3, afterPumps(0) gives duePump 4.
    queue_.push_back({pumpCount_ + std::max(pumps, 1), std::move(action)});
}

void Application::resetPumpStatistics()
{
    // The pump count is kept; only the gap statistics start over.
    lastPump_.reset();
    longestPumpGap_ = {};
}

} // namespace tokoroya::ui::headless
