#pragma once
// The real program in a HAMLOG folder of its own, started as a user starts
// it, on the virtual display, with its window found and its controls at
// hand.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/LogFiles.h"
#include "support/TestSupport.h"

namespace tokoroya::e2e {

// Handles that close themselves.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = other.release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset()
    {
        if (handle_)
            CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// A HAMLOG folder with the program in it.
class HamlogFolder {
public:
    HamlogFolder();
    const std::filesystem::path& path() const { return dir_.path(); }
    void installProgram() const;
    // Another build of the program (a host path), as tokoroya.exe.
    void installProgram(const std::string& program) const;
    void installLogLibrary() const;
    // UTF-8 CSV texts as hamlogtool takes them.
    void writeLog(const std::string& csv, int qthWidth = 60) const;
    void writeMaster(const std::string& csv) const;
    // The program, the log library, this log and the end-to-end master.
    void prepare(const std::string& logCsv) const;
    // The same with another build of the program (a host path).
    void prepare(const std::string& logCsv, const std::string& program) const;
    // The log as CSV, byte-exact, for before-and-after comparisons.
    std::string dumpLog() const;
    // The log's contacts in record order.
    std::vector<hamlog::LogContact> contacts() const;

private:
    test::TempDir dir_;
};

class ProgramUnderTest {
public:
    // Starts tokoroya.exe in `folder` and waits until its window shows the
    // first listing's status line.
    explicit ProgramUnderTest(const HamlogFolder& folder);
    // Closes the window (if still open) and waits for the program to end;
    // a program only attached to is left running.
    ~ProgramUnderTest();

    // The program that is already running on this display, found by its
    // window; nullptr when none appears within `timeout`.
    static std::unique_ptr<ProgramUnderTest> attach(std::chrono::milliseconds timeout);
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    HANDLE process() const { return process_.get(); }
    HWND window() const { return window_; }
    // A control by its name, e.g. L"Button1".
    HWND control(const std::wstring& name) const;

    std::wstring status() const;
    int rowCount() const;
    std::wstring cell(int row, int column) const;
    bool checked(int row) const;
    bool enabled(const std::wstring& name) const;

    // Waits until `condition` holds, up to `timeout`; false on time-out.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Waits until the status line begins with `prefix`.
    bool waitForStatus(const std::wstring& prefix,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    // The confirmation box the program shows, or nullptr while there is none.
    HWND confirmationBox() const;
    // Waits for the confirmation box and closes it with OK or Cancel;
    // returns the box's top-left corner on the screen.
    POINT answerConfirmation(bool ok);
    // ESC typed while `target` has the keyboard focus.
    void pressEscape(HWND target) const;

    // The steps of a user's day, each a click that returns at once and a
    // wait for the status line's text that tells the step's end; false on
    // time-out.
    // "無線局情報検索", until "免許情報検索を終了しました".
    bool lookUp(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // "ログ更新" answered with OK, until "更新終了".
    bool writeBack(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The same click and answer, for a test that waits for another end.
    void startWriteBack();
    // "元に戻す" answered with OK, until "元に戻す終了".
    bool takeBack(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Whether the status line holds `part` somewhere.
    bool statusHolds(const std::wstring& part) const;

    // Asks the window to close and returns the program's exit code.
    DWORD close();
    // Only asks the window to close.
    void postClose() const;
    bool windowOpen() const;

private:
    ProgramUnderTest() = default;
    void waitForFirstListing();

    UniqueHandle process_;
    UniqueHandle thread_;
    DWORD processId_ = 0;
    HWND window_ = nullptr;
    bool exited_ = false;
    bool attached_ = false;
};

// The status line's text at the end of a lookup run.
inline constexpr std::wstring_view kLookupFinished = L"免許情報検索を終了しました";

// Today's local date as the program sees it.
SYSTEMTIME today();
// "yyyy/mm/dd" of a date `days` away from `date`.
std::string dateText(const SYSTEMTIME& date, int days = 0);
// A log of today's contacts with these calls, 09:10 and a minute apart, all
// with neither QTH nor Code but those given as "CALL:CODE".
std::string todaysLog(const std::vector<std::string>& calls);
// Today's working day: four contacts that the lookup resolves and the
// write-back writes, one without licence record, one busy answer, one
// with QTH and Code already, and one foreign station.
std::string workflowLog();

} // namespace tokoroya::e2e
