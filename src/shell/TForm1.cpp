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
#include "shell/ControlIds.h"
#include "shell/RowsView.h"
#include "shell/UnknownException.h"
#include "text/Codec.h"
#include "writeback/LogBackup.h"
#include "writeback/WriteBack.h"

namespace tokoroya::shell {
namespace {

constexpr ui::Size kClientSize{862, 454};
constexpr int kTopBandHeight = 49;
constexpr int kBottomBandHeight = 20;
constexpr int kListHeight = kClientSize.height - kTopBandHeight - kBottomBandHeight;

// Where each control sits, at 96 DPI within its parent: left, top, width,
// height. The window is a band of commands on top (Panel1), the list, and
// the status line at the bottom (Panel2). In the band, from the left: the
// date "交信年月日" with its picker, "～" and the picker of the period's end,
// the buttons "無線局情報検索", "ログ更新" and "元に戻す", then the choices
// of what is listed in two lines: "全表示", "QTH空欄", "Code空欄" above,
// "免許情報なし" and "(QSL置換 J → N)" below. "再読込", "移動QTH空欄" and
// "Code有りﾁｪｯｸ" stay hidden under the dates. A narrow window flows the
// band into two rows (the widgets' back end does that).
struct Placement {
    int id;
    const wchar_t* name;
    ui::Bounds bounds;
};

constexpr Placement kLayout[] = {
    {kPanel1, L"Panel1", {0, 0, kClientSize.width, kTopBandHeight}},
    {kLabel1, L"Label1", {12, 15, 70, 13}},
    {kDateTimePicker1, L"DateTimePicker1", {92, 11, 91, 21}},
    {kCheckBox2, L"CheckBox2", {189, 14, 32, 17}},
    {kDateTimePicker2, L"DateTimePicker2", {228, 11, 91, 21}},
    {kButton1, L"Button1", {331, 9, 108, 30}},
    {kButton2, L"Button2", {448, 9, 68, 30}},
    {kButton4, L"Button4", {525, 9, 68, 30}},
    {kCheckBox1, L"CheckBox1", {605, 5, 64, 17}},
    {kCheckBox4, L"CheckBox4", {678, 5, 73, 17}},
    {kCheckBox5, L"CheckBox5", {761, 5, 80, 17}},
    {kCheckBox3, L"CheckBox3", {605, 24, 102, 17}},
    {kLabel3, L"Label3", {708, 26, 7, 13}},
    {kCheckBox8, L"CheckBox8", {721, 24, 70, 17}},
    {kEdit1, L"Edit1", {794, 23, 16, 21}},
    {kLabel2, L"Label2", {814, 26, 14, 13}},
    {kEdit2, L"Edit2", {829, 23, 16, 21}},
    {kLabel4, L"Label4", {851, 26, 7, 13}},
    {kButton3, L"Button3", {63, 33, 57, 30}},
    {kCheckBox6, L"CheckBox6", {128, 37, 97, 17}},
    {kCheckBox7, L"CheckBox7", {228, 37, 102, 17}},
    {kListView1, L"ListView1", {0, kTopBandHeight, kClientSize.width, kListHeight}},
    {kPanel2, L"Panel2", {0, kClientSize.height - kBottomBandHeight, kClientSize.width, kBottomBandHeight}},
    {kStatusBar1, L"StatusBar1", {0, 0, kClientSize.width, kBottomBandHeight}},
};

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

constexpr const wchar_t* kLookupHint =
    L"リスト上の住所を総務省の無線局情報検索サイトから取得します。 "
    L"30日以内に取得した住所（「免許情報なし」は7日以内）は、問い合わせずに使います。 "
    L"Shiftキーを押しながらクリックすると、すべて問い合わせ直します。";

// The write-back overwrites, and copies the log before it does.
constexpr const wchar_t* kWriteBackHint =
    L"HAMLOGのログのQTHとCODEを、検索で見つけた住所とコードに書き換えます"
    L"（書き換える前にログをTokoroya-backupフォルダーにコピーします）。 "
    L"先頭チェックボックスがオフの行は更新されません。";

// A contact with a Code but no QTH ticks itself once the lookup finds its
// Code in the master; the others listed by this box wait for the user.
constexpr const wchar_t* kQthEmptyHint =
    L"QTHが空欄の交信を含めます。 Codeのある交信は、検索でそのCodeがマスターにあれば行頭チェックボックスがオンになります。 "
    L"それ以外を更新するときは手動で行頭チェックボックスをオンにしてください";

constexpr const wchar_t* kQslReplaceHint = L"QTH欄を「免許情報なし」に更新するとき同時にQSL欄の置換を行います。";

// The control `id` with its name and place from the layout.
ui::ControlSpec spec(int id, const wchar_t* caption, const wchar_t* hint, bool enabled = true, bool visible = true)
{
    for (const Placement& placement : kLayout) {
        if (placement.id == id)
            return {placement.name, placement.bounds, caption, hint, enabled, visible, id};
    }
    throw std::logic_error("control " + std::to_string(id) + " has no place in the layout");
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
}

// Controls are made in keyboard focus order; each label comes just before
// the control it names.
void TForm1::buildControls()
{
    ui::Form& window = *form;
    Panel1 = window.addPanel(spec(kPanel1, L"", L""));
    ui::Panel& top = *Panel1;

    Label1 = window.addLabel(top, spec(kLabel1, L"交信年月日", L""));
    DateTimePicker1 = window.addDatePicker(top, spec(kDateTimePicker1, L"", L"交信年月日を指定します"), kDateFormat);
    CheckBox2 = window.addCheckBox(top, spec(kCheckBox2, L"～", L"期間を指定するときオンにします"), false, true);
    DateTimePicker2 = window.addDatePicker(top, spec(kDateTimePicker2, L"", L"期間を指定します", false), kDateFormat);
    Button1 = window.addButton(top, spec(kButton1, L"無線局情報検索", kLookupHint, false));
    Button2 = window.addButton(top, spec(kButton2, L"ログ更新", kWriteBackHint, false));
    Button4 = window.addButton(
        top, spec(kButton4, L"元に戻す",
                  L"まだ元に戻していない最後の「ログ更新」で書き込んだQTH・CODE・QSLを、書き込む前の値に戻します。 "
                  L"その後に変更された交信はそのままにします。",
                  false));
    CheckBox1 = window.addCheckBox(
        top,
        spec(kCheckBox1, L"全表示",
             L"対象期間の全てを表示します。 QTHとCODEが空白でない行の先頭チェックボックスはオフになります。"),
        false);
    CheckBox4 = window.addCheckBox(top, spec(kCheckBox4, L"QTH空欄", kQthEmptyHint), true);
    CheckBox5 = window.addCheckBox(
        top,
        spec(kCheckBox5, L"Code空欄",
             L"Codeが空欄の交信を含めます。検索後に更新するときは手動で行頭チェックボックスをオンにしてください"),
        true);
    CheckBox3 = window.addCheckBox(top,
                                   spec(kCheckBox3, L"免許情報なし",
                                        L"QTH/CODE/RMK欄に「免許情報なし」の記述があるログを含めて表示します。 "
                                        L"当該行の先頭チェックボックスはオフになります。"),
                                   false);
    Label3 = window.addLabel(top, spec(kLabel3, L"(", L""));
    CheckBox8 = window.addCheckBox(top, spec(kCheckBox8, L"QSL置換", kQslReplaceHint), false);
    Edit1 = window.addUpperCaseEdit(top, spec(kEdit1, L"J", kQslReplaceHint), 1);
    Label2 = window.addLabel(top, spec(kLabel2, L"→", L""));
    Edit2 = window.addUpperCaseEdit(top, spec(kEdit2, L"N", kQslReplaceHint), 1);
    Label4 = window.addLabel(top, spec(kLabel4, L")", L""));
    Button3 = window.addButton(top, spec(kButton3, L"再読込", L"", true, false));
    CheckBox6 = window.addCheckBox(
        top,
        spec(kCheckBox6, L"移動QTH空欄",
             L"移動局でQTH空欄の交信を含めます。検索後に更新するときは手動で行頭チェックボックスをオンにしてください", true,
             false),
        true);
    CheckBox7 = window.addCheckBox(top, spec(kCheckBox7, L"Code有りﾁｪｯｸ", L"Code有りの行頭チェックをONにする", true, false),
                                   true);

    ListView1 = window.addListView(spec(kListView1, L"", L"ログ一覧です。 先頭のチェックボックスがオンの行が更新対象となります。"),
                                   ui::FontFace::Mincho);

    Panel2 = window.addPanel(spec(kPanel2, L"", L""));
    StatusBar1 = window.addStatusBar(*Panel2, spec(kStatusBar1, L"", L""));
}

void TForm1::bindEvents()
{
    DateTimePicker1->onChange = [this] { DateTimePicker1Change(); };
    DateTimePicker1->onCloseUp = [this] { DateTimePicker1CloseUp(); };
    DateTimePicker2->onChange = [this] { DateTimePicker1Change(); };
    DateTimePicker2->onCloseUp = [this] { DateTimePicker1CloseUp(); };
    CheckBox2->onClick = [this] { CheckBox2Click(); };
    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { Button2Click(); };
    Button4->onClick = [this] { Button4Click(); };
    CheckBox1->onClick = [this] { CheckBox1Click(); };
    CheckBox3->onClick = [this] { CheckBox3Click(); };
    CheckBox4->onClick = [this] { CheckBox1Click(); };
    CheckBox5->onClick = [this] { CheckBox1Click(); };
    CheckBox6->onClick = [this] { CheckBox1Click(); };
    Button3->onClick = [this] { Button3Click(); };
    CheckBox7->onClick = [this] { CheckBox7Click(); };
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
    for (ui::DatePicker* picker : {DateTimePicker1.get(), DateTimePicker2.get()}) {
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
