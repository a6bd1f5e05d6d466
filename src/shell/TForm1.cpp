// The main window's own part: its controls, its start and close, the status
// line helpers and the guard that lets one operation run at a time.
#include "shell/TForm1.h"

#include <array>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "listing/Period.h"
#include "lookup/LicenceRequest.h"
#include "lookup/workers/HttpClient.h"
#include "lookup/workers/TMyThread.h"
#include "loglib/LogSession.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "rows/Columns.h"
#include "shell/RowsView.h"
#include "shell/UnknownException.h"
#include "text/Codec.h"
#include "writeback/LogBackup.h"
#include "writeback/WriteBack.h"

namespace tokoroya::shell {
namespace {

// The columns as the list shows them, left to right: why each row proposes
// what it does and what ログ更新 or 元に戻す did stand right after the
// proposal, in view beside Call at the window's first size; the log's own
// fields follow in their order.
constexpr std::array<int, rows::kColumnCount> kColumnDisplayOrder{
    rows::colUpdateNo, rows::colLicenceAddress, rows::colFoundCode, rows::colGround, rows::colResult,
    rows::colNo,       rows::colCall,           rows::colQth,       rows::colCode,   rows::colDate,
    rows::colTime,     rows::colHis,            rows::colMy,        rows::colFreq,   rows::colMode,
    rows::colGL,       rows::colQsl,            rows::colName,      rows::colRemarks1, rows::colRemarks2,
    rows::colFlag,
};

constexpr const wchar_t* kDateFormat = L"yyyy/MM/dd";

constexpr const wchar_t* kCaption =
    L"Tokoroya v" TOKOROYA_VERSION_TEXT
    L"     "
    L"Tokoroya developers"
    L"      "
    L"( use Hamlog50.DLL ) ";

constexpr wchar_t kEscape = 27;

// The widgets' description of the control in `row`.
ui::ControlSpec specOf(const ControlRow& row)
{
    return {.name = std::wstring(row.name),
            .bounds = row.bounds,
            .caption = std::wstring(row.caption),
            .hint = std::wstring(row.hint),
            .enabled = row.enabled,
            .visible = row.visible,
            .id = row.id};
}

// What an operation holds in the window for as long as it runs.
struct Holds {
    bool topBand;  // Panel1 disabled: no command starts inside it, ESC reaches the window
    bool list;     // listBusy: the marks the list changes meanwhile are the operation's
    bool workers;  // the fetch workers, resumed by the run
};

constexpr Holds holdsOf(Operation operation)
{
    switch (operation) {
    case Operation::Listing: return {.topBand = false, .list = true, .workers = false};
    case Operation::Lookup: return {.topBand = true, .list = true, .workers = true};
    case Operation::TakeBack: return {.topBand = true, .list = true, .workers = false};
    case Operation::WriteBack:
    case Operation::None: break;
    }
    return {.topBand = false, .list = false, .workers = false};
}

// How long a fetch stopped at the end of an operation may take to end; a
// cancelled fetch ends at once, so this only bounds a misbehaving client.
constexpr std::chrono::seconds kParkingPatience{2};

} // namespace

TForm1::TForm1(ui::Application& application, HttpClientFactory makeHttpClient, std::string serviceBaseUrl)
    : application_(application), licenceBaseUrl(std::move(serviceBaseUrl))
{
    form = application_.createForm(L"Tokoroya", kClientSize);
    buildControls();
    rowsView_ = std::make_unique<RowsView>(rows_, *ListView1,
                                           [this](int row) { ListView1Change(row, ui::ItemChange::State); });
    bindEvents();
    primeDatePickers();
    createWorkers(makeHttpClient);
}

TForm1::~TForm1()
{
    stopWorkers();
    rowsView_.reset();
    // Each control goes before the panel it sits on: the reverse of the
    // order they were made in.
    while (!controls_.empty())
        controls_.pop_back();
}

template <class Control>
Control& TForm1::built(std::size_t row) const
{
    return dynamic_cast<Control&>(*controls_.at(row));
}

// The controls are made in the table's order, which is the keyboard focus
// order; each panel comes before what sits on it.
void TForm1::buildControls()
{
    for (const ControlRow& row : kControls)
        controls_.push_back(buildControl(row));
    Panel1 = &built<ui::Panel>(rowNamed(L"Panel1"));
    DateTimePicker1 = &built<ui::DatePicker>(rowNamed(L"DateTimePicker1"));
    DateTimePicker2 = &built<ui::DatePicker>(rowNamed(L"DateTimePicker2"));
    CheckBox1 = &built<ui::CheckBox>(rowNamed(L"CheckBox1"));
    CheckBox2 = &built<ui::CheckBox>(rowNamed(L"CheckBox2"));
    CheckBox3 = &built<ui::CheckBox>(rowNamed(L"CheckBox3"));
    CheckBox4 = &built<ui::CheckBox>(rowNamed(L"CheckBox4"));
    CheckBox5 = &built<ui::CheckBox>(rowNamed(L"CheckBox5"));
    CheckBox6 = &built<ui::CheckBox>(rowNamed(L"CheckBox6"));
    CheckBox7 = &built<ui::CheckBox>(rowNamed(L"CheckBox7"));
    CheckBox8 = &built<ui::CheckBox>(rowNamed(L"CheckBox8"));
    Button1 = &built<ui::Button>(rowNamed(L"Button1"));
    Button2 = &built<ui::Button>(rowNamed(L"Button2"));
    Button4 = &built<ui::Button>(rowNamed(L"Button4"));
    Edit1 = &built<ui::Edit>(rowNamed(L"Edit1"));
    Edit2 = &built<ui::Edit>(rowNamed(L"Edit2"));
    ListView1 = &built<ui::ListView>(rowNamed(L"ListView1"));
    StatusBar1 = &built<ui::StatusBar>(rowNamed(L"StatusBar1"));
}

// A control with an event has it call its row's handler from the start.
std::unique_ptr<ui::Control> TForm1::buildControl(const ControlRow& row)
{
    ui::Form& window = *form;
    const ui::ControlSpec spec = specOf(row);
    if (row.kind == ControlKind::Panel)
        return window.addPanel(spec);
    if (row.kind == ControlKind::ListView)
        return window.addListView(spec, ui::FontFace::Mincho);
    ui::Panel& parent = built<ui::Panel>(rowOf(row.parent));
    switch (row.kind) {
    case ControlKind::Label: return window.addLabel(parent, spec);
    case ControlKind::StatusBar: return window.addStatusBar(parent, spec);
    case ControlKind::UpperCaseEdit: return window.addUpperCaseEdit(parent, spec, row.maxLength);
    case ControlKind::Button: {
        auto button = window.addButton(parent, spec);
        button->onClick = handlerCall(row.handler);
        return button;
    }
    case ControlKind::CheckBox: {
        auto box = window.addCheckBox(parent, spec, row.checked, row.captionLeft);
        box->onClick = handlerCall(row.handler);
        return box;
    }
    case ControlKind::DatePicker: {
        auto picker = window.addDatePicker(parent, spec, kDateFormat);
        picker->onChange = handlerCall(row.handler);
        picker->onCloseUp = handlerCall(row.closeUp);
        return picker;
    }
    case ControlKind::Panel:
    case ControlKind::ListView: break;
    }
    throw std::logic_error("a control of no known kind");
}

std::function<void()> TForm1::handlerCall(Handler handler)
{
    switch (handler) {
    case Handler::DateTimePicker1Change: return [this] { DateTimePicker1Change(); };
    case Handler::DateTimePicker1CloseUp: return [this] { DateTimePicker1CloseUp(); };
    case Handler::CheckBox1Click: return [this] { CheckBox1Click(); };
    case Handler::CheckBox2Click: return [this] { CheckBox2Click(); };
    case Handler::CheckBox3Click: return [this] { CheckBox3Click(); };
    case Handler::CheckBox7Click: return [this] { CheckBox7Click(); };
    case Handler::Button1Click: return [this] { Button1Click(); };
    case Handler::Button2Click: return [this] { Button2Click(); };
    case Handler::Button3Click: return [this] { Button3Click(); };
    case Handler::Button4Click: return [this] { Button4Click(); };
    case Handler::None: break;
    }
    return {};
}

// The controls' own events are bound as they are made; here the list's
// marks and the window's keys and close.
void TForm1::bindEvents()
{
    // Selecting or focusing a row changes no mark; a changed mark reaches
    // ListView1Change through the rows.
    ListView1->onCheckRequest = [this](int row, bool checked) { rows_.setChecked(row, checked); };
    form->onKeyPress = [this](wchar_t key) { FormKeyPress(key); };
    // F5 re-lists as "再読込" does, but never into a running operation.
    form->onRefreshKey = [this] {
        if (gate_.refreshAllowed())
            DateTimePicker1Change();
    };
    form->onCloseQuery = [this] { return gate_.mayClose(); };
    form->onClose = [this] { FormClose(); };
}

// Both pickers carry a valid date from the start, set as the program sets
// a date (no change of the user's, so nothing is listed); FormCreate gives
// them their range and today and runs the first listing.
void TForm1::primeDatePickers()
{
    const std::chrono::year_month_day today = platform::todayUtc();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
}

void TForm1::createWorkers(const HttpClientFactory& makeHttpClient)
{
    const std::wstring userAgent = text::sjisToWide(lookup::licenceUserAgent);
    for (std::size_t index = 0; index < workers.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        NetHTTPRequest[index] = makeHttpClient(number, userAgent);
        if (!NetHTTPRequest[index])
            throw std::runtime_error("no HTTP client for fetch worker " + std::to_string(number));
        workers[index] = std::make_unique<lookup::TMyThread>(number, *NetHTTPRequest[index], workerSignal);
    }
}

// All five are asked first, so they wind down together; each destruction
// then joins its thread, and each client's the thread of a fetch it gave up.
void TForm1::stopWorkers()
{
    for (auto& worker : workers) {
        if (worker)
            worker->requestTerminate();
    }
    for (auto& worker : workers)
        worker.reset();
    for (auto& client : NetHTTPRequest)
        client.reset();
}

void TForm1::show() { form->show(); }

void TForm1::FormCreate()
{
    programFolder = platform::files::folderOf(application_.programPath());
    if (!logLibrary.bound())
        logLibrary.bind(programFolder + std::string(loglib::kLibraryFile));
    form->setCaption(kCaption);
    if (!programFolder.empty())
        writeback::removeLeftovers(programFolder);
    refreshTakeBack();
    for (const rows::ColumnSpec& column : rows::kColumns)
        ListView1->addColumn(std::wstring(column.caption), column.width);
    ListView1->setColumnOrder(std::vector<int>(kColumnDisplayOrder.begin(), kColumnDisplayOrder.end()));

    const std::chrono::year_month_day today = platform::todayLocal();
    for (ui::DatePicker* picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setRange(listing::kEarliestLogDate, listing::kLatestLogDate);
        picker->setDate(today);
    }
    DateTimePicker1Change();
}

void TForm1::FormKeyPress(wchar_t key)
{
    if (key == kEscape)
        gate_.escape();
}

void TForm1::FormClose()
{
    gate_.closed();
    if (logLibrary.bound())
        logLibrary.unbind();
    stopWorkers();
}

void TForm1::showStatus(const std::wstring& text) { status_.show(text); }

void TForm1::showProgressText(const std::wstring& text) { status_.showProgress(text); }

void TForm1::showProgress(int done, int total) { application_.setProgress(done, total); }

void TForm1::processMessages()
{
    status_.paintIfDue();
    application_.processMessages();
}

void TForm1::waitForSignalOrMessage(platform::WakeSignal& signal, std::chrono::milliseconds timeout)
{
    application_.waitForSignalOrMessage(signal, timeout);
}

bool TForm1::abortRequested() const { return gate_.abortRequested(); }

bool TForm1::closeRequested() const { return gate_.closeRequested(); }

writeback::QslReplacement TForm1::qslReplacement() const
{
    return {CheckBox8->checked(), text::wideToSjis(Edit1->text()), text::wideToSjis(Edit2->text())};
}

// --- what an operation changes in the window ------------------------------

// Takes the window for one operation and gives all of it back on every
// exit (its end, ESC, a close, an error stop or an exception), so no exit
// path resets anything by hand. The buttons an operation sets itself stay
// as it set them.
class TForm1::OperationCloser {
public:
    OperationCloser(TForm1& window, Operation operation) : window_(window), holds_(holdsOf(operation))
    {
        window_.gate_.begin(operation);
        window_.Button4->setEnabled(false);
        if (holds_.topBand)
            window_.Panel1->setEnabled(false);
        if (holds_.list)
            window_.listBusy = true;
    }

