#pragma once
// Wine's X11 driver waits up to 2 s for a window manager to withdraw a
// window it hides, and a virtual display has none: every window would take
// 2 s to go, whatever the program does (a bare window of a dozen lines
// takes as long). While an UnmanagedWindows lives, Wine treats the windows
// it makes as unmanaged and destroys them at once, as Windows does, so that
// what the benchmark times is the program's own doing. (The tests run in
// the test bed, which sets this for all of them: tools/testbed.sh.)
#include <windows.h>

#include <string>

namespace tokoroya::e2e {

class UnmanagedWindows {
public:
    UnmanagedWindows()
    {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                            nullptr, &key_, nullptr)
            != ERROR_SUCCESS)
            return;
        wchar_t value[8] = {};
        DWORD size = sizeof value;
        hadValue_ = RegQueryValueExW(key_, L"Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size)
                    == ERROR_SUCCESS;
        previous_ = value;
        setManaged(L"N");
    }
    ~UnmanagedWindows()
    {
        if (!key_)
            return;
        if (hadValue_)
            setManaged(previous_);
        else
            RegDeleteValueW(key_, L"Managed");
        RegCloseKey(key_);
    }
    UnmanagedWindows(const UnmanagedWindows&) = delete;
    UnmanagedWindows& operator=(const UnmanagedWindows&) = delete;

private:
    void setManaged(const std::wstring& value)
    {
        RegSetValueExW(key_, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    HKEY key_ = nullptr;
    bool hadValue_ = false;
    std::wstring previous_;
};

} // namespace tokoroya::e2e
