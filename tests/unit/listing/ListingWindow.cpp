/*
 * Runs the main window for tests over the headless back end, inside a scratch folder. The
 * constructor puts the program path in that folder. The writeLog methods put a log and a one-place
 * master file there, and the install methods copy a hamlog50.dll beside the program. A test does
 * this before open() builds the form, whose HTTP client factory only ever gives a client that
 * answers nothing. The accessors reach controls through the headless form, by member or by name.
 * Library settings are environment variables whose names are kept, so the destructor can blank
 * them once the form is gone.
 */
#include "ListingWindow.h"

#include <sstream>

#include "files/Csv.h"
#include "lookup/workers/HttpClient.h"
#include "text/Codec.h"

namespace tokoroya::listing::test {
namespace {

// The listing tests never fetch anything.
class NoHttpClient final : public lookup::HttpClient {
public:
    // Every request gets no answer, so any lookup the form starts finds nothing and nothing is
    // fetched.
    std::optional<lookup::HttpAnswer> get(const std::wstring&) override { return std::nullopt; }
    void cancel() override {}
};

// On Windows a path starting with '/' is put on drive Z:, e.g. "/tmp/x.dll" becomes
// "Z:/tmp/x.dll". Any other path, or any path on another platform, is used as given.
std::filesystem::path hostPath(const std::string& path)
{
#ifdef _WIN32
    if (!path.empty() && path.front() == '/')
        return std::filesystem::path("Z:" + path);
#endif
    return std::filesystem::path(path);
}

// The same path is handed to the tracing library through LISTING_TRACE_FILE and then read by
// trace() and removed by clearTrace().
std::filesystem::path traceFile(const std::filesystem::path& folder) { return folder / "library-calls.txt"; }

// The library opens the log together with the master file; the listing
// reads nothing of the master.
void writeMasterOfOnePlace(const std::filesystem::path& folder)
{
    hamlog::MasterPlace place;
    place.code = "100101";
    place.qth = text::utf8ToSjis("東京都千代田区");
    hamlog::writeMaster(hamlog::masterPath(folder), {place});
}

} // namespace

ListingWindow::ListingWindow()
{
    // The program path sits in the scratch folder, so the hamlog50.dll copied there by the install
    // methods lies beside the program.
    application_.setProgramPath((folder_.path() / "tokoroya.exe").wstring());
}

ListingWindow::~ListingWindow()
{
    // The form is destroyed first, while the settings are still in place. Then every name passed
    // to setLibrarySetting is blanked, once per call, so no setting outlives the test.
    form_.reset();
    for (const std::string& name : settings_)
        tokoroya::test::setEnvironment(name, "");
}

void ListingWindow::writeLogFromFixture(const std::string& name)
{
    hamlog::makeLogFromCsv(tokoroya::test::fixturesDir() / "listing" / name, folder_.path());
    writeMasterOfOnePlace(folder_.path());
}

void ListingWindow::writeLog(const std::vector<hamlog::LogContact>& contacts)
{
    hamlog::writeLog(hamlog::logPath(folder_.path()), contacts);
    writeMasterOfOnePlace(folder_.path());
}

void ListingWindow::installLibrary() { tokoroya::test::installStandin(folder_.path()); }

void ListingWindow::installTracingLibrary()
{
    // The stand-in goes in under another name, so that the two modules never
    // share one.
    const std::filesystem::path standin = folder_.path() / "standin-library.dll";
    std::filesystem::copy_file(tokoroya::test::standinLibraryPath(), standin);
    std::filesystem::copy_file(hostPath(LISTING_TRACING_LIBRARY), folder_.path() / "hamlog50.dll");
    setLibrarySetting("LISTING_TRACE_TARGET", standin.string());
    setLibrarySetting("LISTING_TRACE_FILE", traceFile(folder_.path()).string());
}

std::vector<std::string> ListingWindow::trace() const
{
    std::vector<std::string> calls;
    // With no trace file the answer is an empty list rather than a failed read.
    if (!std::filesystem::exists(traceFile(folder_.path())))
        return calls;
    std::istringstream lines(tokoroya::test::readFile(traceFile(folder_.path())));
    // Each line becomes one entry without its newline, and a last line with no newline still
    // counts.
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    return calls;
}

void ListingWindow::clearTrace()
{
    // The error code keeps a failed or needless removal from throwing.
    std::error_code ignored;
    std::filesystem::remove(traceFile(folder_.path()), ignored);
}

void ListingWindow::setLibrarySetting(const std::string& name, const std::string& value)
{
    // The name is kept so that the destructor can blank it.
    settings_.push_back(name);
    tokoroya::test::setEnvironment(name, value);
}

void ListingWindow::open()
{
    // The factory ignores its arguments and returns a new NoHttpClient each time.
    form_ = std::make_unique<shell::TForm1>(application_, [](int, auto&&...) {
        return std::unique_ptr<lookup::HttpClient>(std::make_unique<NoHttpClient>());
    });
    // FormCreate runs before show, so the list is already filled when the window appears.
    form_->FormCreate();
    window().show();
}

// This and every accessor below dereference form_, so they need open() first.
ui::headless::Form& ListingWindow::window() { return ui::headless::asHeadless(*form_->form); }

ui::headless::ListView& ListingWindow::list() { return ui::headless::asHeadless(*form_->ListView1); }

ui::headless::DatePicker& ListingWindow::picker1() { return ui::headless::asHeadless(*form_->DateTimePicker1); }

ui::headless::DatePicker& ListingWindow::picker2() { return ui::headless::asHeadless(*form_->DateTimePicker2); }

ui::headless::CheckBox& ListingWindow::checkBox(int number)
{
    // Check boxes are found by form name: checkBox(2) looks up L"CheckBox2". An unknown number
    // throws instead of giving a bad reference.
    auto* box = window().find<ui::headless::CheckBox>(L"CheckBox" + std::to_wstring(number));
    if (!box)
        throw std::out_of_range("no such check box");
    return *box;
}

ui::headless::Button& ListingWindow::button(int number)
{
    auto* found = window().find<ui::headless::Button>(L"Button" + std::to_wstring(number));
    if (!found)
        throw std::out_of_range("no such button");
    return *found;
}

std::wstring ListingWindow::status() { return form_->StatusBar1->simpleText(); }

void ListingWindow::listDay(ui::Date day)
{
    // Check box 2 switches the period, so it is clicked only when checked, which leaves it off
    // either way.
    if (checkBox(2).checked())
        checkBox(2).click();
    // A day the picker refuses stops the test instead of leaving the list as it was.
    if (!picker1().pick(day))
        throw std::logic_error("the date cannot be picked");
}

void ListingWindow::listPeriod(ui::Date start, ui::Date end)
{
    if (!checkBox(2).checked())
        checkBox(2).click();
    // The start is picked before the end, and if the start fails the end is not picked.
    if (!picker1().pick(start) || !picker2().pick(end))
        throw std::logic_error("the dates cannot be picked");
}

std::vector<std::wstring> ListingWindow::column(shell::Column column)
{
    std::vector<std::wstring> texts;
    // Texts come in list order, row 0 first.
    for (int row = 0; row < list().itemCount(); ++row)
        texts.push_back(list().text(row, column));
    return texts;
}

std::vector<bool> ListingWindow::checkMarks()
{
    std::vector<bool> marks;
    for (int row = 0; row < list().itemCount(); ++row)
        marks.push_back(list().checked(row));
    return marks;
}

int ListingWindow::checkedRows()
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
    contact.his = std::string("59");
    contact.my = std::string("59");
    contact.freq = std::string("7");
    contact.mode = std::string("SSB");
    return contact;
}

std::wstring countsLine(int checked, int listed, int period)
{
    // countsLine(2, 5, 9) puts 2, 5 and 9 in that order between full-width slashes.
    return L" ログ更新対象 " + std::to_wstring(checked) + L"／" + std::to_wstring(listed) + L"／"
           + std::to_wstring(period);
}

} // namespace tokoroya::listing::test
