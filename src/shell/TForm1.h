#pragma once
// The main window: every control, the program-wide state and every handler.
// The controls are made from the window's table (ControlIds.h), which also
// says which handler each control's event calls. Only the handlers are
// public, for the events that call them; the controls and the state stay
// inside. The handlers read their inputs from the controls and hand them,
// with the rows and the window as an operation host, to the operations of
// listing/, lookup/, coderes/ and writeback/.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/OperationHost.h"
#include "loglib/LogLibrary.h"
#include "rows/ContactRows.h"
#include "rows/Counters.h"
#include "shell/ControlIds.h"
#include "shell/OperationGate.h"
#include "shell/StatusPace.h"
#include "platform/WakeSignal.h"
#include "ui/Widgets.h"

namespace tokoroya::lookup {
class HttpClient;
class TMyThread;
} // namespace tokoroya::lookup

namespace tokoroya::test {
class FormProbe;
} // namespace tokoroya::test

namespace tokoroya::writeback {
struct QslReplacement;
struct TakenBackContact;
} // namespace tokoroya::writeback

namespace tokoroya::shell {

class RowsView;

// Makes the HTTP client of one fetch worker (1 to 5), sending `userAgent`
// with every request. The window decides the user agent, so all five clients
// carry the same one.
using HttpClientFactory =
    std::function<std::unique_ptr<lookup::HttpClient>(int workerNumber, const std::wstring& userAgent)>;

class TForm1 final : private host::OperationHost {
public:
    // Builds the window and its controls, primes the date pickers and creates
    // the five fetch workers paused. `FormCreate` follows separately.
    // `serviceBaseUrl`: scheme, host and optional port of the licence search
    // service.
    TForm1(ui::Application& application, HttpClientFactory makeHttpClient,
           std::string serviceBaseUrl = TOKOROYA_LICENCE_BASE_URL);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Shows the window; the program's start calls it after FormCreate.
    void show();

    // --- the window's own handlers -------------------------------------
    void FormCreate();
    void FormKeyPress(wchar_t key);
    void FormClose();

    // --- listing, filters, check marks ---------------------------------
    void DateTimePicker1Change();
    void DateTimePicker1CloseUp();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void Button3Click();
    void ListView1Change(int row, ui::ItemChange change);
    void CheckBox7Click();

    // --- lookup run (with the code resolution), write-back, take-back ----
    void Button1Click();
    void Button2Click();
    // "元に戻す": takes back the newest write-back not yet taken back.
    void Button4Click();

private:
    // The tests read through it what no user sees (the running operation,
    // the bound library, the program folder) and step in where an earlier
    // step of the program would have.
    friend class test::FormProbe;
    class OperationCloser;

    // Runs `body` as `operation` when the gate lets it run now, then any
    // listing deferred meanwhile, then closes the window if that was asked
    // for. Returns false when the request was refused or deferred.
    bool runOperation(Operation operation, const std::function<void()>& body);
    void runGuarded(Operation operation, const std::function<void()>& body);

    // --- the window as the running operation sees it --------------------
    // Every status message replaces the previous one.
    void showStatus(const std::wstring& text) override;
    void showProgressText(const std::wstring& text) override;
    void showProgress(int done, int total) override;
    // Every pump is also a turn for a progress text kept back, so a run
    // that waits long on one contact still shows where it stands.
    void processMessages() override;
    void waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout) override;
    bool abortRequested() const override;
    bool closeRequested() const override;

    // "QSL置換", Edit1 and Edit2 as they stand now.
    writeback::QslReplacement qslReplacement() const;

    void buildControls();
    std::unique_ptr<ui::Control> buildControl(const ControlRow& row);
    // The control made from row `row` of the table, as its own type.
    template <class Control>
    Control& built(std::size_t row) const;
    // What a control's event calls; nothing for Handler::None.
    std::function<void()> handlerCall(Handler handler);
    void bindEvents();
    void primeDatePickers();
    void createWorkers(const HttpClientFactory& makeHttpClient);
    void stopWorkers();

    // The operations behind the handlers.
    void listContacts();
    // `askAfresh`: Shift was held at the click; every callsign is asked.
    void lookUpAndResolve(bool askAfresh);
    // The second half of the lookup run: resolves every row's address to a
    // location code through the master file. `lookupStoppedAfter`: ESC
    // stopped the lookup after that many rows.
    void resolveLocationCodes(std::int32_t noLicenceCount, std::int32_t busyCount,
                              std::optional<int> lookupStoppedAfter);
    void writeBack();
    void takeBack();
    // The list shows the contacts a take-back went through.
    void showTakenBack(const std::vector<writeback::TakenBackContact>& contacts);
    // Reads from the journal whether a write-back can be taken back; Button4
    // follows it whenever no operation runs.
    void refreshTakeBack();
    // After the marks changed: the status line and the address rule for
    // Button2.
    void showCheckedRows();

    ui::Application& application_;
    // The rows the list shows: the one copy of every listed contact.
    rows::ContactRows rows_;

    // --- program-wide state ---------------------------------------------
    std::string programFolder;  // Shift-JIS, with a trailing separator
    const std::string licenceBaseUrl;
    loglib::LogLibrary logLibrary;
    bool listBusy = false;
    rows::Counters counters{rows_};  // the status line's figures

    // --- controls -------------------------------------------------------
    std::unique_ptr<ui::Form> form;
    // Every control of the window, one for each row of its table, in the
    // table's order.
    std::vector<std::unique_ptr<ui::Control>> controls_;
    // Those the code reads or changes, by their own type.
    ui::Panel* Panel1 = nullptr;
    ui::DatePicker* DateTimePicker1 = nullptr;
    ui::DatePicker* DateTimePicker2 = nullptr;
    ui::CheckBox* CheckBox1 = nullptr;
    ui::CheckBox* CheckBox2 = nullptr;
    ui::CheckBox* CheckBox3 = nullptr;
    ui::CheckBox* CheckBox4 = nullptr;
    ui::CheckBox* CheckBox5 = nullptr;
    ui::CheckBox* CheckBox6 = nullptr;
    ui::CheckBox* CheckBox7 = nullptr;
    ui::CheckBox* CheckBox8 = nullptr;
    ui::Button* Button1 = nullptr;
    ui::Button* Button2 = nullptr;
    ui::Button* Button4 = nullptr;
    ui::Edit* Edit1 = nullptr;
    ui::Edit* Edit2 = nullptr;
    ui::ListView* ListView1 = nullptr;
    ui::StatusBar* StatusBar1 = nullptr;
    std::unique_ptr<RowsView> rowsView_;

    // --- HTTP clients and fetch workers (worker k uses client k) --------
    // The signal and the clients outlive the workers that use them.
    platform::WakeSignal workerSignal;  // workers notify it when Busy changes
    std::array<std::unique_ptr<lookup::HttpClient>, 5> NetHTTPRequest;
    std::array<std::unique_ptr<lookup::TMyThread>, 5> workers;

    bool takeBackAvailable_ = false;
    OperationGate gate_;
    // Every text of StatusBar1 goes through here.
    StatusPace status_{[this](const std::wstring& text) { StatusBar1->setSimpleText(text); }};
};

} // namespace tokoroya::shell
