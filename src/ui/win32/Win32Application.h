#pragma once
// The application over Win32: window classes, the message loop with the
// dialog keyboard (Tab order) and the form's keys, waits that wake on
// messages, and the message boxes.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Widgets.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/TaskbarProgress.h"

namespace tokoroya::ui::win32 {

class Win32Form;

class Win32Application final : public Application {
public:
    static constexpr std::wstring_view kTitle = L"Tokoroya";
    // The program's icon in its resources; the windows fall back to the
    // standard icon without it.
    static constexpr int kIconResourceId = 1;

    // Loads the common controls and registers the window classes.
    explicit Win32Application(HINSTANCE instance);
    ~Win32Application() override;
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    // The first form created (and not yet destroyed) is the main form: when
    // its window is destroyed the message loop ends.
    std::unique_ptr<Form> createForm(const std::wstring& caption, Size clientSize) override;
    void processMessages() override;
    void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) override;
    bool confirm(Point where, const std::wstring& text, const std::wstring& caption) override;
    Size fullScreenClientSize() const override;
    void showException(const std::exception& error) override;
    std::wstring programPath() const override;
    bool shiftKeyDown() const override;
    void run() override;
    void setProgress(int done, int total) override;
    void setProgressError() override;
    void clearProgress() override;

    // Where exceptions are shown instead of the error box (for tests); an
    // empty function restores the box.
    using ExceptionPresenter = std::function<void(const std::exception&)>;
    void setExceptionPresenter(ExceptionPresenter presenter);

    // --- for the forms ---------------------------------------------------
    HINSTANCE instance() const noexcept { return instance_; }
    const DpiFunctions& dpiFunctions() const noexcept { return dpi_; }
    bool isMainForm(const Win32Form& form) const noexcept { return &form == mainForm_; }
    void forgetForm(const Win32Form& form) noexcept;

private:
    // Translates and dispatches one message as the main loop does.
    void dispatch(MSG& message);
    HWND boxOwner() const;
    HWND mainWindow() const;

    HINSTANCE instance_;
    DpiFunctions dpi_;
    ComApartment com_;  // before the progress, which releases its object first
    TaskbarProgress taskbarProgress_;
    ExceptionPresenter exceptionPresenter_;
    const Win32Form* mainForm_ = nullptr;
};

} // namespace tokoroya::ui::win32
