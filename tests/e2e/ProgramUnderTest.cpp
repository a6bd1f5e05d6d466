/*
 * Implements the folder and program helpers the end-to-end tests share. HamlogFolder fills a
 * temporary directory with a copy of the program, the log library, a log and a master, each
 * written through the hamlog file helpers. ProgramUnderTest starts tokoroya.exe with that folder
 * as its working directory, finds its top-level window by process id and title, and waits for the
 * first listing. It then drives controls by posting messages and learns each step's end by polling
 * the status line through waitUntil, which also stops early once the process has ended. close()
 * records the end so the destructor does not close the window a second time.
 */
#include "ProgramUnderTest.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "RemoteControl.h"
#include "files/Csv.h"
#include "files/LogFiles.h"
#include "shell/ControlIds.h"

namespace tokoroya::e2e {
namespace {

// Reads at most 255 characters of the class name; here it only has to tell the standard dialog
// class "#32770" apart from others.
std::wstring className(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// The control `row` of the window's table: on the form, or on its panel.
HWND findControl(HWND window, const shell::ControlRow& row)
{
    // An empty parent means the control sits directly on the form; otherwise the parent's own
    // table row gives the panel's id, and the control is looked up among the panel's children, one
    // level deep.
    if (row.parent.empty())
        return GetDlgItem(window, row.id);
    const shell::ControlRow& panel = shell::kControls[shell::rowOf(row.parent)];
    return GetDlgItem(GetDlgItem(window, panel.id), row.id);
}

// Carries the wanted process id into the EnumWindows callback through its LPARAM and brings the
// match back out.
struct WindowSearch {
    DWORD processId;
    HWND found;
};

// Takes the first window that belongs to the process, is visible, has no owner and whose title
// starts with "Tokoroya"; returning FALSE stops the enumeration there. It returns nullptr while
// the window has not been created yet, so callers poll it.
HWND mainWindowOf(DWORD processId)
{
    WindowSearch search{processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<WindowSearch*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->processId && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr &&
                windowText(window).rfind(L"Tokoroya", 0) == 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A path that begins with '/' gets the Z: drive prefix, so "/build/tokoroya.exe" becomes
// "Z:/build/tokoroya.exe", the drive Wine maps to the host's root by default; an empty path is
// left unchanged.
std::filesystem::path hostPath(const std::string& built)
{
    std::string path = built;
    if (!path.empty() && path.front() == '/')
        path = "Z:" + path;
    return path;
}

} // namespace

HamlogFolder::HamlogFolder() = default;

void HamlogFolder::installProgram() const { installProgram(TOKOROYA_PROGRAM); }

void HamlogFolder::installProgram(const std::string& program) const
{
    // overwrite_existing lets a later install replace a build that is already in the folder.
    std::filesystem::copy_file(hostPath(program), path() / "tokoroya.exe",
                               std::filesystem::copy_options::overwrite_existing);
}

void HamlogFolder::installLogLibrary() const { test::installStandin(path()); }

void HamlogFolder::writeLog(const std::string& csv, int qthWidth) const
{
    hamlog::writeLog(hamlog::logPath(path()), hamlog::contactsFromCsv(csv), qthWidth);
}

void HamlogFolder::writeMaster(const std::string& csv) const
{
    hamlog::writeMaster(hamlog::masterPath(path()), hamlog::placesFromCsv(csv));
}

void HamlogFolder::prepare(const std::string& logCsv) const { prepare(logCsv, TOKOROYA_PROGRAM); }

// The program, the log library, the log, then the shared e2e master fixture, so the folder is
// complete before any program starts.
void HamlogFolder::prepare(const std::string& logCsv, const std::string& program) const
{
    installProgram(program);
    installLogLibrary();
    writeLog(logCsv);
    writeMaster(test::readFile(test::fixturesDir() / "e2e" / "master.csv"));
}

std::string HamlogFolder::dumpLog() const { return hamlog::logToCsv(contacts()); }

std::vector<hamlog::LogContact> HamlogFolder::contacts() const { return hamlog::readLog(hamlog::logPath(path())); }

// The quoted program path is the whole command line, and the folder is the working directory,
// which is how a user's double-click would start it.
ProgramUnderTest::ProgramUnderTest(const HamlogFolder& folder)
{
    const std::wstring program = (folder.path() / "tokoroya.exe").wstring();
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.path().wstring().c_str(), &startup, &info))
        throw std::runtime_error("cannot start tokoroya.exe");
    process_ = UniqueHandle(info.hProcess);
    thread_ = UniqueHandle(info.hThread);
    processId_ = info.dwProcessId;
    // window_ is set on every poll, so it holds the found window once the wait succeeds; the 60 s
    // allows for a slow start under Wine.
    if (!waitUntil([this] { return (window_ = mainWindowOf(processId_)) != nullptr; }, std::chrono::seconds(60)))
        throw std::runtime_error("the program's window did not appear");
    waitForFirstListing();
}

// Finds a window of any process by its "Tokoroya v" title, polling every 100 ms until the
// deadline. attached_ keeps the destructor from closing it, and thread_ stays empty because this
// object did not start the process.
std::unique_ptr<ProgramUnderTest> ProgramUnderTest::attach(std::chrono::milliseconds timeout)
{
    std::unique_ptr<ProgramUnderTest> program(new ProgramUnderTest);
    program->attached_ = true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    HWND window = nullptr;
    while (!window && std::chrono::steady_clock::now() < deadline) {
        EnumWindows(
            [](HWND candidate, LPARAM found) CALLBACK -> BOOL {
                if (IsWindowVisible(candidate) && windowText(candidate).rfind(L"Tokoroya v", 0) == 0) {
                    *reinterpret_cast<HWND*>(found) = candidate;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&window));
        if (!window)
            Sleep(100);
    }
    if (!window)
        return nullptr;
    program->window_ = window;
    GetWindowThreadProcessId(window, &program->processId_);
    // Without a process handle, status reads and waitUntil cannot work, so attaching fails with
    // nullptr.
    program->process_ = UniqueHandle(OpenProcess(PROCESS_ALL_ACCESS, FALSE, program->processId_));
    if (!program->process_.get())
        return nullptr;
    program->waitForFirstListing();
    return program;
}

void ProgramUnderTest::waitForFirstListing()
{
    // The first listing has run once the status line holds more than the
    // start-up message of the date pickers' priming.
    if (!waitUntil([this] {
            const std::wstring text = status();
            return !text.empty() && text.find(L"ログ検索中") == std::wstring::npos;
        }))
        throw std::runtime_error("the first listing did not end");
}

// close() can throw when the program does not end within 30 s; that is swallowed, and a program
// that is still running is then terminated with exit code 99.
ProgramUnderTest::~ProgramUnderTest()
{
    if (!exited_ && !attached_) {
        try {
            close();
        } catch (...) {
        }
        if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.get(), 99);
    }
}

// Throws both for a name missing from the control table and for a control the window does not
// have.
HWND ProgramUnderTest::control(const std::wstring& name) const
{
    const std::size_t row = shell::rowOf(name);
    if (row == shell::kNoControl)
        throw std::runtime_error("unknown control name");
    if (HWND found = findControl(window_, shell::kControls[row]))
        return found;
    throw std::runtime_error("control not found");
}

std::wstring ProgramUnderTest::status() const { return statusText(process_.get(), control(L"StatusBar1")); }

int ProgramUnderTest::rowCount() const { return listItemCount(control(L"ListView1")); }

std::wstring ProgramUnderTest::cell(int row, int column) const
{
    return listItemText(process_.get(), control(L"ListView1"), row, column);
}

bool ProgramUnderTest::checked(int row) const { return listItemChecked(control(L"ListView1"), row); }

bool ProgramUnderTest::enabled(const std::wstring& name) const { return IsWindowEnabled(control(name)) != FALSE; }

// Each 20 ms wait on the process handle acts as the pause between polls and also reveals an ended
// process; the condition is then checked one last time, so a state reached just before the end
// still counts. A zero timeout returns false without checking.
bool ProgramUnderTest::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        if (WaitForSingleObject(process_.get(), 20) == WAIT_OBJECT_0)
            return condition();
    }
    return false;
}

