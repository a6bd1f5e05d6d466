/*
 * Runs the main window over the headless back end for tests, inside a scratch folder that is also
 * the program's folder. The folder helpers write the log, master and library there before open(),
 * which builds the form with an HTTP client factory, gives it a clock that advances one second per
 * look, runs FormCreate and shows it. The control accessors look up controls by name on the
 * application's main form, so they throw until open() has run. The row setters reach the form's
 * rows through FormProbe. Library settings go into the environment and are recorded so the
 * destructor can remove them once the form is gone.
 */
#include "support/HeadlessWindow.h"

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
// GCC 12 takes the inlined std::string copies below, at -O3, for
// overlapping copies (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <chrono>
#include <sstream>
#include <stdexcept>

#include "files/Csv.h"
#include "lookup/workers/HttpClient.h"
#include "support/FormProbe.h"
#include "text/Codec.h"

namespace tokoroya::test {
namespace {

// These tests never fetch anything unless they bring their own clients.
class NoHttpClient final : public lookup::HttpClient {
public:
    // Answers nothing for every URL, so a lookup run under the default open() ends without an
    // answer instead of reaching the network.
    std::optional<lookup::HttpAnswer> get(const std::wstring&, std::stop_token) override { return std::nullopt; }
};

#ifdef TOKOROYA_TRACING_LIBRARY
// A path the build wrote down, as this program sees it: under Wine the
// Unix root is drive Z:.
std::filesystem::path hostPath(const std::string& path)
{
#ifdef _WIN32
    // For example, "/build/trace.dll" becomes "Z:/build/trace.dll"; only Windows builds map the
    // path, and native builds take it unchanged.
    if (!path.empty() && path.front() == '/')
        return std::filesystem::path("Z:" + path);
#endif
    return std::filesystem::path(path);
}
#endif

// Shared by installTracingLibrary, trace and clearTrace, so the library writes to the same file
// the test later reads and removes.
std::filesystem::path traceFile(const std::filesystem::path& folder) { return folder / "library-calls.txt"; }

} // namespace

HeadlessWindow::HeadlessWindow()
{
    // Places the program, as the application reports it, inside the scratch folder where the
    // helpers below write the log, master and library.
    application_.setProgramPath((folder_.path() / "tokoroya.exe").wstring());
}

HeadlessWindow::~HeadlessWindow()
{
    // The form goes first, while the library settings are still in the environment and before
    // folder_ and its files are removed after this body.
    form_.reset();
    // An empty value removes the variable; a name recorded twice is simply removed twice.
    for (const std::string& name : settings_)
        setEnvironment(name, "");
}

void HeadlessWindow::writeLogFromFixture(const std::string& relativePath, int qthWidth)
{
    // qthWidth is passed through to makeLogFromCsv; the default comes from
    // hamlog::kDefaultQthWidth.
    hamlog::makeLogFromCsv(fixturesDir() / relativePath, folder_.path(), qthWidth);
}

void HeadlessWindow::writeMasterFromFixture(const std::string& relativePath)
{
    hamlog::makeMasterFromCsv(fixturesDir() / relativePath, folder_.path());
}

void HeadlessWindow::writeLog(const std::vector<hamlog::LogContact>& contacts, int qthWidth)
{
    hamlog::writeLog(hamlog::logPath(folder_.path()), contacts, qthWidth);
}

void HeadlessWindow::writeMaster(const std::vector<hamlog::MasterPlace>& places)
{
    hamlog::writeMaster(hamlog::masterPath(folder_.path()), places);
}

// readLog gives the parsed contacts, while logBytes gives the raw file bytes for byte-exact
// checks.
std::vector<hamlog::LogContact> HeadlessWindow::readLog() const { return hamlog::readLog(hamlog::logPath(folder_.path())); }

std::string HeadlessWindow::logBytes() const { return readFile(hamlog::logPath(folder_.path())); }

// Overwrites any hamlog50.dll already in the folder.
void HeadlessWindow::installLibrary() { installStandin(folder_.path()); }

bool HeadlessWindow::tracingAvailable()
{
#ifdef TOKOROYA_TRACING_LIBRARY
    return true;
#else
    return false;
#endif
}

void HeadlessWindow::installTracingLibrary()
{
#ifdef TOKOROYA_TRACING_LIBRARY
    // The stand-in goes in under another name, so that the two modules never
    // share one.
    const std::filesystem::path standin = folder_.path() / "standin-library.dll";
    // copy_file without options throws if the target exists, so this can run only once per folder.
    std::filesystem::copy_file(standinLibraryPath(), standin);
    // The tracing library takes the name the program loads; if installLibrary ran first, this copy
    // throws because hamlog50.dll already exists.
    std::filesystem::copy_file(hostPath(TOKOROYA_TRACING_LIBRARY), folder_.path() / "hamlog50.dll");
    // Both settings are recorded through setLibrarySetting, so the destructor removes them after
    // the form is gone.
    setLibrarySetting("LISTING_TRACE_TARGET", standin.string());
    setLibrarySetting("LISTING_TRACE_FILE", traceFile(folder_.path()).string());
#else
    throw std::logic_error("this build has no tracing library");
#endif
}

std::vector<std::string> HeadlessWindow::trace() const
{
    std::vector<std::string> calls;
    // With no trace file (tracing not installed, or no call since clearTrace), the result is an
    // empty list rather than readFile's exception.
    if (!std::filesystem::exists(traceFile(folder_.path())))
        return calls;
    std::istringstream lines(readFile(traceFile(folder_.path())));
    // One entry per written line; getline stops at the end, so the final newline adds no empty
    // entry.
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    return calls;
}

void HeadlessWindow::clearTrace()
{
    std::error_code ignored;
    // The error code absorbs a missing file, so clearing twice is harmless.
    std::filesystem::remove(traceFile(folder_.path()), ignored);
}

void HeadlessWindow::setLibrarySetting(const std::string& name, const std::string& value)
{
    // Recorded even when value is empty, so every name set here is removed in the destructor.
    settings_.push_back(name);
    setEnvironment(name, value);
}

void HeadlessWindow::lockFolder() { writeFile(hamlog::lockPath(folder_.path()), "locked"); }

void HeadlessWindow::open()
{
    // The factory ignores both of its arguments and makes a NoHttpClient for every request.
    open([](int, const std::wstring&) {
        return std::unique_ptr<lookup::HttpClient>(std::make_unique<NoHttpClient>());
    });
}

void HeadlessWindow::open(const shell::HttpClientFactory& makeHttpClient)
{
    // The clock is swapped between construction and FormCreate, so the first listing's progress
    // texts are already paced by it.
    form_ = std::make_unique<shell::TForm1>(application_, makeHttpClient);
    // A second passes between any two looks at the clock, so every progress
    // text has its turn and the tests see each one as it was made.
    FormProbe::setStatusClock(*form_, [now = std::chrono::steady_clock::time_point{}]() mutable {
        // Starts from the clock's epoch: the first look returns 1 s after it, the next 2 s, and so
        // on.
        return now += std::chrono::seconds(1);
    });
    form_->FormCreate();
    form_->show();
}

ui::headless::Form& HeadlessWindow::window()
{
    // Null before open(), which surfaces as a logic_error from every control accessor.
    ui::headless::Form* form = application_.mainForm();
    if (!form)
        throw std::logic_error("the window is not open");
    return *form;
}

ui::headless::ListView& HeadlessWindow::list() { return control<ui::headless::ListView>(L"ListView1"); }

ui::headless::DatePicker& HeadlessWindow::picker1() { return control<ui::headless::DatePicker>(L"DateTimePicker1"); }

ui::headless::DatePicker& HeadlessWindow::picker2() { return control<ui::headless::DatePicker>(L"DateTimePicker2"); }

ui::headless::CheckBox& HeadlessWindow::checkBox(int number)
{
    // For example, checkBox(2) finds the control named "CheckBox2".
    return control<ui::headless::CheckBox>(L"CheckBox" + std::to_wstring(number));
}

ui::headless::Button& HeadlessWindow::button(int number)
{
    return control<ui::headless::Button>(L"Button" + std::to_wstring(number));
}

ui::headless::Edit& HeadlessWindow::edit(int number)
{
    return control<ui::headless::Edit>(L"Edit" + std::to_wstring(number));
}

ui::headless::Panel& HeadlessWindow::panel(int number)
{
    return control<ui::headless::Panel>(L"Panel" + std::to_wstring(number));
}

ui::headless::StatusBar& HeadlessWindow::statusBar() { return control<ui::headless::StatusBar>(L"StatusBar1"); }

std::wstring HeadlessWindow::status() { return statusBar().simpleText(); }

std::wstring HeadlessWindow::recountedStatus()
{
    // The status line is cleared first, so an empty result shows that the two toggles wrote
    // nothing.
    statusBar().setSimpleText(L"");
    // Two toggles leave row 0's mark as it was; only the recount they trigger remains.
    list().toggleCheck(0);
    list().toggleCheck(0);
    return status();
}

void HeadlessWindow::listDay(std::chrono::year_month_day day)
{
    // Clicks only when the period is on, because a click on the unchecked box would switch it on.
    if (checkBox(2).checked())
        checkBox(2).click();
    // pick returns false when the control refuses the date, and this helper turns that into an
    // exception.
    if (!picker1().pick(day))
        throw std::logic_error("the date cannot be picked");
}

void HeadlessWindow::listPeriod(std::chrono::year_month_day start, std::chrono::year_month_day end)
{
    if (!checkBox(2).checked())
        checkBox(2).click();
    // The || short-circuits, so the end date is not picked when the start fails.
    if (!picker1().pick(start) || !picker2().pick(end))
        throw std::logic_error("the dates cannot be picked");
}

void HeadlessWindow::setLicenceAddress(int row, const std::wstring& shown)
{
    // The comparison is made in Shift-JIS because the row markers are Shift-JIS constants; each
    // marker maps to its Lookup state and an empty text to NotLookedUp.
    const std::string text = text::wideToSjis(shown);
    rows::ContactRows& contacts = FormProbe::rows(form());
    if (text == rows::kNoLicenceMarker)
        contacts.setLookup(row, rows::Lookup::NoRecord);
    else if (text == rows::kBusyMarker)
        contacts.setLookup(row, rows::Lookup::ServiceBusy);
    else if (text.empty())
        contacts.setLookup(row, rows::Lookup::NotLookedUp);
    else
        contacts.setLookup(row, rows::Lookup::AddressFound, text);
}

void HeadlessWindow::setFoundCode(int row, const std::wstring& code)
{
    FormProbe::rows(form()).setFoundCode(row, text::wideToSjis(code));
}

void HeadlessWindow::editRow(int row, const std::function<void(rows::ContactRow&)>& change)
{
    FormProbe::rows(form()).update(row, change);
}

std::vector<std::wstring> HeadlessWindow::column(rows::Column column)
{
    std::vector<std::wstring> texts;
    // itemCount is read again on every pass, so the loop follows the list as it stands.
    for (int row = 0; row < list().itemCount(); ++row)
        texts.push_back(list().text(row, column));
    return texts;
}

std::vector<bool> HeadlessWindow::checkMarks()
{
    std::vector<bool> marks;
    for (int row = 0; row < list().itemCount(); ++row)
        marks.push_back(list().checked(row));
    return marks;
}

int HeadlessWindow::checkedRows()
{
    int count = 0;
    for (int row = 0; row < list().itemCount(); ++row)
        count += list().checked(row) ? 1 : 0;
    return count;
}

hamlog::LogContact plainContact(const std::string& call, const std::string& date, const std::string& time)
{
    // Texts moved in whole: MinGW's GCC 12 warns falsely on assigning short literals.
    hamlog::LogContact contact;
    contact.call = call;
    contact.date = date;
    contact.time = time;
    // his, my, freq and mode are fixed, so contacts differ only in call, date and time.
    contact.his = std::string("59");
    contact.my = std::string("59");
    contact.freq = std::string("7");
    contact.mode = std::string("SSB");
    return contact;
}

std::wstring countsLine(int checked, int listed, int period)
{
    // For example, countsLine(2, 3, 5) ends with "2／3／5": checked, listed and period counts in
    // that order.
    return L" ログ更新対象 " + std::to_wstring(checked) + L"／" + std::to_wstring(listed) + L"／"
           + std::to_wstring(period);
}

} // namespace tokoroya::test