    ~OperationCloser()
    {
        if (holds_.workers) {
            for (auto& worker : window_.workers) {
                if (worker)
                    worker->park(kParkingPatience);
            }
        }
        if (holds_.list)
            window_.listBusy = false;
        // An operation that ends without a last line of its own (a close,
        // an exception) still leaves its latest progress showing.
        window_.status_.paintPending();
        if (holds_.topBand)
            window_.Panel1->setEnabled(true);
        window_.Button4->setEnabled(window_.takeBackAvailable_);
        window_.gate_.end();
    }

    OperationCloser(const OperationCloser&) = delete;
    OperationCloser& operator=(const OperationCloser&) = delete;

private:
    TForm1& window_;
    const Holds holds_;
};

// --- one operation at a time --------------------------------------------

bool TForm1::runOperation(Operation operation, const std::function<void()>& body)
{
    if (gate_.request(operation) != OperationGate::Answer::Run)
        return false;
    runGuarded(operation, body);
    while (gate_.takeDeferredListing())
        runGuarded(Operation::Listing, [this] { listContacts(); });
    if (gate_.closeDue())
        form->close();
    return true;
}

void TForm1::runGuarded(Operation operation, const std::function<void()>& body)
{
    try {
        const OperationCloser closer(*this, operation);
        body();
    } catch (const std::exception& error) {
        application_.showException(error);
    } catch (...) {
        application_.showException(UnknownException{});
    }
}

} // namespace tokoroya::shell