bool ProgramUnderTest::waitForStatus(const std::wstring& prefix, std::chrono::milliseconds timeout) const
{
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    return waitUntil([&] { return status().rfind(prefix, 0) == 0; }, timeout);
}

bool ProgramUnderTest::statusHolds(const std::wstring& part) const
{
    return status().find(part) != std::wstring::npos;
}

// The click is posted and returns at once; the end of the lookup is known only from the status
// text.
bool ProgramUnderTest::lookUp(std::chrono::milliseconds timeout)
{
    postClick(control(L"Button1"));
    return waitUntil([&] { return statusHolds(std::wstring(kLookupFinished)); }, timeout);
}

// Throws when no confirmation box appears within the default 30 s.
void ProgramUnderTest::startWriteBack()
{
    postClick(control(L"Button2"));
    answerConfirmation(true);
}

bool ProgramUnderTest::writeBack(std::chrono::milliseconds timeout)
{
    startWriteBack();
    return waitUntil([&] { return statusHolds(L"更新終了"); }, timeout);
}

bool ProgramUnderTest::takeBack(std::chrono::milliseconds timeout)
{
    postClick(control(L"Button4"));
    answerConfirmation(true);
    return waitUntil([&] { return statusHolds(L"元に戻す終了"); }, timeout);
}

