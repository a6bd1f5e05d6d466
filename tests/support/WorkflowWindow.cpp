#include "support/WorkflowWindow.h"

#include <stdexcept>

namespace tokoroya::test {

void WorkflowWindow::setAddresses(const std::vector<std::wstring>& addresses)
{
    if (static_cast<int>(addresses.size()) != list().itemCount())
        throw std::logic_error("one address per row");
    for (int row = 0; row < list().itemCount(); ++row)
        setLicenceAddress(row, addresses[static_cast<std::size_t>(row)]);
}

void WorkflowWindow::enterLookupState()
{
    shell::TForm1& f = form();
    f.Button1->setEnabled(false);
    f.Button2->setEnabled(false);
    f.Panel1->setEnabled(false);
    f.listBusy = true;
}

void WorkflowWindow::resolve(std::int32_t noLicenceCount, std::int32_t busyCount)
{
    enterLookupState();
    shell::TForm1& f = form();
    f.runOperation(shell::TForm1::Operation::Lookup, [&] { f.resolveLocationCodes(noLicenceCount, busyCount); });
}

void WorkflowWindow::recordStatusAtPumps(int pumps)
{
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
