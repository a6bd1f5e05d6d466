// The main window's own part: its controls, its start and close, the status
// line helpers and the guard that lets one operation run at a time.
#include "shell/TForm1.h"

#include <chrono>
#include <stdexcept>

#include "lookup/LicenceRequest.h"
#include "lookup/workers/HttpClient.h"
#include "lookup/workers/TMyThread.h"
#include "loglib/LogSession.h"
#include "platform/Clock.h"
#include "rows/Columns.h"
#include "shell/ControlIds.h"
#include "shell/RowsView.h"
#include "shell/UnknownException.h"
#include "shell/WindowHost.h"
#include "text/Codec.h"

namespace tokoroya::shell {
namespace {

// "元に戻す" stands beside "ログ更新"; the controls right of it moved right
// by its width and the gap before it.
constexpr int kTakeBackRoom = 77;
constexpr ui::Size kClientSize{785 + kTakeBackRoom, 454};
constexpr int kTopBandHeight = 49;
constexpr int kBottomBandHeight = 20;

constexpr const wchar_t* kDateFormat = L"yyyy/MM/dd";
// The century window that two-digit log years are read in.
constexpr std::chrono::year_month_day kEarliestDate = std::chrono::year{1950} / 1 / 1;
constexpr std::chrono::year_month_day kLatestDate = std::chrono::year{2049} / 12 / 31;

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

constexpr const wchar_t* kQslReplaceHint = L"QTH欄を「免許情報なし」に更新するとき同時にQSL欄の置換を行います。";

#ifdef _WIN32
constexpr const wchar_t* kPathSeparators = L"\\/";
constexpr char kFolderSeparator = '\\';
#else
constexpr const wchar_t* kPathSeparators = L"/";
constexpr char kFolderSeparator = '/';
#endif

ui::ControlSpec spec(const wchar_t* name, int id, ui::Bounds bounds, const wchar_t* caption, const wchar_t* hint,
                     bool enabled = true, bool visible = true)
{
    return {name, bounds, caption, hint, enabled, visible, id};
}

// The folder of `programPath` with a trailing separator, in Shift-JIS.
std::string folderOf(const std::wstring& programPath)
{
    const std::size_t lastSeparator = programPath.find_last_of(kPathSeparators);
    const std::wstring folder =
        lastSeparator == std::wstring::npos ? std::wstring{} : programPath.substr(0, lastSeparator);
    return text::wideToSjis(folder) + kFolderSeparator;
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
    Panel1 = window.addPanel(spec(L"Panel1", kPanel1, {0, 0, kClientSize.width, kTopBandHeight}, L"", L""));
    ui::Panel& top = *Panel1;

    Label1 = window.addLabel(top, spec(L"Label1", kLabel1, {12, 15, 70, 13}, L"交信年月日", L""));
    DateTimePicker1 =
        window.addDatePicker(top, spec(L"DateTimePicker1", kDateTimePicker1, {92, 11, 91, 21}, L"", L"交信年月日を指定します"), kDateFormat);
    CheckBox2 = window.addCheckBox(top, spec(L"CheckBox2", kCheckBox2, {189, 14, 32, 17}, L"～", L"期間を指定するときオンにします"),
                                   false, true);
    DateTimePicker2 = window.addDatePicker(
        top, spec(L"DateTimePicker2", kDateTimePicker2, {228, 11, 91, 21}, L"", L"期間を指定します", false), kDateFormat);
    Button1 = window.addButton(top, spec(L"Button1", kButton1, {331, 9, 108, 30}, L"無線局情報検索",
                                         kLookupHint, false));
    Button2 = window.addButton(
        top, spec(L"Button2", kButton2, {448, 9, 68, 30}, L"ログ更新",
                  L"HAMLOGのログにQTHとCODEを追記します。 先頭チェックボックスがオフの行は更新されません。", false));
    Button4 = window.addButton(
        top, spec(L"Button4", kButton4, {525, 9, 68, 30}, L"元に戻す",
                  L"まだ元に戻していない最後の「ログ更新」で書き込んだQTH・CODE・QSLを、書き込む前の値に戻します。 "
                  L"その後に変更された交信はそのままにします。",
                  false));
    CheckBox1 = window.addCheckBox(
        top,
        spec(L"CheckBox1", kCheckBox1, {528 + kTakeBackRoom, 5, 64, 17}, L"全表示",
             L"対象期間の全てを表示します。 QTHとCODEが空白でない行の先頭チェックボックスはオフになります。"),
        false);
    CheckBox4 = window.addCheckBox(
        top,
        spec(L"CheckBox4", kCheckBox4, {601 + kTakeBackRoom, 5, 73, 17}, L"QTH空欄",
             L"QTHが空欄の交信を含めます。検索後に更新するときは手動で行頭チェックボックスをオンにしてください"),
        true);
    CheckBox5 = window.addCheckBox(
        top,
        spec(L"CheckBox5", kCheckBox5, {684 + kTakeBackRoom, 5, 80, 17}, L"Code空欄",
             L"Codeが空欄の交信を含めます。検索後に更新するときは手動で行頭チェックボックスをオンにしてください"),
        true);
    CheckBox3 = window.addCheckBox(top,
                                   spec(L"CheckBox3", kCheckBox3, {528 + kTakeBackRoom, 24, 102, 17}, L"免許情報なし",
                                        L"QTH/CODE/RMK欄に「免許情報なし」の記述があるログを含めて表示します。 "
                                        L"当該行の先頭チェックボックスはオフになります。"),
                                   false);
    Label3 = window.addLabel(top, spec(L"Label3", kLabel3, {631 + kTakeBackRoom, 26, 7, 13}, L"(", L""));
    CheckBox8 = window.addCheckBox(top, spec(L"CheckBox8", kCheckBox8, {644 + kTakeBackRoom, 24, 70, 17}, L"QSL置換", kQslReplaceHint), false);
    Edit1 = window.addUpperCaseEdit(top, spec(L"Edit1", kEdit1, {717 + kTakeBackRoom, 23, 16, 21}, L"J", kQslReplaceHint), 1);
    Label2 = window.addLabel(top, spec(L"Label2", kLabel2, {737 + kTakeBackRoom, 26, 14, 13}, L"→", L""));
    Edit2 = window.addUpperCaseEdit(top, spec(L"Edit2", kEdit2, {752 + kTakeBackRoom, 23, 16, 21}, L"N", kQslReplaceHint), 1);
    Label4 = window.addLabel(top, spec(L"Label4", kLabel4, {774 + kTakeBackRoom, 26, 7, 13}, L")", L""));
    Button3 = window.addButton(top, spec(L"Button3", kButton3, {63, 33, 57, 30}, L"再読込", L"", true, false));
    CheckBox6 = window.addCheckBox(
        top,
        spec(L"CheckBox6", kCheckBox6, {128, 37, 97, 17}, L"移動QTH空欄",
             L"移動局でQTH空欄の交信を含めます。検索後に更新するときは手動で行頭チェックボックスをオンにしてください", true,
             false),
        true);
    CheckBox7 = window.addCheckBox(
        top, spec(L"CheckBox7", kCheckBox7, {228, 37, 102, 17}, L"Code有りﾁｪｯｸ", L"Code有りの行頭チェックをONにする", true, false),
        true);

    const int listHeight = kClientSize.height - kTopBandHeight - kBottomBandHeight;
    ListView1 = window.addListView(
        spec(L"ListView1", kListView1, {0, kTopBandHeight, kClientSize.width, listHeight}, L"",
             L"ログ一覧です。 先頭のチェックボックスがオンの行が更新対象となります。"),
        ui::FontFace::Mincho);

    Panel2 = window.addPanel(
        spec(L"Panel2", kPanel2, {0, kClientSize.height - kBottomBandHeight, kClientSize.width, kBottomBandHeight}, L"", L""));
    StatusBar1 =
        window.addStatusBar(*Panel2, spec(L"StatusBar1", kStatusBar1, {0, 0, kClientSize.width, kBottomBandHeight}, L"", L""));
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

// Both pickers get a valid date through the same path as a user's change.
// The listing this starts finds the log library not yet bound and only
// says so; FormCreate sets the real dates and runs the first real listing.
void TForm1::primeDatePickers()
{
    const std::chrono::year_month_day today = platform::todayUtc();
    DateTimePicker1->notifyChanged(today);
    DateTimePicker2->notifyChanged(today);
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
    programFolder = folderOf(application_.programPath());
    if (!logLibrary.bound())
        logLibrary.bind(programFolder + std::string(loglib::kLibraryFile));
    form->setCaption(kCaption);
    refreshTakeBack();
    for (const rows::ColumnSpec& column : rows::kColumns)
        ListView1->addColumn(std::wstring(column.caption), column.width);

    const std::chrono::year_month_day today = platform::todayLocal();
    for (ui::DatePicker* picker : {DateTimePicker1.get(), DateTimePicker2.get()}) {
        picker->setRange(kEarliestDate, kLatestDate);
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

void TForm1::showStatus(const std::wstring& text) { StatusBar1->setSimpleText(text); }

WindowLink TForm1::windowLink()
{
    return {
        .application = application_,
        .showStatus = [this](const std::wstring& text) { showStatus(text); },
        .closeAsked = [this] { return gate_.closeRequested(); },
        .abortAsked = [this] { return gate_.abortRequested(); },
    };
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
