#include "ui/win32/FolderClaim.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "ui/win32/WindowClasses.h"

namespace tokoroya::ui::win32 {
namespace {

// How long a second start waits for the first one's window to appear (the
// first may have started a moment before).
constexpr auto kWindowPatience = std::chrono::seconds(10);

std::wstring upperCase(std::wstring text)
{
    if (!text.empty())
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The folder of a program file, upper-cased, so that two spellings of one
// folder compare equal.
std::wstring folderOf(const std::wstring& program)
{
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(program.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(program.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length < full.size() ? length : 0);
    return upperCase(full.substr(0, full.find_last_of(L"\\/") + 1));
}

std::wstring ownFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return folderOf(path);
}

std::wstring folderOfProcess(DWORD processId)
{
    const platform::KernelHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return {};
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &length))
        return {};
    path.resize(length);
    return folderOf(path);
}

// A name of the folder for a mutex: FNV-1a over its upper-cased text.
std::wstring mutexNameFor(const std::wstring& folder)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t unit : folder) {
        hash ^= static_cast<std::uint16_t>(unit);
        hash *= 1099511628211ull;
    }
    std::wstring name = L"Local\\Tokoroya-";
    for (int shift = 60; shift >= 0; shift -= 4)
        name += L"0123456789ABCDEF"[(hash >> shift) & 0xF];
    return name;
}

// The main window of another program started from `folder`.
HWND windowOfFolder(const std::wstring& folder)
{
    struct Search {
        const std::wstring& folder;
        HWND found = nullptr;
    } search{folder};
    EnumWindows(
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t className[64] = {};
            const int length = GetClassNameW(window, className, 64);
            DWORD processId = 0;
            GetWindowThreadProcessId(window, &processId);
            if (std::wstring_view(className, static_cast<std::size_t>(length)) == kFormClassName
                && processId != GetCurrentProcessId() && folderOfProcess(processId) == s.folder) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Brings the window (or the box it shows) of the program already running
// on `folder` to the front.
void bringForward(const std::wstring& folder)
{
    const auto deadline = std::chrono::steady_clock::now() + kWindowPatience;
    HWND window = nullptr;
    while (!(window = windowOfFolder(folder)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!window)
        return;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(GetLastActivePopup(window));
}

} // namespace

FolderClaim::FolderClaim() : folder_(ownFolder()), mutex_(CreateMutexW(nullptr, FALSE, mutexNameFor(folder_).c_str()))
{
    heldElsewhere_ = mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
}

void FolderClaim::bringHolderForward() const { bringForward(folder_); }

} // namespace tokoroya::ui::win32
