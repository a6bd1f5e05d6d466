#pragma once
// The main window over the headless back end, in a scratch folder that
// holds the log library stand-in and a log (and master) made for the test,
// with the controls the tests act on as a user would.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/LogFiles.h"
#include "rows/Columns.h"
#include "shell/TForm1.h"
#include "support/TestSupport.h"
#include "ui/headless/Application.h"
#include "ui/headless/Controls.h"
#include "ui/headless/Form.h"

namespace tokoroya::test {

// The control called `name` on `form`, as its headless type; throws when
// there is none of that kind.
template <class Control>
Control& controlNamed(const ui::headless::Form& form, const std::wstring& name)
{
    auto* found = form.find<Control>(name);
    if (!found)
        throw std::out_of_range("no such control");
    return *found;
}

class HeadlessWindow {
public:
    HeadlessWindow();
    ~HeadlessWindow();
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    // --- the folder -------------------------------------------------------
    const std::filesystem::path& folder() const { return folder_.path(); }
    // HAMLOG.hdb and HAMLOG.mst from CSV fixtures (a path below
    // tests/fixtures), or from contacts and places made by the test.
    void writeLogFromFixture(const std::string& relativePath, int qthWidth = hamlog::kDefaultQthWidth);
    void writeMasterFromFixture(const std::string& relativePath);
    void writeLog(const std::vector<hamlog::LogContact>& contacts, int qthWidth = hamlog::kDefaultQthWidth);
    void writeMaster(const std::vector<hamlog::MasterPlace>& places);
    std::vector<hamlog::LogContact> readLog() const;
    std::string logBytes() const;
    // hamlog50.dll beside the program: the stand-in, or (where the build
    // has it) a library that hands every call on to the stand-in and writes
    // one line per call into trace().
    void installLibrary();
    static bool tracingAvailable();
    void installTracingLibrary();
    // One line per library call since the last clearTrace(), e.g.
    // "THW_readv(12)=0"; only with the tracing library.
    std::vector<std::string> trace() const;
    void clearTrace();
    // A setting of the stand-in (HAMLOG50_FAIL, ...) for the rest of the test.
    void setLibrarySetting(const std::string& name, const std::string& value);
    // Marks the folder as in use, as HAMLOG does while it runs.
    void lockFolder();

    // --- the window ---------------------------------------------------------
    // Builds the window and runs FormCreate, which lists today's contacts;
    // nothing is ever fetched.
    void open();
    // The same with the fetch workers' HTTP clients made by `makeHttpClient`.
    void open(const shell::HttpClientFactory& makeHttpClient);
    // The window's handlers, for what no control raises; the controls
    // themselves are found by name below, as the user sees them.
    shell::TForm1& form() { return *form_; }
    ui::headless::Application& application() { return application_; }
    ui::headless::Form& window();

    ui::headless::ListView& list();
    ui::headless::DatePicker& picker1();
    ui::headless::DatePicker& picker2();
    ui::headless::CheckBox& checkBox(int number);
    ui::headless::Button& button(int number);
    ui::headless::Edit& edit(int number);
    ui::headless::Panel& panel(int number);
    ui::headless::StatusBar& statusBar();
    std::wstring status();
    // The user takes the mark off the first row and puts it back: the
    // status line then shows the counts as they stand, or stays empty when
    // the list is held by an operation or no listing counted rows. Button2
    // follows the address rule afterwards.
    std::wstring recountedStatus();

    // The user picks a day with the period switched off.
    void listDay(std::chrono::year_month_day day);
    // The user switches the period on and picks its start, then its end.
    void listPeriod(std::chrono::year_month_day start, std::chrono::year_month_day end);

    // --- what earlier steps left in the rows ----------------------------------
    // What a lookup run writes into colLicenceAddress: an address, or one of
    // the two markers (given as the list shows them); empty for none.
    void setLicenceAddress(int row, const std::wstring& shown);
    void setFoundCode(int row, const std::wstring& code);
    // Any other change of a row, e.g. its flag word or record number.
    void editRow(int row, const std::function<void(rows::ContactRow&)>& change);

    // --- what the list shows ------------------------------------------------
    std::wstring cell(int row, rows::Column column) { return list().text(row, column); }
    std::vector<std::wstring> column(rows::Column column);
    std::vector<bool> checkMarks();
    int checkedRows();

private:
    template <class Control>
    Control& control(const std::wstring& name) { return controlNamed<Control>(window(), name); }

    TempDir folder_;
    ui::headless::Application application_;
    std::unique_ptr<shell::TForm1> form_;
    std::vector<std::string> settings_;
};

// A contact of a plain Japanese call without QTH and Code on `date`
// as the log stores it ("yy/mm/dd") at `time`: the listing lists it checked.
hamlog::LogContact plainContact(const std::string& call, const std::string& date, const std::string& time);

// " ログ更新対象 c／l／p", as the window writes it.
std::wstring countsLine(int checked, int listed, int period);

} // namespace tokoroya::test
