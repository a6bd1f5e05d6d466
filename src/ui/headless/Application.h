#pragma once
// The headless application: a message pump that runs what a test queued for
// it, a scripted confirmation box, and records of what the program asked
// and showed. Deterministic and single-threaded: only the UI thread uses it.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Widgets.h"

namespace tokoroya::ui::headless {

class Form;

class Application final : public ui::Application {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::unique_ptr<ui::Form> createForm(const std::wstring& caption, Size clientSize) override;
    // One pump: counts it, notes the gap since the last one, and runs the
    // actions that fall due on it, in the order they were queued.
    void processMessages() override;
    // Returns at once when an action falls due on the next pump (a message
    // is waiting); otherwise waits on the signal.
    void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) override;
    bool confirm(Point where, const std::wstring& text, const std::wstring& caption) override;
    Size fullScreenClientSize() const override { return fullScreenClientSize_; }
    void showException(const std::exception& error) override;
    std::wstring programPath() const override { return programPath_; }
    bool shiftKeyDown() const override { return shiftKeyDown_; }
    // Pumps until the main form has closed. When nothing is left queued the
    // user closes the window; if it stays open even then, run returns.
    void run() override;
    void setProgress(int done, int total) override;
    void setProgressError() override;
    void clearProgress() override;

    // --- scripting -------------------------------------------------------
    // Runs `action` during the `pumps`-th pump from now (1 = the next one).
    void afterPumps(int pumps, std::function<void()> action);
    void onNextPump(std::function<void()> action) { afterPumps(1, std::move(action)); }
    // The next pump fails with std::runtime_error(`what`) after its actions,
    // as a message loop that cannot go on would.
    void failNextPump(std::string what) { pumpFailure_ = std::move(what); }

    // The answer the confirmation box gives (OK = true); Cancel at first.
    void setConfirmAnswer(bool ok) { confirmAnswer_ = ok; }
    struct Confirmation {
        Point where;
        std::wstring text;
        std::wstring caption;
    };
    const std::vector<Confirmation>& confirmations() const { return confirmations_; }

    void setProgramPath(std::wstring path) { programPath_ = std::move(path); }
    // The user holds Shift down (or lets it go) from now on.
    void setShiftKeyDown(bool down) { shiftKeyDown_ = down; }

    // --- records -----------------------------------------------------------
    int pumpCount() const { return pumpCount_; }
    // The longest time between two pumps since the start or the last reset.
    std::chrono::steady_clock::duration longestPumpGap() const { return longestPumpGap_; }
    void resetPumpStatistics();
    // what() of every exception shown, in order.
    const std::vector<std::string>& shownExceptions() const { return shownExceptions_; }
    // The task-bar progress as last set.
    struct Progress {
        enum class State { None, Normal, Error };
        State state = State::None;
        int done = 0;
        int total = 0;
        bool operator==(const Progress&) const = default;
    };
    const Progress& progress() const { return progress_; }
    // The form made first, while it exists.
    Form* mainForm() const { return mainForm_; }

private:
    friend class Form;
    void forgetForm(const Form& form);

    struct QueuedAction {
        int duePump;
        std::function<void()> action;
    };
    std::vector<QueuedAction> queue_;
    int pumpCount_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastPump_;
    std::chrono::steady_clock::duration longestPumpGap_{};
    bool confirmAnswer_ = false;
    std::vector<Confirmation> confirmations_;
    std::vector<std::string> shownExceptions_;
    std::optional<std::string> pumpFailure_;
    std::wstring programPath_;
    bool shiftKeyDown_ = false;
    const Size fullScreenClientSize_{1920, 1017};
    Progress progress_;
    Form* mainForm_ = nullptr;
};

} // namespace tokoroya::ui::headless
