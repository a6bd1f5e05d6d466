#pragma once
// Driving the program's window from another process, through window
// messages only, as a user's tools would. Messages that carry a pointer
// (list items, status text, date notifications) get their memory inside the
// program's process.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tokoroya::e2e {

// A block of memory inside another process, freed with the object.
class RemoteBuffer {
public:
    RemoteBuffer(HANDLE process, std::size_t size);
    ~RemoteBuffer();
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    void* address() const { return address_; }
    void write(const void* data, std::size_t size, std::size_t offset = 0) const;
    void read(void* data, std::size_t size, std::size_t offset = 0) const;

private:
    HANDLE process_;
    void* address_;
};

// The list view's rows, read and changed from outside.
int listItemCount(HWND list);
std::wstring listItemText(HANDLE process, HWND list, int row, int column);
bool listItemChecked(HWND list, int row);
void setListItemChecked(HANDLE process, HWND list, int row, bool checked);
void selectListItem(HANDLE process, HWND list, int row);

// The list's columns as the user sees them, left to right: each one's
// number (what its cells are asked for by), caption and width in pixels.
struct ShownColumn {
    int column = 0;
    std::wstring caption;
    int width = 0;
};
std::vector<ShownColumn> listColumnsShown(HANDLE process, HWND list);
// How wide `text` is in the list's own font, in pixels (LVM_GETSTRINGWIDTH).
int listStringWidth(HANDLE process, HWND list, const std::wstring& text);
// Where column number `column` ends, in pixels from the list's left edge,
// with the columns shown as `columns`; -1 when it is not among them.
int shownRightEdge(const std::vector<ShownColumn>& columns, int column);

// The status bar's simple text.
std::wstring statusText(HANDLE process, HWND statusBar);

// The picker's date, and a change of it to a new date made as a user makes
// it with the keyboard, so that the control itself tells the window;
// returns when the window has handled the change, with the moment the key
// that changes the date was sent (what came before only led up to it).
SYSTEMTIME pickerDate(HANDLE process, HWND picker);
std::chrono::steady_clock::time_point sendDateChange(HWND picker, WORD year, WORD month, WORD day);

// A click, as BM_CLICK gives it: click() returns when the control's handler
// has run; postClick() at once (for handlers that run long).
void click(HWND control);
void postClick(HWND control);
// A click with the mouse while Shift is held, as a user makes it: the
// window is brought to the front, then the key and the mouse go in as
// input in that order. Returns at once.
void shiftClick(HWND control);

std::wstring windowText(HWND window);

// A screen metric (GetSystemMetrics), or nullopt when this process cannot
// learn it. Wine answers 0 while it reads the display's devices anew; on a
// busy machine a process of the test bed has been seen to keep that 0 for
// good, while the program under test, started later, knew its screen.
std::optional<int> screenMetric(int index);

} // namespace tokoroya::e2e
