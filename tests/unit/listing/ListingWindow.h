#pragma once
// The main window over the headless back end, in a scratch folder that
// holds the log library stand-in and a log made for the test, with the
// controls the listing tests act on as a user would.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/LogFiles.h"
#include "shell/Columns.h"
#include "shell/TForm1.h"
#include "support/TestSupport.h"
#include "ui/headless/Application.h"
#include "ui/headless/Controls.h"
#include "ui/headless/Form.h"

namespace tokoroya::listing::test {

class ListingWindow {
public:
    ListingWindow();
    ~ListingWindow();
    ListingWindow(const ListingWindow&) = delete;
    ListingWindow& operator=(const ListingWindow&) = delete;

    // --- the folder -------------------------------------------------------
    const std::filesystem::path& folder() const { return folder_.path(); }
    // HAMLOG.hdb from tests/fixtures/listing/`name`.
    void writeLogFromFixture(const std::string& name);
    void writeLog(const std::vector<hamlog::LogContact>& contacts);
    // hamlog50.dll beside the program: the stand-in itself, or a library
    // that hands every call on to it and writes each call into trace().
    void installLibrary();
    void installTracingLibrary();
    // One line per library call since the last clearTrace(), e.g.
    // "THW_readv(12)=0"; only with the tracing library.
    std::vector<std::string> trace() const;
    void clearTrace();
    // Sets a setting of the stand-in for the rest of the test.
    void setLibrarySetting(const std::string& name, const std::string& value);

    // --- the window ---------------------------------------------------------
    // Builds the window and runs FormCreate, which lists today's contacts.
    void open();
    shell::TForm1& form() { return *form_; }
    ui::headless::Application& application() { return application_; }
    ui::headless::Form& window();

    ui::headless::ListView& list();
    ui::headless::DatePicker& picker1();
    ui::headless::DatePicker& picker2();
    ui::headless::CheckBox& checkBox(int number);
    ui::headless::Button& button(int number);
    std::wstring status();

    // The user picks a day with the period switched off.
    void listDay(ui::Date day);
    // The user switches the period on and picks its start, then its end.
    void listPeriod(ui::Date start, ui::Date end);

    // --- what the list shows ------------------------------------------------
    std::vector<std::wstring> column(shell::Column column);
    std::vector<bool> checkMarks();
    int checkedRows();

private:
    tokoroya::test::TempDir folder_;
    ui::headless::Application application_;
    std::unique_ptr<shell::TForm1> form_;
    std::vector<std::string> settings_;
};

// A contact of a generated log: a plain Japanese call without QTH and Code
// on `date` ("yy/mm/dd") at `time`.
hamlog::LogContact plainContact(const std::string& call, const std::string& date, const std::string& time);

// " ログ更新対象 c／l／p", as the window writes it.
std::wstring countsLine(int checked, int listed, int period);

} // namespace tokoroya::listing::test
