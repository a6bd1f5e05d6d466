/*
 * Implements the workflow test helpers: copying one address into each listed row, starting the
 * code resolution with both commands first disabled, capturing the status text at coming pumps,
 * and counting trace entries by their prefix.
 */
#include "support/WorkflowWindow.h"

#include <stdexcept>

#include "support/FormProbe.h"

namespace tokoroya::test {

void WorkflowWindow::setAddresses(const std::vector<std::wstring>& addresses)
{
    // The address count must equal the row count exactly, so a mismatch throws before any row is
    // written.
    if (static_cast<int>(addresses.size()) != list().itemCount())
        throw std::logic_error("one address per row");
    for (int row = 0; row < list().itemCount(); ++row)
        setLicenceAddress(row, addresses[static_cast<std::size_t>(row)]);
}

void WorkflowWindow::resolve(std::int32_t noLicenceCount, std::int32_t busyCount)
{
    // What the lookup run does before its rows: both commands off.
    button(1).setEnabled(false);
    button(2).setEnabled(false);
    FormProbe::resolveLocationCodes(form(), noLicenceCount, busyCount);
}

void WorkflowWindow::recordStatusAtPumps(int pumps)
{
    // One callback is registered for each pump from 1 to `pumps`, so a run that pumps fewer times
    // leaves fewer entries.
    for (int pump = 1; pump <= pumps; ++pump)
        application().afterPumps(pump, [this] { statusAtPumps_.push_back(status()); });
}

int countCalls(const std::vector<std::string>& trace, const std::string& call)
{
    int count = 0;
    for (const std::string& line : trace)
        count += line.starts_with(call) ? 1 : 0;
    return count;
}

} // namespace tokoroya::test
