// The program entry on Windows: the Win32 widget back end and the WinHTTP
// client for the fetch workers, handed to the program's own start. One
// program per HAMLOG folder: a start on a folder whose program runs already
// brings that program's window to the front and ends.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "lookup/workers/WinHttpClient.h"
#include "shell/Program.h"
#include "text/Codec.h"
#include "ui/win32/FolderClaim.h"
#include "ui/win32/MessageBoxes.h"
#include "ui/win32/Win32Application.h"

using tokoroya::ui::win32::Win32Application;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    const std::wstring title(Win32Application::kTitle);
    // Held until the program ends; a second start on the folder finds it.
    const tokoroya::ui::win32::FolderClaim claim;
    if (claim.heldElsewhere()) {
        claim.bringHolderForward();
        return 0;
    }
    try {
        Win32Application application(instance);
        // The build of the program decides which service it asks.
        return tokoroya::shell::runProgram(
            application,
            [](int, const std::wstring& userAgent) {
                return std::make_unique<tokoroya::lookup::WinHttpClient>(userAgent);
            },
            TOKOROYA_LICENCE_BASE_URL);
    } catch (const std::exception& error) {
        // Only the application's own setup gets here; everything later is
        // shown by the application itself.
        tokoroya::ui::win32::showErrorBox(nullptr, tokoroya::text::sjisToWide(error.what()), title);
    } catch (...) {
        tokoroya::ui::win32::showErrorBox(nullptr, L"", title);
    }
    return 0;
}
