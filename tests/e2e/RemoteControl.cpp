/*
 * Drives another process's common controls (list view and its header, status bar, date picker,
 * buttons) through window messages. Any message whose parameter is a pointer gets a RemoteBuffer
 * allocated inside the target process. The buffer is filled with WriteProcessMemory, passed as the
 * message's address and read back after SendMessageW returns. Each helper makes and frees its own
 * buffer, so calls share no state. The caller's process handle needs VM operation, read and write
 * rights; sendDateChange opens and closes its own.
 */
#include "RemoteControl.h"

#include <commctrl.h>

#include <optional>
#include <stdexcept>
#include <vector>


namespace tokoroya::e2e {

// The block is committed in the initializer; if that fails the constructor throws, so the
// destructor never runs on a null address.
RemoteBuffer::RemoteBuffer(HANDLE process, std::size_t size)
    : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
{
    if (!address_)
        throw std::runtime_error("cannot allocate memory in the program's process");
}

// With MEM_RELEASE the size must be 0, which frees the whole region reserved by the constructor.
RemoteBuffer::~RemoteBuffer() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }

void RemoteBuffer::write(const void* data, std::size_t size, std::size_t offset) const
{
    // The offset counts bytes from the block's start; callers keep offset plus size within the
    // size given at construction.
    if (!WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr))
        throw std::runtime_error("cannot write into the program's process");
}

void RemoteBuffer::read(void* data, std::size_t size, std::size_t offset) const
{
    if (!ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr))
        throw std::runtime_error("cannot read from the program's process");
}

int listItemCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

std::wstring listItemText(HANDLE process, HWND list, int row, int column)
{
    constexpr int kChars = 1024;
    // One block holds the LVITEMW followed by room for 1024 characters (2048 bytes), so the item
    // can point at text space in the same process as the control.
    RemoteBuffer remote(process, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote.address()) + sizeof(LVITEMW));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    // pszText is an address in the target process, which is where the control copies the cell's
    // text.
    item.pszText = remoteText;
    item.cchTextMax = kChars;
    remote.write(&item, sizeof item);
    // The result is the number of characters copied, used below as the string's length instead of
    // searching for a terminator.
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(remote.address()));
    std::vector<wchar_t> text(kChars);
    remote.read(text.data(), kChars * sizeof(wchar_t), sizeof(LVITEMW));
    return std::wstring(text.data(), static_cast<std::size_t>(length));
}

std::vector<ShownColumn> listColumnsShown(HANDLE process, HWND list)
{
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // The header's item count is taken as the list's column count; with no header items the
    // function returns an empty list.
    const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    if (count <= 0)
        return {};
    std::vector<int> order(static_cast<std::size_t>(count));
    {
        RemoteBuffer remote(process, order.size() * sizeof(int));
        // The array lists column numbers in display order, left to right; for example, after the
        // user drags column 2 before column 1 it reads {0, 2, 1}.
        SendMessageW(list, LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(remote.address()));
        remote.read(order.data(), order.size() * sizeof(int));
    }
    constexpr int kChars = 256;
    RemoteBuffer remote(process, sizeof(LVCOLUMNW) + kChars * sizeof(wchar_t));
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote.address()) + sizeof(LVCOLUMNW));
    std::vector<ShownColumn> shown;
    for (const int column : order) {
        LVCOLUMNW asked{};
        asked.mask = LVCF_TEXT;
        asked.pszText = remoteText;
        asked.cchTextMax = kChars;
        remote.write(&asked, sizeof asked);
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(remote.address()));
        std::vector<wchar_t> caption(kChars);
        remote.read(caption.data(), kChars * sizeof(wchar_t), sizeof(LVCOLUMNW));
        // Forcing the last character to a terminator bounds the caption even if the control filled
        // all 256 characters.
        caption.back() = L'\0';
        const auto width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        shown.push_back({column, caption.data(), width});
    }
    return shown;
}

int listStringWidth(HANDLE process, HWND list, const std::wstring& text)
{
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    RemoteBuffer remote(process, bytes);
    remote.write(text.c_str(), bytes);
    return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(remote.address())));
}

int shownRightEdge(const std::vector<ShownColumn>& columns, int column)
{
    int right = 0;
    for (const ShownColumn& shown : columns) {
        right += shown.width;
        if (shown.column == column)
            return right;
    }
    return -1;
}

bool listItemChecked(HWND list, int row)
{
    const auto state = SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    // The state image index sits in bits 12 to 15; for list-view check boxes, index 2 is checked
    // and 1 is unchecked.
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

namespace {

// Only state and stateMask are filled; bits outside the mask keep their value on the row.
void setItemState(HANDLE process, HWND list, int row, UINT state, UINT mask)
{
    RemoteBuffer remote(process, sizeof(LVITEMW));
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    remote.write(&item, sizeof item);
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.address()));
}

} // namespace

