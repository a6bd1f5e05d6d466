/*
 * Tests the main window TForm1 on the headless UI: the layout and texts the window builds, what
 * FormCreate does with the library and today's log, keys and closing, one operation at a time,
 * exceptions, and runProgram. WindowTest builds the window over a headless Application whose
 * program path lies in a temporary folder, and hands it a factory whose five HTTP clients only
 * record how they were made and used. construct only builds the window; open also runs FormCreate
 * and shows it, and prepareLogOfToday must run before open so that FormCreate finds the library
 * and the log beside the program. Pump hooks on the Application let a test act while a listing is
 * still running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/LogFiles.h"
#include "lookup/workers/HttpClient.h"
#include "rows/Columns.h"
#include "shell/Program.h"
#include "shell/TForm1.h"
#include "platform/Clock.h"
#include "support/FormProbe.h"
#include "support/HeadlessWindow.h"
#include "support/TestSupport.h"
#include "text/Codec.h"
#include "ui/headless/Application.h"
#include "ui/headless/Controls.h"
#include "ui/headless/Form.h"

namespace tokoroya::shell {
namespace {

namespace headless = ui::headless;

// The status text the window shows when the library cannot be used, checked both after FormCreate
// and while runProgram runs.
constexpr const wchar_t* kLibraryUnusable = L" ＤＬＬが使用できません";
// The exact text every one of the five clients must be given as its user agent.
constexpr const wchar_t* kUserAgent =
    L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/141.0.0.0 "
    L"Safari/537.36";

// What the window did with its HTTP clients, shared by all five.
struct ClientRecord {
    // Guards the two vectors that recordingFactory appends to.
    std::mutex mutex;
    std::vector<int> numbers;
    std::vector<std::wstring> userAgents;
    // fetches and destroyed are atomic because get and the destructor may run on worker threads; a
    // later test's message says the clients join their own threads.
    std::atomic<int> fetches{0};
    std::atomic<int> destroyed{0};
};

// A client that never answers and records how it was used.
class RecordingClient final : public lookup::HttpClient {
public:
    explicit RecordingClient(ClientRecord& record) : record_(record) {}
    // Counting destructions lets a test check that all five clients were released.
    ~RecordingClient() override { ++record_.destroyed; }
    // Ignores the URL and the stop token, counts the call and returns no answer, so no lookup ever
    // gets a result.
    std::optional<lookup::HttpAnswer> get(const std::wstring&, std::stop_token) override
    {
        ++record_.fetches;
        return std::nullopt;
    }

private:
    // A reference, so the ClientRecord must outlive every client; in WindowTest, clients is
    // declared before window and is therefore destroyed after it.
    ClientRecord& record_;
};

// The factory captures record by reference; each call stores the client number and user agent
// under the mutex, then returns a new RecordingClient.
HttpClientFactory recordingFactory(ClientRecord& record)
{
    return [&record](int number, const std::wstring& userAgent) {
        std::lock_guard lock(record.mutex);
        record.numbers.push_back(number);
        record.userAgents.push_back(userAgent);
        return std::make_unique<RecordingClient>(record);
    };
}

// Keeps the last two digits, zero-padded: 2024 gives "24" and 7 gives "07".
std::string twoDigits(int value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
    return buffer;
}

// A log date as HAMLOG stores it: "yy/mm/dd".
std::string logDate(std::chrono::year_month_day date)
{
    // 2024-07-07 becomes "24/07/07".
    return twoDigits(static_cast<int>(date.year())) + "/" + twoDigits(static_cast<int>(unsigned(date.month()))) + "/"
           + twoDigits(static_cast<int>(unsigned(date.day())));
}

hamlog::LogContact plainContact(const std::string& call, std::chrono::year_month_day date, const std::string& time)
{
    // Only the call, date, time, both reports, frequency and mode are set; every other field keeps
    // its default.
    hamlog::LogContact contact;
    contact.call = call;
    contact.date = logDate(date);
    contact.time = time;
    contact.his = "59";
    contact.my = "59";
    contact.freq = "7";
    contact.mode = "SSB";
    return contact;
}

class WindowTest : public testing::Test {
protected:
    // Places the program in the temporary folder, so the window looks for the library and the log
    // there.
    WindowTest() { application.setProgramPath((folder.path() / "tokoroya.exe").wstring()); }

    // Only constructs the window; FormCreate has not run, so nothing is bound or listed yet.
    void construct() { window = std::make_unique<TForm1>(application, recordingFactory(clients)); }
    // The order matches a real start: construct, then FormCreate, then show.
    void open()
    {
        construct();
        window->FormCreate();
        window->show();
    }
    // hamlog50.dll and a log whose contacts are all dated today.
    void prepareLogOfToday(int contacts)
    {
        test::installStandin(folder.path());
        std::vector<hamlog::LogContact> log;
        // Four contacts give JA1ABA to JA1ABD at 12:00 to 12:03, all dated today, so the first
        // listing shows every one of them.
        for (int index = 0; index < contacts; ++index)
            log.push_back(plainContact("JA1AB" + std::string(1, static_cast<char>('A' + index)), platform::todayLocal(),
                                       "12:0" + std::to_string(index)));
        hamlog::writeLog(hamlog::logPath(folder.path()), log);
        // A master with a single entry.
        hamlog::writeMaster(hamlog::masterPath(folder.path()), {{"100101", text::utf8ToSjis("東京都千代田区"), "", false}});
    }

    headless::Form& form() { return *application.mainForm(); }
    template <class Control>
    Control& control(const wchar_t* name)
    {
        return test::controlNamed<Control>(form(), name);
    }
    headless::ListView& list() { return control<headless::ListView>(L"ListView1"); }
    std::wstring status() { return control<headless::StatusBar>(L"StatusBar1").simpleText(); }
    void showStatus(const std::wstring& text) { control<headless::StatusBar>(L"StatusBar1").setSimpleText(text); }
    Operation running() { return test::FormProbe::runningOperation(*window); }
    bool libraryBound() { return test::FormProbe::libraryBound(*window); }

    // How many times one listing of today pumps messages.
    int pumpsOfOneListing()
    {
        // The difference in pumpCount is the number of pumps a full listing of today makes; hooks
        // set with onNextPump only fire inside a listing if this is above zero.
        const int before = application.pumpCount();
        window->DateTimePicker1Change();
        return application.pumpCount() - before;
    }

    // How many listings ran to their end during `action`: each ends with
    // its counts line. (How often a listing pumps depends on the time its
    // contacts take, so that tells nothing.)
    int listingsDuring(const std::function<void()>& action)
    {
        // Clearing the history first makes only the lines written during action count.
        auto& bar = control<headless::StatusBar>(L"StatusBar1");
        bar.clearHistory();
        action();
        return static_cast<int>(std::count_if(bar.history().begin(), bar.history().end(), [](const std::wstring& line) {
            // Every listing that runs to its end writes a counts line starting with this text.
            return line.starts_with(L" ログ更新対象");
        }));
    }

    // Declared in this order, the members are destroyed in reverse: the window goes first, while
    // the application it runs on and the record its clients report to still exist.
    test::TempDir folder;
    ClientRecord clients;
    headless::Application application;
    std::unique_ptr<TForm1> window;
};

// --- construction -----------------------------------------------------------

// What a user meets on the top band at start: the text each control shows,
// its hint, and whether it can be used at all.
struct ControlCase {
    const wchar_t* name;
    // Pickers show no text here, and the check that uses this field compares it with
    // createdCaption for every control that is not an edit.
    const wchar_t* shown; // caption, or an edit's text; empty for pickers
    // Compared with reachable for every control except labels.
    bool usable;          // a click, a keystroke or a pick reaches it
    // nullptr means expectedHint builds the text from kEmptyFieldNote.
    const wchar_t* hint;
};

constexpr const wchar_t* kQslHint = L"QTH欄を「免許情報なし」に更新するとき同時にQSL欄の置換を行います。";
constexpr const wchar_t* kEmptyFieldNote = L"検索後に更新するときは手動で行頭チェックボックスをオンにしてください";

// "元に戻す" stands beside "ログ更新"; the controls right of it moved right
// by its width and the gap before it.
constexpr int kTakeBackRoom = 77;
// 785 + 77 = 862 pixels wide.
constexpr int kClientWidth = 785 + kTakeBackRoom;

// Listed in the order the tests walk them; the only two null hints are those of CheckBox5 and
// CheckBox6.
const ControlCase kTopPanelControls[] = {
    {L"Label1", L"交信年月日", true, L""},
    {L"DateTimePicker1", L"", true, L"交信年月日を指定します"},
    {L"CheckBox2", L"～", true, L"期間を指定するときオンにします"},
    {L"DateTimePicker2", L"", false, L"期間を指定します"},
    {L"Button1", L"無線局情報検索", false,
     L"リスト上の住所を総務省の無線局情報検索サイトから取得します。 "
     L"30日以内に取得した住所（「免許情報なし」は7日以内）は、問い合わせずに使います。 "
     L"Shiftキーを押しながらクリックすると、すべて問い合わせ直します。"},
    {L"Button2", L"ログ更新", false,
     L"HAMLOGのログのQTHとCODEを、検索で見つけた住所とコードに書き換えます"
     L"（書き換える前にログをTokoroya-backupフォルダーにコピーします）。 "
     L"先頭チェックボックスがオフの行は更新されません。"},
    {L"Button4", L"元に戻す", false,
     L"まだ元に戻していない最後の「ログ更新」で書き込んだQTH・CODE・QSLを、書き込む前の値に戻します。 "
     L"その後に変更された交信はそのままにします。"},
    {L"CheckBox1", L"全表示", true,
     L"対象期間の全てを表示します。 QTHとCODEが空白でない行の先頭チェックボックスはオフになります。"},
    {L"CheckBox3", L"免許情報なし", true,
     L"QTH/CODE/RMK欄に「免許情報なし」の記述があるログを含めて表示します。 当該行の先頭チェックボックスはオフになります。"},
    {L"CheckBox4", L"QTH空欄", true,
     L"QTHが空欄の交信を含めます。 Codeのある交信は、検索でそのCodeがマスターにあれば行頭チェックボックスがオンになります。 "
     L"それ以外を更新するときは手動で行頭チェックボックスをオンにしてください"},
    {L"CheckBox5", L"Code空欄", true, nullptr},
    {L"Label3", L"(", true, L""},
    {L"CheckBox8", L"QSL置換", true, kQslHint},
    {L"Edit1", L"J", true, kQslHint},
    {L"Label2", L"→", true, L""},
    {L"Edit2", L"N", true, kQslHint},
    {L"Label4", L")", true, L""},
    {L"CheckBox6", L"移動QTH空欄", false, nullptr},
    {L"Button3", L"再読込", false, L""},
    {L"CheckBox7", L"Code有りﾁｪｯｸ", false, L"Code有りの行頭チェックをONにする"},
};

std::wstring expectedHint(const ControlCase& c)
{
    // Only CheckBox5 and CheckBox6 in the table have a null hint, so the last line can only be
    // reached for CheckBox6.
    if (c.hint)
        return c.hint;
    // The two empty-field filters whose rows never tick themselves share the
    // second sentence of their hints.
    const std::wstring name = c.name;
    if (name == L"CheckBox5")
        return std::wstring(L"Codeが空欄の交信を含めます。") + kEmptyFieldNote;
    return std::wstring(L"移動局でQTH空欄の交信を含めます。") + kEmptyFieldNote;
}

bool overlap(const ui::Bounds& a, const ui::Bounds& b)
{
    // Strict comparisons: two boxes that only touch do not overlap; with a at left 0, width 10 and
    // b at left 10, the second test is 10 < 10 and fails.
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height
           && b.top < a.top + a.height;
}

TEST_F(WindowTest, TheTopBandShowsEveryTextAndHintAndOnlyTheActiveControlsCanBeUsed)
{
    // Construction alone builds the top band; FormCreate is not needed for its texts and hints.
    construct();
    for (const ControlCase& c : kTopPanelControls) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const headless::Widget* widget = nullptr;
        // Scans every control; the last one with a matching name is kept.
        for (const headless::Widget* candidate : form().controls()) {
            if (candidate->name() == c.name)
                widget = candidate;
        }
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentName(), L"Panel1");
        EXPECT_EQ(widget->hint(), expectedHint(c));
        if (auto* edit = form().find<headless::Edit>(c.name)) {
            EXPECT_EQ(edit->text(), c.shown);
            // One upper-case letter, whatever is typed.
            EXPECT_TRUE(edit->type(L"nx"));
            EXPECT_EQ(edit->text(), L"N");
            edit->setText(c.shown);
        } else {
            // For every control but edits, shown is compared with the caption the control was
            // created with.
            EXPECT_EQ(widget->createdCaption(), c.shown);
        }
        if (auto* box = form().find<headless::CheckBox>(c.name)) {
            // Only CheckBox2 shows its caption left of the box.
            EXPECT_EQ(box->captionLeft(), std::wstring(c.name) == L"CheckBox2");
        }
        if (auto* picker = form().find<headless::DatePicker>(c.name)) {
            EXPECT_EQ(picker->format(), L"yyyy/MM/dd");
        }
        // Labels take no action; a user reaches every other control exactly
        // when it is meant to be usable at start.
        if (widget->kind() != headless::Kind::Label) {
            // Labels are skipped since they take no action whatever their state.
            EXPECT_EQ(widget->reachable(), c.usable);
        }
    }
}

// Every control the user can see lies whole inside the top band and none
// covers another.
TEST_F(WindowTest, TheVisibleControlsOfTheTopBandNeitherOverlapNorLeaveIt)
{
    construct();
    // Child bounds are compared with 0 and with the band's width and height, so they are taken as
    // relative to Panel1.
    const ui::Bounds band = form().find<headless::Panel>(L"Panel1")->bounds();
    std::vector<std::pair<std::wstring, ui::Bounds>> shown;
    for (const ControlCase& c : kTopPanelControls) {
        const ui::Control* control = form().find<ui::Control>(c.name);
        ASSERT_NE(control, nullptr) << testing::PrintToString(std::wstring(c.name));
        if (control->visible())
            shown.emplace_back(c.name, control->bounds());
    }
    // Each pair is checked once: j starts after i.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& [name, bounds] = shown[i];
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_GE(bounds.left, 0);
        EXPECT_GE(bounds.top, 0);
        EXPECT_LE(bounds.left + bounds.width, band.width);
        EXPECT_LE(bounds.top + bounds.height, band.height);
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(overlap(bounds, shown[j].second)) << testing::PrintToString(shown[j].first);
        }
    }
}

TEST_F(WindowTest, TheWindowHasThreeBandsAndTheStatusBarSitsInTheBottomOne)
{
    construct();
    // The three bands below stack to this height: 49 + 385 + 20 = 454.
    EXPECT_EQ(form().clientSize().width, kClientWidth);
    EXPECT_EQ(form().clientSize().height, 454);

    struct Band {
        const wchar_t* name;
        ui::Bounds bounds;
    };
    const Band bands[] = {
        {L"Panel1", {0, 0, kClientWidth, 49}},
        {L"ListView1", {0, 49, kClientWidth, 385}},
        {L"Panel2", {0, 434, kClientWidth, 20}},
    };
    for (const Band& band : bands) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(band.name)));
        for (const headless::Widget* widget : form().controls()) {
            if (widget->name() == band.name) {
                // The bands sit on the form itself, not inside another control.
                EXPECT_TRUE(widget->parentName().empty());
            }
        }
        // Two of the bands are panels; the list band is looked up as a ListView when no panel has
        // its name.
        const ui::Control* control = form().find<headless::Panel>(band.name);
        if (!control)
            control = form().find<headless::ListView>(band.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->bounds().left, band.bounds.left);
        EXPECT_EQ(control->bounds().top, band.bounds.top);
        EXPECT_EQ(control->bounds().width, band.bounds.width);
        EXPECT_EQ(control->bounds().height, band.bounds.height);
        EXPECT_TRUE(control->enabled());
        EXPECT_TRUE(control->visible());
    }

    EXPECT_EQ(list().font(), ui::FontFace::Mincho);
    EXPECT_EQ(list().hint(), L"ログ一覧です。 先頭のチェックボックスがオンの行が更新対象となります。");
    const headless::StatusBar& statusBar = control<headless::StatusBar>(L"StatusBar1");
    EXPECT_EQ(statusBar.parentName(), L"Panel2");
    EXPECT_EQ(statusBar.bounds().width, kClientWidth);
    EXPECT_EQ(statusBar.bounds().height, 20);
}

TEST_F(WindowTest, KeyboardFocusMovesThroughTheControlsInTheirOrderThenToTheList)
{
    construct();
    // The order skips the labels; the list comes last, after every control of the top band.
    EXPECT_EQ(form().focusOrder(),
              (std::vector<std::wstring>{L"DateTimePicker1", L"CheckBox2", L"DateTimePicker2", L"Button1", L"Button2",
                                         L"Button4", L"CheckBox1", L"CheckBox4", L"CheckBox5", L"CheckBox3", L"CheckBox8",
                                         L"Edit1", L"Edit2", L"Button3", L"CheckBox6", L"CheckBox7", L"ListView1"}));
}

// The pickers hold a valid date from the start, and nothing is listed
// before FormCreate runs the first listing: no status line, no library.
TEST_F(WindowTest, ConstructionGivesBothPickersADateAndListsNothing)
{
    // The library sits beside the program, yet construction alone must not bind it.
    test::installStandin(folder.path()); // even beside the program: not bound before FormCreate
    // Reading the UTC date before and after construction allows for the day changing while the
    // window is built.
    const std::chrono::year_month_day before = platform::todayUtc();
    construct();
    const std::chrono::year_month_day after = platform::todayUtc();

    for (const wchar_t* picker : {L"DateTimePicker1", L"DateTimePicker2"}) {
        const std::chrono::year_month_day date = control<headless::DatePicker>(picker).date();
        EXPECT_TRUE(date == before || date == after);
    }
    EXPECT_EQ(status(), L"");
    EXPECT_FALSE(libraryBound());
    EXPECT_EQ(list().columnCount(), 0);
    EXPECT_EQ(list().itemCount(), 0);
    EXPECT_TRUE(test::FormProbe::programFolder(*window).empty());
    EXPECT_EQ(running(), Operation::None);
}

TEST_F(WindowTest, ConstructionMakesFiveClientsWithOneUserAgentAndFetchesNothing)
{
    construct();
    // The factory is called once for each of the numbers 1 to 5, in order.
    EXPECT_EQ(clients.numbers, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(clients.userAgents, std::vector<std::wstring>(5, kUserAgent));
    // Destroying the window must release all five clients without any of them having fetched.
    window.reset();
    EXPECT_EQ(clients.fetches, 0) << "paused workers fetch nothing";
    EXPECT_EQ(clients.destroyed, 5);
}

TEST_F(WindowTest, TheStateStartsAtRest)
{
    construct();
    EXPECT_EQ(running(), Operation::None);
    EXPECT_FALSE(test::FormProbe::abortRequested(*window));
    EXPECT_FALSE(test::FormProbe::closeRequested(*window));
}

// --- FormCreate -----------------------------------------------------------

TEST_F(WindowTest, FormCreateWithoutTheLibraryOpensWithAnEmptyListAndSaysSo)
{
    open();
    // FormCreate works out the program folder even when no library is found there.
    EXPECT_EQ(test::FormProbe::programFolder(*window), folder.folderWithSeparator());
    EXPECT_FALSE(libraryBound());
    EXPECT_EQ(status(), kLibraryUnusable);
    EXPECT_EQ(list().itemCount(), 0);
    EXPECT_FALSE(control<headless::Button>(L"Button1").enabled());
    EXPECT_FALSE(control<headless::Button>(L"Button2").enabled());
    // The caption names the library in use even though it could not be bound.
    EXPECT_EQ(form().caption(),
              L"Tokoroya v2.01     Tokoroya developers      ( use Hamlog50.DLL ) ");
}

// The model keeps the log's 19 columns in their order, then 根拠 and 結果;
// the list shows those two right after コード.
TEST_F(WindowTest, FormCreateMakesTheColumnsAndShowsGroundAndResultAfterTheCode)
{
    // 19 log columns plus 根拠 and 結果 make the 21 columns.
    open();
    const headless::ListView& list = this->list();
    const std::vector<std::pair<std::wstring, int>> expected{
        {L"更新/No", 80}, {L"無線局免許等情報の住所", 190}, {L"コード", 64}, {L"No", 64},   {L"Call", 100},
        {L"QTH", 190},    {L"Code", 64},                    {L"Date", 80},   {L"Time", 64}, {L"His", 44},
        {L"My", 44},      {L"Freq", 74},                    {L"Mode", 50},   {L"G.L", 64},  {L"QSL", 44},
        {L"Name", 120},   {L"Remarks1", 300},               {L"Remarks2", 300}, {L"Flag", 54},
        {L"根拠", 188},   {L"結果", 152},
    };
    ASSERT_EQ(list.columns().size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(list.columns()[index].caption, expected[index].first) << "column " << index;
        EXPECT_EQ(list.columns()[index].width, expected[index].second) << "column " << index;
    }
    using namespace rows;
    // The display order moves colGround and colResult from the end to just after colFoundCode,
    // while the model keeps its own order.
    EXPECT_EQ(list.columnOrder(),
              (std::vector<int>{colUpdateNo, colLicenceAddress, colFoundCode, colGround, colResult, colNo, colCall,
                                colQth, colCode, colDate, colTime, colHis, colMy, colFreq, colMode, colGL, colQsl,
                                colName, colRemarks1, colRemarks2, colFlag}));
}

TEST_F(WindowTest, FormCreateSetsBothPickersToTodayWithinTheCenturyWindowWithoutAnEvent)
{
    // As in the construction test, today is read before and after, here in local time, to allow
    // for the day changing during open.
    const std::chrono::year_month_day before = platform::todayLocal();
    open();
    const std::chrono::year_month_day after = platform::todayLocal();
    for (const wchar_t* picker : {L"DateTimePicker1", L"DateTimePicker2"}) {
        const headless::DatePicker& shown = control<headless::DatePicker>(picker);
        EXPECT_TRUE(shown.date() == before || shown.date() == after);
        EXPECT_EQ(shown.earliest(), (std::chrono::year{1950} / 1 / 1));
        EXPECT_EQ(shown.latest(), (std::chrono::year{2049} / 12 / 31));
    }

    headless::DatePicker& start = control<headless::DatePicker>(L"DateTimePicker1");
    // Picks outside 1950-01-01 to 2049-12-31 are refused; both limits themselves can be picked.
    EXPECT_FALSE(start.pick(std::chrono::year{1949} / 12 / 31));
    EXPECT_FALSE(start.pick(std::chrono::year{2050} / 1 / 1));
    EXPECT_TRUE(start.pick(std::chrono::year{1950} / 1 / 1));
    EXPECT_EQ(start.date(), (std::chrono::year{1950} / 1 / 1));
    EXPECT_TRUE(start.pick(std::chrono::year{2049} / 12 / 31));
}

TEST_F(WindowTest, FormCreateBindsTheLibraryBesideTheProgramAndClosingUnbindsIt)
{
    // Two contacts of today, so the first listing shows two rows and turns Button1 on.
    prepareLogOfToday(2);
    open();
    EXPECT_TRUE(libraryBound());
    EXPECT_NE(status(), kLibraryUnusable);
    EXPECT_EQ(list().itemCount(), 2) << "today's contacts are listed at once";
    EXPECT_TRUE(control<headless::Button>(L"Button1").enabled());

    // Closing at rest unbinds the library at once.
    form().close();
    EXPECT_TRUE(form().closed());
    EXPECT_FALSE(libraryBound());
}

TEST(ProgramFolderTest, TheProgramFolderIsThePathWithoutItsLastPartInShiftJis)
{
    struct Case {
        const wchar_t* programPath;
        std::string folder; // UTF-8 here, Shift-JIS in the window
    };
#ifdef _WIN32
    // The last path part is dropped and the folder ends in one separator; with forward slashes on
    // Windows a backslash is appended, so Z:/home/user/hamlog/tokoroya.exe gives
    // Z:/home/user/hamlog\.
    const Case cases[] = {
        {L"C:\\HAMLOG\\tokoroya.exe", "C:\\HAMLOG\\"},
        {L"C:\\ハムログ\\ログ\\tokoroya.exe", "C:\\ハムログ\\ログ\\"},
        {L"C:\\tokoroya.exe", "C:\\"},
        {L"Z:/home/user/hamlog/tokoroya.exe", "Z:/home/user/hamlog\\"},
    };
#else
    const Case cases[] = {
        {L"/opt/hamlog/tokoroya", "/opt/hamlog/"},
        {L"/home/ハムログ/ログ/tokoroya", "/home/ハムログ/ログ/"},
        {L"/tokoroya", "/"},
    };
#endif
    // Each case gets its own application and window, so no program path is left over from the
    // previous case.
    for (const Case& c : cases) {
        ClientRecord clients;
        headless::Application application;
        application.setProgramPath(c.programPath);
        TForm1 window(application, recordingFactory(clients));
        // No library is installed in these folders, so FormCreate only works out the folder.
        window.FormCreate();
        EXPECT_EQ(test::FormProbe::programFolder(window), text::utf8ToSjis(c.folder)) << c.folder;
        EXPECT_FALSE(test::FormProbe::libraryBound(window));
    }
}

// --- keys and closing -------------------------------------------------------

TEST_F(WindowTest, EscapeSetsAbortRequestedAndNoOtherKeyDoes)
{
    open();
    // Letters, control characters and other codes must all leave the flag off.
    for (const wchar_t key : {L'a', L'A', L'\r', L' ', L'\x1A', L'\x1C', L'\x3042', static_cast<wchar_t>(0x11B)}) {
        form().pressKey(key);
        EXPECT_FALSE(test::FormProbe::abortRequested(*window)) << "key " << static_cast<int>(key);
    }
    // 27 is Escape.
    form().pressKey(27);
    EXPECT_TRUE(test::FormProbe::abortRequested(*window));
    form().pressKey(L'a');
    EXPECT_TRUE(test::FormProbe::abortRequested(*window)) << "the flag stays until the next operation begins";
}

TEST_F(WindowTest, ClosingWithoutTheLibraryStopsTheWorkersAndLeavesTheLibraryAlone)
{
    open();
    form().close();
    EXPECT_TRUE(form().closed());
    EXPECT_FALSE(libraryBound());
    // Five clients were made at construction, so all five must be destroyed by the close.
    EXPECT_EQ(clients.destroyed, 5) << "closing ends the clients too, which join their own threads";
}

// --- one operation at a time --------------------------------------------
// What the gate answers to each command during each operation is its own
// table (OperationGateTest); these show that the window asks it and acts on
// the answer. The real write-back's refusals and deferred listing are shown
// through its buttons in WriteBackTest.

TEST_F(WindowTest, AListingAskedForDuringAListingRunsOnceAfterIt)
{
    prepareLogOfToday(4);
    open();
    // Measured first so the test knows a listing pumps at least once, which is what lets the hook
    // below run inside the next listing.
    const int pumpsPerListing = pumpsOfOneListing();
    ASSERT_GT(pumpsPerListing, 0) << "the listing pumps messages while it works";

    std::vector<Operation> seen;
    std::vector<std::wstring> statuses;
    // Runs on the first pump of the listing started below and asks for a listing three ways; the
    // status line is read before and after.
    application.onNextPump([&] {
        seen.push_back(running());
        statuses.push_back(status());
        // Three ways the user asks for a listing meanwhile.
        EXPECT_TRUE(control<headless::DatePicker>(L"DateTimePicker1").pick(platform::todayLocal()));
        EXPECT_TRUE(control<headless::DatePicker>(L"DateTimePicker1").closeUp());
        EXPECT_TRUE(control<headless::CheckBox>(L"CheckBox4").click());
        statuses.push_back(status());
        seen.push_back(running());
    });
    const int listings = listingsDuring([&] { window->DateTimePicker1Change(); });

    // running is read twice from inside the hook, once before and once after the three requests.
    EXPECT_EQ(seen, std::vector<Operation>(2, Operation::Listing));
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], statuses[1]) << "nothing listed inside the running listing";
    // The listing started here plus exactly one more for all three requests.
    EXPECT_EQ(listings, 2) << "the asked-for listing ran once";
    EXPECT_EQ(running(), Operation::None);
    EXPECT_EQ(list().itemCount(), 4);
    EXPECT_TRUE(application.shownExceptions().empty());
}

TEST_F(WindowTest, F5ReListsOnlyWhenNoOperationRuns)
{
    prepareLogOfToday(4);
    open();
    const int pumpsPerListing = pumpsOfOneListing();
    ASSERT_GT(pumpsPerListing, 0);

    showStatus(L" before F5");
    // At rest, F5 lists at once and overwrites the status text.
    EXPECT_EQ(listingsDuring([&] { form().pressRefreshKey(); }), 1) << "F5 at rest lists once";
    EXPECT_NE(status(), L" before F5");
    EXPECT_EQ(list().itemCount(), 4);

    // F5 pressed during a listing neither runs nor queues another one: it
    // asks whether a refresh is allowed, not for a listing, which would wait.
    bool pressed = false;
    // The hook fires during the next listing, so F5 is pressed while it runs.
    application.onNextPump([&] {
        form().pressRefreshKey();
        pressed = true;
    });
    // Still one listing: the F5 pressed during it was neither run nor queued.
    EXPECT_EQ(listingsDuring([&] { window->DateTimePicker1Change(); }), 1);
    EXPECT_TRUE(pressed) << "F5 came during the listing";
}

TEST_F(WindowTest, ClosingDuringAListingClosesTheWindowOnceTheListingHasEnded)
{
    prepareLogOfToday(5);
    open();
    bool closedDuringListing = true;
    bool boundDuringListing = false;
    // Asks to close on the first pump of the listing and records whether the window closed and the
    // library was still bound at that moment.
    application.onNextPump([&] {
        form().close();
        closedDuringListing = form().closed();
        boundDuringListing = libraryBound();
    });
    window->DateTimePicker1Change();

    EXPECT_FALSE(closedDuringListing);
    // The window stays open until the listing ends; closing then also unbinds the library.
    EXPECT_TRUE(boundDuringListing) << "the library stays while the listing still uses it";
    EXPECT_TRUE(test::FormProbe::closeRequested(*window));
    EXPECT_TRUE(form().closed());
    EXPECT_FALSE(libraryBound());
    EXPECT_EQ(running(), Operation::None);
    // runOperation returns false once the window is closed and never runs the lambda.
    EXPECT_FALSE(test::FormProbe::runOperation(*window, Operation::Listing,
                                               [] { FAIL() << "nothing starts after closing"; }));
}

TEST_F(WindowTest, AnExceptionInAnOperationIsShownAndTheWindowGoesOn)
{
    open();
    // The exception escapes the operation's lambda, yet runOperation still returns true, shows the
    // message and leaves nothing running.
    const bool ran =
        test::FormProbe::runOperation(*window, Operation::Lookup, [] { throw std::runtime_error("run failed"); });
    EXPECT_TRUE(ran);
    EXPECT_EQ(application.shownExceptions(), (std::vector<std::string>{"run failed"}));
    EXPECT_EQ(running(), Operation::None);

    // Throwing an int, which is not a std::exception, is still caught.
    test::FormProbe::runOperation(*window, Operation::WriteBack, [] { throw 7; });
    EXPECT_EQ(application.shownExceptions().back(), "") << "a thrown non-exception shows with an empty message";

    bool nextRan = false;
    // A later operation starts normally, so the failures left no operation marked as running.
    EXPECT_TRUE(test::FormProbe::runOperation(*window, Operation::Lookup, [&] { nextRan = true; }));
    EXPECT_TRUE(nextRan);
}

TEST_F(WindowTest, AnExceptionInAHandlerReachesTheErrorBoxAndLaterClicksStillWork)
{
    open();
    int clicks = 0;
    headless::CheckBox& box = control<headless::CheckBox>(L"CheckBox8");
    // Only the first click throws.
    box.onClick = [&] {
        if (++clicks == 1)
            throw std::runtime_error("click failed");
    };
    EXPECT_TRUE(box.click());
    // The second click still reaches the handler, and the box reports both clicks as delivered.
    EXPECT_TRUE(box.click());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(application.shownExceptions(), (std::vector<std::string>{"click failed"}));
}

// --- the program's steps -------------------------------------------------------

TEST(ProgramTest, RunsTheWindowUntilItClosesAndReturnsZero)
{
    test::TempDir folder;
    ClientRecord clients;
    headless::Application application;
    application.setProgramPath((folder.path() / "tokoroya.exe").wstring());
    bool shownWhileRunning = false;
    std::wstring statusWhileRunning;
    // Runs on the second pump of the program's message loop, when the window should be up and
    // FormCreate has set the status line.
    application.afterPumps(2, [&] {
        headless::Form* form = application.mainForm();
        ASSERT_NE(form, nullptr);
        shownWhileRunning = form->shown();
        statusWhileRunning = form->find<headless::StatusBar>(L"StatusBar1")->simpleText();
    });

    // The folder has no library, so the window starts with the unusable status line; closing ends
    // the loop, which returns 0.
    EXPECT_EQ(runProgram(application, recordingFactory(clients)), 0);
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_EQ(statusWhileRunning, kLibraryUnusable);
    // runProgram destroys the window before it returns, which also releases the five clients.
    EXPECT_EQ(application.mainForm(), nullptr) << "the window is gone when the program ends";
    EXPECT_EQ(clients.destroyed, 5);
    EXPECT_TRUE(application.shownExceptions().empty());
}

TEST(ProgramTest, AStartUpFailureIsShownAndTheProgramStillReturnsZero)
{
    headless::Application application;
    ClientRecord clients;
    int made = 0;
    // The third client's creation throws, so the window is never finished.
    const HttpClientFactory failing = [&](int, const std::wstring&) -> std::unique_ptr<lookup::HttpClient> {
        if (++made == 3)
            throw std::runtime_error("no client");
        return std::make_unique<RecordingClient>(clients);
    };
    EXPECT_EQ(runProgram(application, failing), 0);
    EXPECT_EQ(application.shownExceptions(), (std::vector<std::string>{"no client"}));
    // Only the two clients made before the throw existed, and both are destroyed.
    EXPECT_EQ(clients.destroyed, 2) << "what was made before the failure is released";
}

} // namespace
} // namespace tokoroya::shell
