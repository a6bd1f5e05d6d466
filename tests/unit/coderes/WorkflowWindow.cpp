/*
 * Drives the program's main form without a screen for workflow tests, working in the folder held
 * in folder_. It writes log and master files there, installs a library, and points the program's
 * own path at that folder. It then opens the form with an HTTP client factory. Once open has run,
 * the accessors find controls by their numbered names, and the helpers put the form into its
 * lookup state, so tests can read columns, marks and the status line. Every control accessor goes
 * through form_, so open must come first. Settings made through setLibrarySetting are remembered
 * and blanked again in the destructor.
 */
#include "WorkflowWindow.h"

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
// GCC 12 takes the inlined std::string copies below, at -O3, for
// overlapping copies (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <sstream>
#include <stdexcept>

#include "files/Csv.h"
#include "lookup/workers/HttpClient.h"
#include "text/Codec.h"

namespace tokoroya::coderes::test {
namespace {

// These tests never fetch anything.
class NoHttpClient final : public lookup::HttpClient {
public:
    // Returning no answer means every fetch the form tries gets no response; cancel has nothing to
    // stop.
    std::optional<lookup::HttpAnswer> get(const std::wstring&) override { return std::nullopt; }
    void cancel() override {}
};

// A path the build wrote down, as this program sees it: under Wine the
// Unix root is drive Z:.
std::filesystem::path hostPath(const std::string& path)
{
#ifdef _WIN32
    // Only a path that starts with '/' gets the drive prefix, e.g. "/tmp/x.dll" becomes
    // "Z:/tmp/x.dll"; relative paths and paths with a drive come back unchanged.
    if (!path.empty() && path.front() == '/')
        return std::filesystem::path("Z:" + path);
#endif
    return std::filesystem::path(path);
}

// The one file the tracing library is told to write through LISTING_TRACE_FILE, and the one that
// trace and clearTrace read and remove.
std::filesystem::path traceFile(const std::filesystem::path& folder) { return folder / "library-calls.txt"; }

} // namespace

WorkflowWindow::WorkflowWindow()
{
    // The program's own path is placed in the folder that holds the log, master and library this
    // window writes.
    application_.setProgramPath((folder_.path() / "tokoroya.exe").wstring());
}

WorkflowWindow::~WorkflowWindow()
{
    // The form is destroyed before the settings are blanked; each recorded name is set to empty,
    // including a name recorded twice.
    form_.reset();
    for (const std::string& name : settings_)
        tokoroya::test::setEnvironment(name, "");
}

void WorkflowWindow::writeLogFromFixture(const std::string& relativePath, int qthWidth)
{
    // qthWidth is passed through unchanged to the log builder, as it is in writeLog.
    hamlog::makeLogFromCsv(tokoroya::test::fixturesDir() / relativePath, folder_.path(), qthWidth);
}

void WorkflowWindow::writeMasterFromFixture(const std::string& relativePath)
{
    hamlog::makeMasterFromCsv(tokoroya::test::fixturesDir() / relativePath, folder_.path());
}

void WorkflowWindow::writeLog(const std::vector<hamlog::LogContact>& contacts, int qthWidth)
{
    hamlog::writeLog(hamlog::logPath(folder_.path()), contacts, qthWidth);
}

void WorkflowWindow::writeMaster(const std::vector<hamlog::MasterPlace>& places)
{
    hamlog::writeMaster(hamlog::masterPath(folder_.path()), places);
}

std::vector<hamlog::LogContact> WorkflowWindow::readLog() const { return hamlog::readLog(hamlog::logPath(folder_.path())); }

std::string WorkflowWindow::logBytes() const { return tokoroya::test::readFile(hamlog::logPath(folder_.path())); }

void WorkflowWindow::installLibrary() { tokoroya::test::installStandin(folder_.path()); }

// Fixed at compile time, so a caller can check it before installTracingLibrary, which throws
// std::logic_error in a build without the macro.
bool WorkflowWindow::tracingAvailable()
{
#ifdef WORKFLOW_TRACING_LIBRARY
    return true;
#else
    return false;
#endif
}

void WorkflowWindow::installTracingLibrary()
{
#ifdef WORKFLOW_TRACING_LIBRARY
    // The stand-in goes in under another name, so that the two modules never
    // share one.
    const std::filesystem::path standin = folder_.path() / "standin-library.dll";
    // With default options copy_file throws when the target already exists, so this can run only
    // once per window.
    std::filesystem::copy_file(tokoroya::test::standinLibraryPath(), standin);
    // The tracing library takes the name hamlog50.dll in the folder; the two settings below tell
    // it which module to pass on to and where to write its trace.
    std::filesystem::copy_file(hostPath(WORKFLOW_TRACING_LIBRARY), folder_.path() / "hamlog50.dll");
    setLibrarySetting("LISTING_TRACE_TARGET", standin.string());
    setLibrarySetting("LISTING_TRACE_FILE", traceFile(folder_.path()).string());
#else
    throw std::logic_error("this build has no tracing library");
#endif
}

std::vector<std::string> WorkflowWindow::trace() const
{
    std::vector<std::string> calls;
    // A missing trace file means no call has been recorded, or clearTrace has removed the file, so
    // an empty list is returned rather than an error.
    if (!std::filesystem::exists(traceFile(folder_.path())))
        return calls;
    std::istringstream lines(tokoroya::test::readFile(traceFile(folder_.path())));
    // Each line of the file is one recorded call, kept in file order; getline drops the newlines.
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    return calls;
}

void WorkflowWindow::clearTrace()
{
    // The error_code overload keeps a missing file from throwing, so clearing twice does no harm.
    std::error_code ignored;
    std::filesystem::remove(traceFile(folder_.path()), ignored);
}

void WorkflowWindow::setLibrarySetting(const std::string& name, const std::string& value)
{
    // The name is recorded before it is set, so the destructor blanks it; a name set twice is
    // recorded twice.
    settings_.push_back(name);
    tokoroya::test::setEnvironment(name, value);
}

void WorkflowWindow::lockFolder() { tokoroya::test::writeFile(hamlog::lockPath(folder_.path()), "locked"); }

void WorkflowWindow::open()
{
    // The default factory ignores both arguments and hands out a new NoHttpClient on each call.
    open([](int, const std::wstring&) {
        return std::unique_ptr<lookup::HttpClient>(std::make_unique<NoHttpClient>());
    });
}

void WorkflowWindow::open(const shell::HttpClientFactory& makeHttpClient)
{
    // Replaces any earlier form. FormCreate then runs on the new one, and the window is shown
    // before control returns to the test.
    form_ = std::make_unique<shell::TForm1>(application_, makeHttpClient);
    form_->FormCreate();
    window().show();
}

ui::headless::Form& WorkflowWindow::window() { return ui::headless::asHeadless(*form_->form); }

ui::headless::ListView& WorkflowWindow::list() { return ui::headless::asHeadless(*form_->ListView1); }

ui::headless::CheckBox& WorkflowWindow::checkBox(int number)
{
    // Finds the control by name, e.g. checkBox(2) looks for "CheckBox2"; a missing control throws
    // std::out_of_range rather than returning null.
    auto* box = window().find<ui::headless::CheckBox>(L"CheckBox" + std::to_wstring(number));
    if (!box)
        throw std::out_of_range("no such check box");
    return *box;
}

ui::headless::Button& WorkflowWindow::button(int number)
{
    auto* found = window().find<ui::headless::Button>(L"Button" + std::to_wstring(number));
    if (!found)
        throw std::out_of_range("no such button");
    return *found;
}

ui::headless::Edit& WorkflowWindow::edit(int number)
{
    auto* found = window().find<ui::headless::Edit>(L"Edit" + std::to_wstring(number));
    if (!found)
        throw std::out_of_range("no such edit");
    return *found;
}

std::wstring WorkflowWindow::status() { return form_->StatusBar1->simpleText(); }

void WorkflowWindow::listDay(ui::Date day)
{
    // Clicks CheckBox2 only when it is checked, so it ends up off and is never turned on; a pick
    // that returns false throws.
    if (checkBox(2).checked())
        checkBox(2).click();
    auto& picker = ui::headless::asHeadless(*form_->DateTimePicker1);
    if (!picker.pick(day))
        throw std::logic_error("the date cannot be picked");
}

void WorkflowWindow::setAddresses(const std::vector<std::wstring>& addresses)
{
    // Exactly one address is needed per row, in row order; a count mismatch throws before any row
    // changes.
    if (static_cast<int>(addresses.size()) != list().itemCount())
        throw std::logic_error("one address per row");
    for (int row = 0; row < list().itemCount(); ++row)
        list().setText(row, shell::colLicenceAddress, addresses[static_cast<std::size_t>(row)]);
}

void WorkflowWindow::enterLookupState()
{
    // Sets by hand the state a lookup runs in: both buttons and the panel disabled, the list
    // marked busy, and checkedCount recounted from the rows.
    shell::TForm1& f = *form_;
    f.Button1->setEnabled(false);
    f.Button2->setEnabled(false);
    f.Panel1->setEnabled(false);
    f.listBusy = true;
    f.checkedCount = 0;
    for (int row = 0; row < list().itemCount(); ++row) {
        const std::wstring address = list().text(row, shell::colLicenceAddress);
        // A row counts only when it is checked and its address is real, e.g. checked rows with
        // "X", kNoLicenceMarker and "" give checkedCount 1.
        if (list().checked(row) && !address.empty() && address != shell::kNoLicenceMarker
            && address != shell::kBusyMarker)
            ++f.checkedCount;
    }
}

void WorkflowWindow::resolve(std::int32_t noLicenceCount, std::int32_t busyCount)
{
    // Needs the lookup state first. The row count is taken once, before the operation, and passed
    // on together with the two counts the caller chose.
    enterLookupState();
    const int rowCount = list().itemCount();
    form_->runOperation(shell::TForm1::Operation::Lookup,
                        [&] { form_->resolveLocationCodes(rowCount, noLicenceCount, busyCount); });
}

void WorkflowWindow::recordStatusAtPumps(int pumps)
{
    // Registers one callback for each pump number from 1 to pumps, and each appends the status
    // line at that pump to statusAtPumps_; pumps 0 registers nothing.
    for (int pump = 1; pump <= pumps; ++pump)
        application_.afterPumps(pump, [this] { statusAtPumps_.push_back(status()); });
}

std::vector<std::wstring> WorkflowWindow::column(shell::Column column)
{
    std::vector<std::wstring> texts;
    for (int row = 0; row < list().itemCount(); ++row)
        texts.push_back(list().text(row, column));
    return texts;
}

std::vector<bool> WorkflowWindow::checkMarks()
{
    std::vector<bool> marks;
    for (int row = 0; row < list().itemCount(); ++row)
        marks.push_back(list().checked(row));
    return marks;
}

// Only call, date and time vary; report, frequency and mode get fixed values, so tests compare
// only what they set.
hamlog::LogContact plainContact(const std::string& call, const std::string& date, const std::string& time)
{
    hamlog::LogContact contact;
    contact.call = call;
    contact.date = date;
    contact.time = time;
    contact.his = "59";
    contact.my = "59";
    contact.freq = "7";
    contact.mode = "SSB";
    return contact;
}

// Converts the UTF-8 literals that tests write into the Shift-JIS that text::utf8ToSjis produces.
std::string sjis(const char* utf8) { return text::utf8ToSjis(utf8); }

std::wstring countsLine(int checked, int listed, int period)
{
    // The status line after a listing, e.g. countsLine(2, 7, 12) ends in "2／7／12" with full-width
    // slashes.
    return L" ログ更新対象 " + std::to_wstring(checked) + L"／" + std::to_wstring(listed) + L"／"
           + std::to_wstring(period);
}

int countCalls(const std::vector<std::string>& trace, const std::string& call)
{
    int count = 0;
    for (const std::string& line : trace)
        count += line.starts_with(call) ? 1 : 0;
    return count;
}

} // namespace tokoroya::coderes::test