// The first visible dialog-class window of this process, which the program is expected to show
// only for its confirmations.
HWND ProgramUnderTest::confirmationBox() const
{
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId_, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->processId && IsWindowVisible(window) && className(window) == L"#32770") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The WM_COMMAND looks like a click on OK or Cancel. The box's corner is read before the answer
// because the box is destroyed afterwards; whether that destruction happens in time is not
// checked.
POINT ProgramUnderTest::answerConfirmation(bool ok)
{
    HWND box = nullptr;
    if (!waitUntil([&] { return (box = confirmationBox()) != nullptr; }))
        throw std::runtime_error("no confirmation box appeared");
    RECT place{};
    GetWindowRect(box, &place);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, ok ? IDOK : IDCANCEL)));
    waitUntil([&] { return !IsWindow(box); });
    return {place.left, place.top};
}

// In the lParam values, the low word is a repeat count of 1 and bits 16 to 23 hold scan code 1,
// the Escape key's. For the key-up, bits 30 and 31 mark that the key was down and is being
// released.
void ProgramUnderTest::pressEscape(HWND target) const
{
    PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW(target, WM_CHAR, VK_ESCAPE, 0x00010001);
    PostMessageW(target, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
}

void ProgramUnderTest::postClose() const { PostMessageW(window_, WM_CLOSE, 0, 0); }

bool ProgramUnderTest::windowOpen() const { return IsWindow(window_) != FALSE; }

// exited_ is set only once the process has really ended, so after a successful close the
// destructor does nothing.
DWORD ProgramUnderTest::close()
{
    PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.get(), 30000) != WAIT_OBJECT_0)
        throw std::runtime_error("the program did not end after its window was closed");
    exited_ = true;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

SYSTEMTIME today()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

// Working from noon keeps the date far from midnight while whole days of 864000000000 ticks (100
// ns each) are added. A negative count wraps in the unsigned addition, which subtracts: days = -1
// from the 1st of a month gives the last day of the previous month.
std::string dateText(const SYSTEMTIME& date, int days)
{
    FILETIME time{};
    SYSTEMTIME noon = date;
    noon.wHour = 12;
    noon.wMinute = noon.wSecond = noon.wMilliseconds = 0;
    SystemTimeToFileTime(&noon, &time);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    ticks.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(days) * 864000000000LL);
    time.dwLowDateTime = ticks.LowPart;
    time.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME shifted{};
    FileTimeToSystemTime(&time, &shifted);
    char text[16];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u", shifted.wYear, shifted.wMonth, shifted.wDay);
    return text;
}

// Each entry is split at its first colon: {"JA1AAA", "JE3EEE:1002"} gives "JA1AAA,<date>,09:10J,"
// and "JE3EEE,<date>,09:11J,1002"; an entry without a colon gets an empty code.
std::string todaysLog(const std::vector<std::string>& calls)
{
    const std::string date = dateText(today());
    std::string csv = "CALL,DATE,TIME,CODE\n";
    int minute = 10;
    for (const auto& entry : calls) {
        const auto colon = entry.find(':');
        const std::string call = entry.substr(0, colon);
        const std::string code = colon == std::string::npos ? "" : entry.substr(colon + 1);
        csv += call + "," + date + ",09:" + std::to_string(minute++) + "J," + code + "\n";
    }
    return csv;
}

// Only the JA1XYZ row carries a code and a QTH; the other rows leave both empty for the lookup to
// fill.
std::string workflowLog()
{
    const std::string date = dateText(today());
    return "CALL,DATE,TIME,CODE,QTH,QSL,HIS,MY,FREQ,MODE,NAME,RMK1\n"
           "JA1AAA," + date + ",09:01J,,,J,599,599,7.012,CW,Taro,\n"
           "JE3EEE," + date + ",09:02J,,,JE,599,599,18.080,CW,,\n"
           "7K1FFF," + date + ",09:03J,,,,59,55,50.150,SSB,,\n"
           "JH1BBB," + date + ",09:04J,,,J,59,59,14.210,SSB,Hana,\n"
           "JA1XYZ," + date + ",09:05J,100101,東京都千代田区,J,59,59,7.041,SSB,,QSL via bureau\n"
           "JR7KKK," + date + ",09:06J,,,,599,579,10.120,CW,Jiro,\n"
           "W1AW," + date + ",09:07J,,,,599,599,14.020,CW,,\n"
           "JA8DDD," + date + ",09:08J,,,,59,59,21.300,SSB,Yuki,\n";
}

} // namespace tokoroya::e2e
