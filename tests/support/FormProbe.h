#pragma once
// What the tests read of the main window that no user sees: the operation
// that runs, what ESC and a close asked for, whether the log library is
// bound, the program folder. And the places where a test steps in: for an
// earlier step of the program, the rows a lookup run would have filled and
// an operation's body run under the window's guard; and the clock that paces
// the progress texts of the status line. The controls are not
// reached through here: the tests find them by name, as the user sees them.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "rows/ContactRows.h"
#include "shell/OperationGate.h"
#include "shell/StatusPace.h"
#include "shell/TForm1.h"

namespace tokoroya::test {

class FormProbe {
public:
    static shell::Operation runningOperation(const shell::TForm1& form) { return form.gate_.running(); }
    static bool abortRequested(const shell::TForm1& form) { return form.gate_.abortRequested(); }
    static bool closeRequested(const shell::TForm1& form) { return form.gate_.closeRequested(); }
    static bool libraryBound(const shell::TForm1& form) { return form.logLibrary.bound(); }
    static const std::string& programFolder(const shell::TForm1& form) { return form.programFolder; }

    static rows::ContactRows& rows(shell::TForm1& form) { return form.rows_; }
    // The clock that decides when a progress text has its turn.
    static void setStatusClock(shell::TForm1& form, shell::StatusPace::Clock clock)
    {
        form.status_.setClock(std::move(clock));
    }
    static bool runOperation(shell::TForm1& form, shell::Operation operation, const std::function<void()>& body)
    {
        return form.runOperation(operation, body);
    }
    // The code resolution as the second half of a lookup run, inside the
    // lookup operation.
    static void resolveLocationCodes(shell::TForm1& form, std::int32_t noLicenceCount, std::int32_t busyCount)
    {
        form.runOperation(shell::Operation::Lookup,
                          [&] { form.resolveLocationCodes(noLicenceCount, busyCount, std::nullopt); });
    }
};

} // namespace tokoroya::test