void setListItemChecked(HANDLE process, HWND list, int row, bool checked)
{
    setItemState(process, list, row, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

void selectListItem(HANDLE process, HWND list, int row)
{
    setItemState(process, list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

std::wstring statusText(HANDLE process, HWND statusBar)
{
    constexpr int kChars = 1024;
    RemoteBuffer remote(process, kChars * sizeof(wchar_t));
    const auto result = SendMessageW(statusBar, SB_GETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(remote.address()));
    std::vector<wchar_t> text(kChars);
    remote.read(text.data(), kChars * sizeof(wchar_t));
    // SB_GETTEXT returns the length in its low word and the drawing type in the high word; the
    // length is clamped to 1023 so the string stays inside the buffer.
    const std::size_t length = LOWORD(result);
    return std::wstring(text.data(), length < kChars ? length : kChars - 1);
}

SYSTEMTIME pickerDate(HANDLE process, HWND picker)
{
    RemoteBuffer remote(process, sizeof(SYSTEMTIME));
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(remote.address()));
    SYSTEMTIME date{};
    remote.read(&date, sizeof date);
    return date;
}

// WM_NOTIFY does not cross processes, so the picker is made to send its own
// notification: it is given the day next to the date silently (a date set
// by message is not a user's change), then the focus, and the day field
// stepped once with the arrow key onto the date, which the control tells
// the window as it tells a user's change. The step stays in the month.
std::chrono::steady_clock::time_point sendDateChange(HWND picker, WORD year, WORD month, WORD day)
{
    DWORD processId = 0;
    const DWORD thread = GetWindowThreadProcessId(picker, &processId);
    // The handle is needed only for the remote SYSTEMTIME and is closed before the focus and key
    // steps.
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        throw std::runtime_error("cannot open the program's process");
    // The neighbour day is chosen so that one arrow press lands on the target without leaving the
    // month. For 2024/03/15 the picker gets 03/14 and Up is pressed; for 03/01 it gets 03/02 and
    // Down is pressed.
    const bool stepUp = day > 1;
    SYSTEMTIME neighbour{};
    neighbour.wYear = year;
    neighbour.wMonth = month;
    neighbour.wDay = static_cast<WORD>(stepUp ? day - 1 : day + 1);
    {
        RemoteBuffer remote(process, sizeof neighbour);
        remote.write(&neighbour, sizeof neighbour);
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(remote.address()));
    }
    CloseHandle(process);

    // The focus of another program's window is set from its input queue.
    // Taken away first, so the picker gets it anew with no field selected;
    // the right arrow then selects the year, the month, the day.
    AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
    SetFocus(GetAncestor(picker, GA_ROOT));
    SetFocus(picker);
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    for (int field = 0; field < 3; ++field)
        SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
    // The time is taken just before the one key press that changes the date, not before the setup
    // steps.
    const auto changed = std::chrono::steady_clock::now();
    SendMessageW(picker, WM_KEYDOWN, stepUp ? VK_UP : VK_DOWN, 0);
    return changed;
}

void click(HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }

void postClick(HWND control) { PostMessageW(control, BM_CLICK, 0, 0); }

void shiftClick(HWND control)
{
    // SendInput feeds the system's input stream, so the window must be in front for the click to
    // reach the control.
    SetForegroundWindow(GetAncestor(control, GA_ROOT));
    RECT bounds{};
    GetWindowRect(control, &bounds);
    // The pointer is placed in screen coordinates, so the click needs no
    // screen size (see screenMetric).
    if (!SetCursorPos((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2))
        throw std::runtime_error("the pointer could not be placed");
    // Shift goes down, then the left button goes down and up at the pointer, then Shift comes up;
    // SendInput keeps this order.
    INPUT inputs[4]{};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = VK_SHIFT;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].type = INPUT_MOUSE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    inputs[3].type = INPUT_KEYBOARD;
    inputs[3].ki.wVk = VK_SHIFT;
    inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
    // SendInput returns how many events it inserted; fewer than 4 means the input was blocked.
    if (SendInput(4, inputs, sizeof(INPUT)) != 4)
        throw std::runtime_error("the input did not go in");
}

std::optional<int> screenMetric(int index)
{
    // Up to 30 tries, 100 ms apart, so about three seconds pass before giving up.
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (const int value = GetSystemMetrics(index); value > 0)
            return value;
        Sleep(100);
    }
    return std::nullopt;
}

std::wstring windowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    // One extra character leaves room for GetWindowTextW's terminator, which the resize then
    // drops.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace tokoroya::e2e
