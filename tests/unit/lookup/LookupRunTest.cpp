// The lookup run of Button1Click over the headless window, the log library
// stand-in and a scripted licence service behind the five fetch workers.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ScriptedLicenceService.h"
#include "lookup/KeptAnswers.h"
#include "platform/Clock.h"
#include "support/FormProbe.h"
#include "support/TestSupport.h"
#include "support/WorkflowWindow.h"
#include "rows/ContactRow.h"
#include "text/Codec.h"

namespace tokoroya::lookup::test {
namespace {

using tokoroya::test::WorkflowWindow;
using rows::colCall;
using rows::colFoundCode;
using rows::colGround;
using rows::colLicenceAddress;

// The day every listing in these tests shows unless a test lists another. kLogDate is the same day
// in the "yy/mm/dd" form the log contacts carry.
constexpr std::chrono::year_month_day kListedDay = std::chrono::year{2024} / 5 / 1;
constexpr const char* kLogDate = "24/05/01";
// ESC as a key code, pressed through the headless window to stop a running lookup.
constexpr wchar_t kEscape = 27;

// An address that the master (tests/fixtures/coderes/master.csv) knows.
constexpr const char* kAddress = "東京都千代田区";
// What the licence-address column is expected to show for kAddress, and the code the resolution is
// expected to find for it in the fixture master.
const std::wstring kAddressText = L"東京都千代田区";
const std::wstring kAddressCode = L"100101";

// The no-licence and busy texts come from the row markers, converted from Shift-JIS, so these
// tests follow whatever the markers hold. The two error texts are the status lines an error stop
// is expected to leave.
const std::wstring kNoLicence = text::sjisToWide(rows::kNoLicenceMarker);
const std::wstring kBusy = text::sjisToWide(rows::kBusyMarker);
const std::wstring kConnectionError = L" 免許情報ホストへの接続エラーです。";
const std::wstring kMaintenance = L" 免許情報ホストが利用できません。 （ メンテナンス中？ ）";

// JA1AAA, JA1AAB, ...: a plain Japanese call for every index.
std::string callOf(int index)
{
    // Two letters from the index in base 26. Index 0 gives JA1AAA and index 27 gives JA1ABB. The
    // first letter stays within A to Z only up to index 675, well above the 41 used here.
    return std::string("JA1A") + static_cast<char>('A' + index / 26) + static_cast<char>('A' + index % 26);
}

// 09:00J, 09:01J, ...: contacts in list order.
std::string timeOf(int index)
{
    // Counts minutes from 09:00 and pads hour and minute to two digits each. For example, index 5
    // gives 545 minutes, so "9" and "5" become "09:05J".
    const int minutes = 9 * 60 + index;
    const std::string hour = std::to_string(minutes / 60);
    const std::string minute = std::to_string(minutes % 60);
    return std::string(2 - hour.size(), '0') + hour + ":" + std::string(2 - minute.size(), '0') + minute + "J";
}

// Builds one plain contact per call, all on kLogDate and each a minute after the last, so the
// listing keeps the order of `calls`.
std::vector<hamlog::LogContact> plainContacts(const std::vector<std::string>& calls)
{
    std::vector<hamlog::LogContact> contacts;
    for (std::size_t index = 0; index < calls.size(); ++index)
        contacts.push_back(tokoroya::test::plainContact(calls[index], kLogDate, timeOf(static_cast<int>(index))));
    return contacts;
}

std::vector<std::string> callsOf(int count)
{
    std::vector<std::string> calls;
    for (int index = 0; index < count; ++index)
        calls.push_back(callOf(index));
    return calls;
}

// The address of the request for `callsign` as it goes out.
std::wstring requestUrl(const std::wstring& callsign)
{
    // The callsign is the only part that varies and sits after MA=. Tests compare whole URLs, so
    // any change to the query string or its order shows up as a failed fetch match.
    return text::utf8ToWide(TOKOROYA_LICENCE_BASE_URL)
           + L"/musen/SearchServlet?SC=1&pageID=3&SelectID=1&CONFIRM=0&SelectOW=01&IT=&HC=&HV=&FF=&TF=&HZ=3&NA=&MA="
           + callsign + L"&FC=&DFY=&DFM=&DFD=&DTY=&DTM=&DTD=";
}

// The calls here are ASCII, so the UTF-8 conversion leaves each character as it is.
std::wstring wide(const std::string& ascii) { return text::utf8ToWide(ascii); }

// The status line expected from a run that went through every row: the three counters, then the
// no-licence and busy counts. For example, finalStatus(7, 7, 7, 0, 0) is 7 checked, 7 listed and 7
// in the period, with no no-licence or busy answer.
std::wstring finalStatus(int checked, int listed, int period, int noLicence, int busy)
{
    return tokoroya::test::countsLine(checked, listed, period) + L"    免許情報検索を終了しました 【 免許情報なし件数 "
           + std::to_wstring(noLicence) + L" 】  ≪ 混み合っている件数 " + std::to_wstring(busy) + L" ≫";
}

// The final line after ESC stopped the lookup once `goneThrough` rows were
// gone through.
std::wstring stoppedStatus(int checked, int listed, int period, int goneThrough)
{
    // Uses the same counters, but names the row at which ESC stopped the run. Its no-licence and
    // busy counts are fixed at 0, since every escape test scripts only addresses.
    return tokoroya::test::countsLine(checked, listed, period) + L"    検索を中止： " + std::to_wstring(goneThrough)
           + L" 行目まで 【 免許情報なし件数 0 】  ≪ 混み合っている件数 0 ≫";
}

// Progress lines are told apart from other lines in the status-bar history by this fragment alone.
bool isProgressLine(const std::wstring& status) { return status.find(L"免許情報検索中...") != std::wstring::npos; }

// Fixture for runs of Button1Click. Each test scripts replies on `service`, opens the window on a
// written log and the fixture master, clicks, then checks the list columns, marks, status line and
// the requests the service received.
class LookupRunTest : public ::testing::Test {
protected:
    // Declared first: the window's clients use it until the window goes.
    ScriptedLicenceService service;
    // Members are destroyed in reverse order of declaration, so the window and its clients go
    // before the service they talk to.
    WorkflowWindow window;

    // A log of `contacts`, the fixture master, the window opened and the
    // day listed.
    void openWithLog(const std::vector<hamlog::LogContact>& contacts, bool tracing = false)
    {
        // The log and master are written before open(), and the day is listed only after it. Only
        // the close test uses the tracing library.
        window.writeLog(contacts);
        window.writeMasterFromFixture("coderes/master.csv");
        if (tracing)
            window.installTracingLibrary();
        else
            window.installLibrary();
        // The window gets the service's client factory, so its fetch workers send every request to
        // the scripted service.
        window.open(service.clientFactory());
        window.listDay(kListedDay);
    }

    void openWithCalls(const std::vector<std::string>& calls, bool tracing = false)
    {
        openWithLog(plainContacts(calls), tracing);
        // Fails the test if any call was not listed, for example a call the default listing leaves
        // out. Tests that need such calls use openWithLog and the "全表示" box instead.
        ASSERT_EQ(window.list().itemCount(), static_cast<int>(calls.size()));
    }

    // Gives every call the same reply. A later answer() for one call replaces it, which the tests
    // that hold a single row's reply rely on.
    void answerAll(const std::vector<std::string>& calls, const Reply& reply)
    {
        for (const std::string& call : calls)
            service.answer(call, reply);
    }

    // The user clicks "無線局情報検索"; returns when the handler has ended.
    void clickSearch() { ASSERT_TRUE(window.button(1).click()) << "Button1 is not usable"; }

    // Answer lets the held reply go once the action has run. KeepHolding leaves it held, so the
    // fetch can end only through the action, such as ESC or a close.
    enum class Then { Answer, KeepHolding };

    // Runs `action` on the first pump at which a held reply for `call` is
    // being waited for; then the reply goes out, or stays held.
    void whileFetching(const std::string& call, std::function<void()> action, Then then = Then::Answer)
    {
        // The callback runs on a later pump, after whileFetching has returned, so call, action and
        // then are captured by value. If the reply is not yet being waited for, the callback
        // queues itself again for the next pump. The action therefore runs once, at the first pump
        // where service.holding(call) is true.
        window.application().onNextPump([this, call, action, then] {
            if (!service.holding(call)) {
                whileFetching(call, action, then);
                return;
            }
            action();
            if (then == Then::Answer)
                service.release(call);
        });
    }

    ui::headless::StatusBar& statusBar() { return window.statusBar(); }

    // The history keeps every status line shown. Only progress lines are collected, in the order
    // shown, so a test can expect one per row.
    std::vector<std::wstring> progressLines()
    {
        std::vector<std::wstring> lines;
        for (const std::wstring& status : statusBar().history()) {
            if (isProgressLine(status))
                lines.push_back(status);
        }
        return lines;
    }

    // The index file in the window's folder is taken as the sign that the code resolution ran.
    bool indexMade() const { return std::filesystem::exists(window.folder() / "Qth.Ndx"); }

    // The state every error stop leaves.
    void expectErrorStop(const std::wstring& message)
    {
        // An error stop gives back button 1 and panel 1, disables button 2, makes no index and
        // leaves the task-bar progress in Error. It also leaves every found code empty: the column
        // is compared with as many empty strings as it has rows.
        EXPECT_EQ(window.status(), message);
        EXPECT_TRUE(window.button(1).enabled());
        EXPECT_TRUE(window.panel(1).enabled());
        EXPECT_FALSE(window.button(2).enabled());
        EXPECT_FALSE(indexMade()) << "the code resolution ran after an error stop";
        EXPECT_EQ(window.application().progress().state, ui::headless::Application::Progress::State::Error)
            << "the task-bar button shows the stopped run";
        EXPECT_EQ(window.column(colFoundCode), std::vector<std::wstring>(window.column(colFoundCode).size()));
        EXPECT_NE(window.recountedStatus(), L"") << "the list follows the marks again";
    }

    // The state a run that went on into the code resolution leaves.
    void expectResolvedEnd()
    {
        // The progress state is expected back at None. recountedStatus is checked only on a
        // non-empty list.
        EXPECT_TRUE(window.panel(1).enabled());
        EXPECT_TRUE(indexMade()) << "no code resolution after the row loop";
        EXPECT_EQ(window.application().progress().state, ui::headless::Application::Progress::State::None);
        if (window.list().itemCount() > 0) {
            EXPECT_NE(window.recountedStatus(), L"") << "the list follows the marks again";
        }
    }
};

// Seven rows over five workers. Rows 1 to 5 go to workers 1 to 5, and rows 6 and 7 wrap round to
// workers 1 and 2.
TEST_F(LookupRunTest, SevenRowsGoToWorkersOneToFiveThenOneAndTwoOneAfterAnother)
{
    const auto calls = callsOf(7);
    openWithCalls(calls);
    // Each fetch takes a while, so that two at once would overlap.
    answerAll(calls, delayed(addressReply(kAddress), std::chrono::milliseconds(15)));

    clickSearch();

    // The worker of 0-based row r is r % 5 + 1, so row 5 goes to worker 1 and row 6 to worker 2.
    const int expectedWorkers[] = {1, 2, 3, 4, 5, 1, 2};
    std::vector<Fetch> expected;
    for (std::size_t row = 0; row < calls.size(); ++row)
        expected.push_back({expectedWorkers[row], requestUrl(wide(calls[row])), wide(calls[row])});
    EXPECT_EQ(service.fetches(), expected);
    EXPECT_EQ(service.mostAtOnce(), 1);

    // Every row gets the address and the code from the fixture master, and keeps its mark. All
    // three counters therefore read 7.
    EXPECT_EQ(window.column(colLicenceAddress), std::vector<std::wstring>(7, kAddressText));
    EXPECT_EQ(window.column(colFoundCode), std::vector<std::wstring>(7, kAddressCode));
    EXPECT_EQ(window.checkMarks(), std::vector<bool>(7, true));
    EXPECT_EQ(window.checkedRows(), 7);
    EXPECT_EQ(window.status(), finalStatus(7, 7, 7, 0, 0));
    EXPECT_TRUE(window.button(2).enabled());
    expectResolvedEnd();
}

TEST_F(LookupRunTest, EveryAnswerLeavesItsTextAndMark)
{
    struct Case {
        const char* what;
        Reply reply;
        bool checkedBefore;
        std::wstring text;
        bool checkedAfter;
    };
    // Each row gets its own reply and starting mark. A reply with an error status is expected to
    // count as busy even when its page holds an address or a no-record text.
    const Case cases[] = {
        {"address", addressReply(kAddress), true, kAddressText, true},
        {"address for an unchecked row", addressReply(kAddress), false, kAddressText, false},
        {"no record", noRecordReply(), true, kNoLicence, false},
        {"busy page", busyReply(), true, kBusy, false},
        {"busy page for an unchecked row", busyReply(), false, kBusy, false},
        // A server's own error page says nothing about the station.
        {"error page with 500", serverErrorReply(500), true, kBusy, false},
        {"error page with 404", serverErrorReply(404), true, kBusy, false},
        {"no-record page with 500", [] { Reply r = noRecordReply(); r.status = 500; return r; }(), true, kBusy, false},
        {"address page with 503", [] { Reply r = addressReply(kAddress); r.status = 503; return r; }(), true, kBusy,
         false},
        // The address as the log will hold it; one that may not be what the
        // service meant is shown, but its row is no longer marked.
        {"address with a character reference", addressReply("&#26481;京都千代田区"), true, kAddressText, true},
        {"address with markup", addressReply("東京都<b>千代田区</b>"), true, L"東京都<b>千代田区</b>", false},
        {"address with a character Shift-JIS lacks", addressReply("千代田区\xF0\x9F\x98\x80"), true, L"千代田区??",
         false},
    };
    // Twelve rows. The final line counts 2 checked, 1 no licence and 6 busy. The 2 checked are the
    // plain address and the character-reference address; the unchecked address row stays
    // unchecked. The 6 busy are the two busy pages and the four pages with an error status.
    const int rows = static_cast<int>(std::size(cases));
    const auto calls = callsOf(rows);
    openWithCalls(calls);
    for (int row = 0; row < rows; ++row) {
        service.answer(calls[static_cast<std::size_t>(row)], cases[row].reply);
        // The row is unchecked after the listing and before the click, so the run starts with it
        // unmarked. An address answer does not mark it again.
        if (!cases[row].checkedBefore) {
            ASSERT_TRUE(window.list().toggleCheck(row));
        }
    }

    clickSearch();

    EXPECT_EQ(service.callsigns().size(), static_cast<std::size_t>(rows)) << "every row is looked up";
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(cases[row].what);
        EXPECT_EQ(window.cell(row, colLicenceAddress), cases[row].text);
        EXPECT_EQ(window.list().checked(row), cases[row].checkedAfter);
    }
    EXPECT_EQ(window.status(), finalStatus(2, rows, rows, 1, 6));
    expectResolvedEnd();
}

// Calls go out upper-cased and cut at the first slash. "/1" cuts to nothing and still sends a
// request, with MA= left empty.
TEST_F(LookupRunTest, CallsignsGoOutInUpperCaseAndCutAtTheFirstSlash)
{
    const struct {
        std::string logged;
        std::wstring sent;
    } cases[] = {
        {"ja1abc/3", L"JA1ABC"}, {"/1", L""}, {"jr2xyz", L"JR2XYZ"}, {"JA3AAA/P/QRP", L"JA3AAA"}, {"7k4qrs", L"7K4QRS"},
    };
    std::vector<std::string> logged;
    for (const auto& c : cases)
        logged.push_back(c.logged);
    openWithLog(plainContacts(logged));
    // None of them is a plain Japanese call: only "全表示" lists them all.
    ASSERT_TRUE(window.checkBox(1).click());
    ASSERT_EQ(window.list().itemCount(), static_cast<int>(std::size(cases)));
    service.answer("JA1ABC", addressReply(kAddress));

    clickSearch();

    std::vector<Fetch> fetches = service.fetches();
    ASSERT_EQ(fetches.size(), std::size(cases));
    for (std::size_t row = 0; row < fetches.size(); ++row) {
        SCOPED_TRACE(cases[row].logged);
        EXPECT_EQ(fetches[row].url, requestUrl(cases[row].sent));
    }
    // The page shows the call as it was asked for, and the reader finds it.
    EXPECT_EQ(window.cell(0, colLicenceAddress), kAddressText);
    // The request uses the changed call, but the row's own call cell stays as it was logged.
    EXPECT_EQ(window.cell(0, colCall), L"ja1abc/3") << "the run leaves the row's call as it is";
}

TEST_F(LookupRunTest, PortableRowsWhoseRemarksNoteTheirPlaceAreNotAskedFor)
{
    // Row 0 carries the same remarks1 as row 1 and is still asked. "ja1abc/3" with no remarks is
    // asked in the test above. So the skip needs both the slash and a note in remarks1 or
    // remarks2.
    std::vector<hamlog::LogContact> contacts = plainContacts({"JA1ABC", "JA1ABD/1", "JA1ABE/P"});
    // A plain call is asked for whatever its remarks say.
    contacts[0].remarks1 = "JCC#1002";
    contacts[1].remarks1 = "JCC#1002";
    contacts[2].remarks2 = "599 1203M";
    openWithLog(contacts);
    ASSERT_EQ(window.list().itemCount(), 3);
    service.answer("JA1ABC", addressReply(kAddress));

    clickSearch();

    std::vector<Fetch> fetches = service.fetches();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].url, requestUrl(L"JA1ABC"));
    // Only row 0 gets an address; the skipped portable rows keep an empty cell.
    EXPECT_EQ(window.cell(0, colLicenceAddress), kAddressText);
    EXPECT_EQ(window.cell(1, colLicenceAddress), L"");
    EXPECT_EQ(window.cell(2, colLicenceAddress), L"");
}

// The test name of a case, from its description.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& testCase)
{
    // Any character that is not a letter or digit becomes '_'. For example, "maintenance page with
    // 503" names the case maintenance_page_with_503, a name gtest accepts.
    std::string name = testCase.param.what;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

struct ErrorStopCase {
    const char* what;
    Reply reply;
    std::wstring message;
};

// Makes gtest print a case by its description in failure messages.
void PrintTo(const ErrorStopCase& errorStop, std::ostream* out) { *out << errorStop.what; }

class LookupRunErrorStop : public LookupRunTest, public ::testing::WithParamInterface<ErrorStopCase> {};

// Row 0 gets an address, row 1 no record and row 2 the stopping reply.
TEST_P(LookupRunErrorStop, OnTheThirdRowKeepsWhatWasDoneAndChangesNothingElse)
{
    const auto calls = callsOf(5);
    openWithCalls(calls);
    service.answer(calls[0], addressReply(kAddress));
    service.answer(calls[1], noRecordReply());
    service.answer(calls[2], GetParam().reply);
    service.answer(calls[3], addressReply(kAddress));
    service.answer(calls[4], addressReply(kAddress));
    // As a previous run would have left it.
    window.button(2).setEnabled(true);

    clickSearch();

    // The stop comes right after the third request. Rows 3 and 4 are never asked, keep their marks
    // and get no text.
    EXPECT_EQ(service.callsigns(), (std::vector<std::wstring>{wide(calls[0]), wide(calls[1]), wide(calls[2])}));
    EXPECT_EQ(window.column(colLicenceAddress), (std::vector<std::wstring>{kAddressText, kNoLicence, L"", L"", L""}));
    // Row 1 lost its mark through its no-record answer. Row 2 keeps its mark because the stop came
    // before any answer for it.
    EXPECT_EQ(window.checkMarks(), (std::vector<bool>{true, false, true, true, true}));
    expectErrorStop(GetParam().message);

    // The workers wait for the next run, which asks for every row that got
    // no answer kept before the stop, each by the worker of its row.
    service.answer(calls[2], addressReply(kAddress));
    clickSearch();
    const auto fetches = service.fetches();
    ASSERT_EQ(fetches.size(), 6u);
    for (std::size_t row = 2; row < calls.size(); ++row) {
        EXPECT_EQ(fetches[1 + row].callsign, wide(calls[row]));
        EXPECT_EQ(fetches[1 + row].worker, static_cast<int>(row) + 1);
    }
    EXPECT_EQ(window.status(), finalStatus(4, 5, 5, 1, 0));
    expectResolvedEnd();
}

// No answer gives the connection-error line. A maintenance page gives the maintenance line,
// whether its status is 200 or 503.
INSTANTIATE_TEST_SUITE_P(Causes, LookupRunErrorStop,
                         ::testing::Values(ErrorStopCase{"no answer", noAnswerReply(), kConnectionError},
                                           ErrorStopCase{"maintenance page", maintenanceReply(200), kMaintenance},
                                           ErrorStopCase{"maintenance page with 503", maintenanceReply(503),
                                                         kMaintenance}),
                         caseName<ErrorStopCase>);

struct EscapeCase {
    int row;            // 0-based row whose fetch is in flight at ESC
    bool answerComes;   // its page comes right after ESC, or never
};

class LookupRunEscape : public LookupRunTest, public ::testing::WithParamInterface<EscapeCase> {};

// ESC during a fetch: a page that comes within a second fills its row as any
// other; one that does not come is given up, and its row is not read. Every
// row after it loses its mark.
TEST_P(LookupRunEscape, FinishesOrGivesUpTheFetchInFlightUnchecksTheRestAndResolvesCodes)
{
    // Eight rows, so ESC can fall within the first group of five, on the first row of the second
    // group (row 5), or on the last row (row 7).
    constexpr int kRows = 8;
    const EscapeCase escape = GetParam();
    const auto calls = callsOf(kRows);
    openWithCalls(calls);
    answerAll(calls, addressReply(kAddress));
    const std::string& escapeCall = calls[static_cast<std::size_t>(escape.row)];
    // Replaces only the escape row's reply with a held one; every other row answers at once.
    service.answer(escapeCall, held(addressReply(kAddress)));
    whileFetching(escapeCall, [this] { window.window().pressKey(kEscape); },
                  escape.answerComes ? Then::Answer : Then::KeepHolding);

    clickSearch();

    // A page that comes after ESC still counts, so the escape row itself is looked up too. For {5,
    // true}, rows 0 to 5 are filled; for {5, false}, only rows 0 to 4. Either way escape.row + 1
    // requests went out.
    const int lookedUpRows = escape.answerComes ? escape.row + 1 : escape.row;
    EXPECT_EQ(service.callsigns().size(), static_cast<std::size_t>(escape.row + 1)) << "no fetch after ESC";
    // Only a given-up fetch is cancelled, and none is counted as abandoned.
    EXPECT_EQ(service.cancelledFetches(), escape.answerComes ? 0 : 1);
    EXPECT_EQ(service.abandonedFetches(), 0);
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        const bool lookedUp = row < lookedUpRows;
        // Rows from the given-up one onward keep no text, no code and no mark.
        EXPECT_EQ(window.cell(row, colLicenceAddress), lookedUp ? kAddressText : L"");
        EXPECT_EQ(window.cell(row, colFoundCode), lookedUp ? kAddressCode : L"");
        EXPECT_EQ(window.list().checked(row), lookedUp);
    }
    // stoppedStatus(5, 8, 8, 5) for {5, false}: five checked of eight, stopped after five rows.
    EXPECT_EQ(window.status(), stoppedStatus(lookedUpRows, kRows, kRows, lookedUpRows)) << "says where it stopped";
    expectResolvedEnd();
}

// A worker whose fetch was stopped fetches again in the next run.
TEST_F(LookupRunTest, TheNextRunAfterAnEscapeFetchesAsUsual)
{
    const auto calls = callsOf(2);
    openWithCalls(calls);
    // The first run gives up row 0's fetch. The day is listed afresh before the second run, which
    // must fetch and fill both rows as a first run would.
    service.answer(calls[0], held(addressReply(kAddress)));
    whileFetching(calls[0], [this] { window.window().pressKey(kEscape); }, Then::KeepHolding);
    clickSearch();
    ASSERT_EQ(service.cancelledFetches(), 1);

    answerAll(calls, addressReply(kAddress));
    window.listDay(kListedDay);
    clickSearch();

    EXPECT_EQ(window.column(colLicenceAddress), std::vector<std::wstring>(2, kAddressText));
    EXPECT_EQ(window.status(), finalStatus(2, 2, 2, 0, 0));
}

// In the first group, at the first row of the second, and on the last row.
INSTANTIATE_TEST_SUITE_P(Rows, LookupRunEscape,
                         ::testing::Values(EscapeCase{2, false}, EscapeCase{5, false}, EscapeCase{7, false},
                                           EscapeCase{2, true}, EscapeCase{5, true}, EscapeCase{7, true}),
                         [](const auto& testCase) {
                             // Gives names such as Row5Answered and Row2GivenUp.
                             return "Row" + std::to_string(testCase.param.row)
                                    + (testCase.param.answerComes ? "Answered" : "GivenUp");
                         });

TEST_F(LookupRunTest, RowsOfTheSameStationAreAskedOncePerRun)
{
    // Nine rows, four stations: two of them logged also portable or in lower case.
    const std::vector<std::string> logged = {"JA1AAA",   "JA1AAB", "JA1AAA", "JA1AAC", "ja1aab/1",
                                             "JA1AAD",   "JA1AAA", "JA1AAC", "JA1AAD"};
    openWithLog(plainContacts(logged));
    ASSERT_TRUE(window.checkBox(1).click());  // "全表示": the portable row too
    ASSERT_EQ(window.list().itemCount(), 9);
    service.answer("JA1AAA", addressReply(kAddress));
    service.answer("JA1AAB", addressReply("愛知県名古屋市中区"));
    service.answer("JA1AAC", noRecordReply());
    service.answer("JA1AAD", addressReply(kAddress));

    clickSearch();

    EXPECT_EQ(service.callsigns(), (std::vector<std::wstring>{L"JA1AAA", L"JA1AAB", L"JA1AAC", L"JA1AAD"}));
    const std::vector<std::wstring> expected = {kAddressText, L"愛知県名古屋市中区", kAddressText, kNoLicence,
                                                L"愛知県名古屋市中区", kAddressText, kAddressText, kNoLicence,
                                                kAddressText};
    EXPECT_EQ(window.column(colLicenceAddress), expected);
    // The Nagoya address gets no code; the test expects none from the fixture master. Rows 3 and 7
    // take JA1AAC's no-record answer and lose their marks.
    EXPECT_EQ(window.column(colFoundCode), (std::vector<std::wstring>{kAddressCode, L"", kAddressCode, L"", L"",
                                                                      kAddressCode, kAddressCode, L"", kAddressCode}));
    EXPECT_FALSE(window.list().checked(3));
    EXPECT_FALSE(window.list().checked(7));
    // Every row has its progress line and is counted, reused or not.
    EXPECT_EQ(progressLines().size(), 9u);
    // Both no-record rows are counted, though JA1AAC was asked only once.
    EXPECT_NE(window.status().find(L"【 免許情報なし件数 2 】"), std::wstring::npos) << window.status();
}

TEST_F(LookupRunTest, ABusyAnswerIsNotReusedTheNextRowAsksAgain)
{
    openWithCalls({"JA1AAA", "JA1AAB", "JA1AAA", "JA1AAA"});
    service.answer("JA1AAB", addressReply(kAddress));
    // The held busy reply is expected to stay as it was when requested. Answering again while it
    // is held changes only later requests: row 0 shows busy, row 2 asks again and gets the
    // address, and row 3 reuses that address.
    service.answer("JA1AAA", held(busyReply()));
    // While the first answer (busy) is held back, the service recovers.
    whileFetching("JA1AAA", [&] { service.answer("JA1AAA", addressReply(kAddress)); });

    clickSearch();

    // Three requests: JA1AAA twice, with JA1AAB between them.
    EXPECT_EQ(service.callsigns(), (std::vector<std::wstring>{L"JA1AAA", L"JA1AAB", L"JA1AAA"}))
        << "asked again after the busy answer, then reused";
    EXPECT_EQ(window.cell(0, colLicenceAddress), kBusy);
    EXPECT_FALSE(window.list().checked(0));
    EXPECT_NE(window.cell(2, colLicenceAddress), kBusy);
    EXPECT_NE(window.cell(3, colLicenceAddress), kBusy);
    EXPECT_TRUE(window.list().checked(2));
    EXPECT_TRUE(window.list().checked(3));
}

TEST_F(LookupRunTest, ProgressLineShowsTheCountersAndTheRowNumberInFourPlaces)
{
    // 41 contacts of the day: 30 plain ones, listed; 11 with QTH and Code,
    // read but not listed, among them.
    std::vector<hamlog::LogContact> contacts;
    std::vector<std::string> listed;
    for (int index = 0; index < 41; ++index) {
        auto contact = tokoroya::test::plainContact(callOf(index), kLogDate, timeOf(index));
        // index % 4 == 1 takes indexes 1, 5, …, 37, which is ten contacts, plus index 40. That
        // makes eleven contacts with a QTH and code, which are read but not listed, and leaves 30
        // listed.
        if (index % 4 == 1 || index == 40) {
            contact.qth = tokoroya::test::sjis("東京都港区");
            contact.code = "100102";
        } else {
            listed.push_back(contact.call);
        }
        contacts.push_back(contact);
    }
    ASSERT_EQ(listed.size(), 30u);
    openWithLog(contacts);
    ASSERT_EQ(window.list().itemCount(), 30);
    // Ten addresses among the first twelve rows; the rest no record.
    for (int row = 0; row < 12; ++row)
        service.answer(listed[static_cast<std::size_t>(row)], row == 3 || row == 8 ? noRecordReply() : addressReply(kAddress));
    // Clears the history so that only this run's lines are counted.
    statusBar().clearHistory();

    clickSearch();

    const auto lines = progressLines();
    ASSERT_EQ(lines.size(), 30u);
    // The first counter is 1 after row 1, 10 at row 12, and stays 10 to row 30. The 18 rows with
    // no scripted reply are expected to count as no licence, giving 2 + 18 = 20 in the final line.
    // The row number fills a fixed width, so "1" and "12" are followed by different runs of spaces
    // and the bracket stays in place.
    EXPECT_EQ(lines[0], L" ログ更新対象 1／30／41    免許情報検索中... 件数 1     ( ESCキー：検索強制終了 )");
    EXPECT_EQ(lines[11], L" ログ更新対象 10／30／41    免許情報検索中... 件数 12    ( ESCキー：検索強制終了 )");
    EXPECT_EQ(lines[29], L" ログ更新対象 10／30／41    免許情報検索中... 件数 30    ( ESCキー：検索強制終了 )");
    EXPECT_EQ(window.status(), finalStatus(10, 30, 41, 20, 0));
}

TEST_F(LookupRunTest, AnEmptyListSendsNoRequestAndEndsWithTheFinalLine)
{
    // The only contact is on 24/05/02, so listing kListedDay gives an empty list. The handler is
    // called directly rather than through the button.
    openWithLog({tokoroya::test::plainContact("JA1OTH", "24/05/02", "09:00J")});
    ASSERT_EQ(window.list().itemCount(), 0);

    window.form().Button1Click();

    EXPECT_TRUE(service.fetches().empty());
    EXPECT_EQ(window.status(), finalStatus(0, 0, 0, 0, 0));
    expectResolvedEnd();

    // The workers were paused again and take the next run.
    window.listDay(std::chrono::year{2024} / 5 / 2);
    ASSERT_EQ(window.list().itemCount(), 1);
    service.answer("JA1OTH", addressReply(kAddress));
    clickSearch();
    EXPECT_EQ(service.callsigns(), std::vector<std::wstring>{L"JA1OTH"});
    EXPECT_EQ(window.cell(0, colLicenceAddress), kAddressText);
}

TEST_F(LookupRunTest, ClosingTheWindowDuringAFetchEndsTheRunFirst)
{
    // Needs the tracing library, so the test fails rather than passing without it.
    ASSERT_TRUE(WorkflowWindow::tracingAvailable()) << "this build has no tracing log library";
    const auto calls = callsOf(5);
    openWithCalls(calls, true);
    answerAll(calls, addressReply(kAddress));
    // The third fetch never answers by itself: only the close can end it.
    service.answer(calls[2], held(addressReply(kAddress)));
    bool closedAtOnce = true;
    whileFetching(
        calls[2],
        [&] {
            window.window().close();
            // closed() is read right after close(), while the run is still in its row loop. It is
            // expected to be false, with the window closing only after the run ends.
            closedAtOnce = window.window().closed();
        },
        Then::KeepHolding);
    // Cleared before the click, so any entry found afterwards was recorded during this run; the
    // test expects none.
    window.clearTrace();

    clickSearch();

    EXPECT_FALSE(closedAtOnce) << "the window closed while the run was still in its row loop";
    EXPECT_TRUE(window.window().closed()) << "the window did not close once the run had ended";
    EXPECT_EQ(service.callsigns().size(), 3u) << "a fetch after the close";
    // Exactly one fetch, the one in flight, is cancelled, and no fourth call is asked. No index is
    // made, and the form no longer holds the library.
    EXPECT_EQ(service.cancelledFetches(), 1) << "the fetch in flight was not cancelled";
    EXPECT_EQ(service.abandonedFetches(), 0);
    EXPECT_EQ(window.trace(), std::vector<std::string>{}) << "log library calls after the close";
    EXPECT_FALSE(indexMade());
    EXPECT_FALSE(tokoroya::test::FormProbe::libraryBound(window.form()));
}


// How a run ends while the fetch of its second row is in flight.
enum class RunExit { AllRows, Escape, ErrorStop, Exception, Close };

// One way for a run to end, with the text gtest prints for it.
struct RunExitCase {
    const char* what;
    RunExit exit;
};

void PrintTo(const RunExitCase& exitCase, std::ostream* out) { *out << exitCase.what; }

class LookupRunExit : public LookupRunTest, public ::testing::WithParamInterface<RunExitCase> {};

// Whichever way the run ends, the window is given back as it was before the
// click: the top band usable, the list no longer busy and the workers idle
// at their gates, so that the next listing and run go as usual.
TEST_P(LookupRunExit, GivesTheWindowBackForTheNextRun)
{
    const RunExit exit = GetParam().exit;
    const auto calls = callsOf(3);
    openWithCalls(calls);
    answerAll(calls, addressReply(kAddress));
    // For the error stop, row 1 gets no answer, so nothing is held. The other exits hold row 1's
    // reply and act once it is waited for; only AllRows lets it go afterwards.
    if (exit == RunExit::ErrorStop) {
        service.answer(calls[1], noAnswerReply());
    } else {
        service.answer(calls[1], held(addressReply(kAddress)));
        whileFetching(
            calls[1],
            [this, exit] {
                switch (exit) {
                case RunExit::Escape: window.window().pressKey(kEscape); break;
                // Makes a later pump throw. The message is expected to be shown once by the
                // application, with the fetch in flight cancelled.
                case RunExit::Exception: window.application().failNextPump("the window failed"); break;
                case RunExit::Close: window.window().close(); break;
                case RunExit::AllRows:
                case RunExit::ErrorStop: break;
                }
            },
            exit == RunExit::AllRows ? Then::Answer : Then::KeepHolding);
    }

    clickSearch();

    EXPECT_TRUE(window.panel(1).enabled());
    EXPECT_NE(window.recountedStatus(), L"") << "the list follows the marks again";
    EXPECT_EQ(window.application().shownExceptions(),
              exit == RunExit::Exception ? std::vector<std::string>{"the window failed"} : std::vector<std::string>{});
    // ESC, an exception and a close each cancel the held fetch. AllRows answers it, and the error
    // stop has no fetch in flight.
    EXPECT_EQ(service.cancelledFetches(), exit == RunExit::Escape || exit == RunExit::Exception || exit == RunExit::Close
                                              ? 1
                                              : 0);
    EXPECT_EQ(window.window().closed(), exit == RunExit::Close);
    // After a close there is no window left for a next run.
    if (exit == RunExit::Close)
        return;

    // The next run lists the day afresh. Whichever way the first run ended, all three rows must
    // fill and the full final line must show.
    answerAll(calls, addressReply(kAddress));
    window.listDay(kListedDay);
    clickSearch();
    EXPECT_EQ(window.column(colLicenceAddress), std::vector<std::wstring>(3, kAddressText));
    EXPECT_EQ(window.status(), finalStatus(3, 3, 3, 0, 0));
    expectResolvedEnd();
}

INSTANTIATE_TEST_SUITE_P(Exits, LookupRunExit,
                         ::testing::Values(RunExitCase{"all rows", RunExit::AllRows},
                                           RunExitCase{"escape", RunExit::Escape},
                                           RunExitCase{"error stop", RunExit::ErrorStop},
                                           RunExitCase{"exception", RunExit::Exception},
                                           RunExitCase{"close", RunExit::Close}),
                         caseName<RunExitCase>);

// --- answers kept across runs -----------------------------------------------

constexpr const char* kKeptFile = "Tokoroya-licence.csv";
// The heading every kept file starts with. It is used both to write damaged files and to compare
// rewritten ones.
const std::string kKeptHeading = "\xEF\xBB\xBF" "コールサイン,受信日,回答,住所\r\n";

// "yyyy/mm/dd" of the day `daysAgo` before the program's today.
std::string daysAgo(int days)
{
    // daysAgo(0) is today, and a negative count gives a day after today. The day comes from
    // platform::todayLocal, as it does for the program.
    return platform::dateText(std::chrono::sys_days{platform::todayLocal()} - std::chrono::days{days});
}

class KeptAnswersRunTest : public LookupRunTest {
protected:
    // The kept file lives in the window's folder, so each test starts without one unless it writes
    // it.
    std::filesystem::path keptFile() const { return window.folder() / kKeptFile; }
    std::string keptText() const { return tokoroya::test::readFile(keptFile()); }
    void writeKept(const std::string& lines) const { tokoroya::test::writeFile(keptFile(), kKeptHeading + lines); }

    // What a run left in the window.
    struct Outcome {
        std::vector<std::wstring> texts;
        std::vector<std::wstring> codes;
        std::vector<bool> marks;
        std::vector<std::wstring> progress;
        std::wstring status;
        bool button2 = false;
    };

    // Compares every part of a run's result, so a second run that takes kept answers must look the
    // same in the window as the first.
    static void expectSame(const Outcome& second, const Outcome& first)
    {
        EXPECT_EQ(second.texts, first.texts);
        EXPECT_EQ(second.codes, first.codes);
        EXPECT_EQ(second.marks, first.marks);
        EXPECT_EQ(second.progress, first.progress);
        EXPECT_EQ(second.status, first.status);
        EXPECT_EQ(second.button2, first.button2);
    }

    // Lists the day afresh and runs the lookup.
    Outcome runAgain()
    {
        // Listing afresh brings back each row's mark and clears its texts. Clearing the history
        // keeps the progress lines of this run only.
        window.listDay(kListedDay);
        statusBar().clearHistory();
        clickSearch();
        return {window.column(colLicenceAddress), window.column(colFoundCode), window.checkMarks(), progressLines(),
                window.status(), window.button(2).enabled()};
    }
};

// Seven rows, six stations. After the first run, only the address, the no-record answer and the
// clear Nagoya address are kept. The busy, 503 and markup answers are not written, so the second
// run asks only for JA1AAC, JA1AAD and JA1AAE, nine requests in all.
TEST_F(KeptAnswersRunTest, ASecondRunAsksOnlyForTheBusyAndUnclearAndShowsWhatTheFirstShowed)
{
    const std::vector<std::string> calls = {"JA1AAA", "JA1AAB", "JA1AAC", "JA1AAD", "JA1AAE", "JA1AAF", "JA1AAA"};
    openWithCalls(calls);
    service.answer("JA1AAA", addressReply(kAddress));
    service.answer("JA1AAB", noRecordReply());
    service.answer("JA1AAC", busyReply());
    service.answer("JA1AAD", serverErrorReply(503));
    service.answer("JA1AAE", addressReply("東京都<b>千代田区</b>"));  // unclear
    service.answer("JA1AAF", addressReply("愛知県名古屋市中区"));

    const Outcome first = runAgain();
    ASSERT_EQ(service.callsigns().size(), 6u);
    const Outcome second = runAgain();

    EXPECT_EQ(service.callsigns(), (std::vector<std::wstring>{L"JA1AAA", L"JA1AAB", L"JA1AAC", L"JA1AAD", L"JA1AAE",
                                                              L"JA1AAF", L"JA1AAC", L"JA1AAD", L"JA1AAE"}));
    expectSame(second, first);
    // 3 checked (rows 0, 5 and 6), 1 no licence (JA1AAB), 2 busy (JA1AAC and JA1AAD).
    EXPECT_EQ(first.status, finalStatus(3, 7, 7, 1, 2));
    EXPECT_EQ(first.progress.size(), 7u);
    // Lines are written in the order the stations were asked, each dated today.
    EXPECT_EQ(keptText(), kKeptHeading + "JA1AAA," + daysAgo(0) + ",住所,東京都千代田区\r\n"
                              "JA1AAB," + daysAgo(0) + ",免許情報なし,\r\n"
                              "JA1AAF," + daysAgo(0) + ",住所,愛知県名古屋市中区\r\n");
}

TEST_F(KeptAnswersRunTest, AnAnswerIsUsedWhileYoungAndAskedAgainAndReplacedWhenOld)
{
    const struct {
        const char* call;
        int age;  // days
        bool address;
        bool asked;
    } cases[] = {
        {"JA1AAA", 0, true, false},   {"JA1AAB", 29, true, false}, {"JA1AAC", 30, true, true},
        {"JA1AAD", 400, true, true},  {"JA1AAE", 0, false, false}, {"JA1AAF", 6, false, false},
        {"JA1AAG", 7, false, true},   {"JA1AAH", 29, false, true}, {"JA1AAI", -1, true, true},  // from tomorrow
        {"JA1AAJ", -30, false, true},
    };
    std::vector<std::string> calls;
    std::string kept;
    std::vector<std::wstring> asked;
    for (const auto& c : cases) {
        calls.push_back(c.call);
        kept += std::string(c.call) + "," + daysAgo(c.age) + (c.address ? ",住所,東京都港区\r\n" : ",免許情報なし,\r\n");
        if (c.asked)
            asked.push_back(wide(c.call));
    }
    openWithCalls(calls);
    writeKept(kept);
    answerAll(calls, addressReply(kAddress));

    clickSearch();

    EXPECT_EQ(service.callsigns(), asked);
    std::string expectedFile = kKeptHeading;
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.call);
        const std::wstring keptText = c.address ? L"東京都港区" : kNoLicence;
        EXPECT_EQ(window.cell(static_cast<int>(row), colLicenceAddress), c.asked ? kAddressText : keptText);
        // A row ends checked if it was asked (each got an address) or if its kept answer was an
        // address. That makes 8 checked, and 2 no licence from JA1AAE and JA1AAF.
        EXPECT_EQ(window.list().checked(static_cast<int>(row)), c.asked || c.address);
        // A future date is damage: its line is not even kept as it was.
        if (c.asked)
            expectedFile += std::string(c.call) + "," + daysAgo(0) + ",住所,東京都千代田区\r\n";
        else
            expectedFile += std::string(c.call) + "," + daysAgo(c.age) + (c.address ? ",住所,東京都港区\r\n" : ",免許情報なし,\r\n");
    }
    EXPECT_EQ(keptText(), expectedFile);
    EXPECT_EQ(window.status(), finalStatus(8, 10, 10, 2, 0));
}

// 根拠 tells a kept answer from one received now, with its age, and names a
// contact more than a year back: the service answers with today's licensee.
TEST_F(KeptAnswersRunTest, TheGroundTellsAKeptAnswersAgeAndAContactOlderThanAYear)
{
    using namespace std::chrono;
    const year_month_day today = platform::todayLocal();
    const auto yearsBack = [&](int years) {
        year_month_day day{today.year() - std::chrono::years{years}, today.month(), today.day()};
        // Going back whole years from 29 February can land on a day that does not exist. day.ok()
        // is then false, and the last day of that month, 28 February, is used.
        if (!day.ok())
            day = year_month_day{year_month_day_last{day.year(), month_day_last{day.month()}}};
        return sys_days{day};
    };
    const struct {
        const char* call;
        sys_days contact;
        std::wstring ground;
    } rows[] = {
        {"JA1AAF", yearsBack(30), L"免許情報（3 日前に取得）・30 年前の交信"},
        {"JA1AAE", yearsBack(1) - days{1}, L"免許情報・1 年前の交信"},
        {"JA1AAD", sys_days{today} - days{300}, L"免許情報"},
        {"JA1AAB", sys_days{today}, L"免許情報（12 日前に取得）"},
        {"JA1AAC", sys_days{today}, L"免許情報（0 日前に取得）"},
        {"JA1AAA", sys_days{today}, L"免許情報"},
        {"JA1AAB", sys_days{today}, L"免許情報（12 日前に取得）"},  // asked once, kept before
        {"JA1AAA", sys_days{today}, L"免許情報"},                   // asked once, in this run
        {"JA1AAG", sys_days{today}, L""},                           // busy: nothing proposed
    };
    std::vector<hamlog::LogContact> contacts;
    std::vector<std::wstring> grounds;
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        // dateText gives "yyyy/mm/dd", and dropping the first two characters gives the log's
        // "yy/mm/dd": "2024/05/01" becomes "24/05/01".
        const std::string date = platform::dateText(year_month_day{rows[index].contact}).substr(2);
        contacts.push_back(tokoroya::test::plainContact(rows[index].call, date, timeOf(static_cast<int>(index))));
        grounds.push_back(rows[index].ground);
    }
    // The window is opened by hand, not through openWithLog, so that a period thirty years long
    // can be listed with listPeriod.
    window.writeLog(contacts);
    window.writeMasterFromFixture("coderes/master.csv");
    window.installLibrary();
    window.open(service.clientFactory());
    // Written after open and before the click, so the run must read the file as it stands at the
    // click.
    writeKept("JA1AAB," + daysAgo(12) + ",住所,東京都港区\r\nJA1AAC," + daysAgo(0) + ",免許情報なし,\r\nJA1AAF,"
              + daysAgo(3) + ",住所,東京都港区\r\n");
    answerAll({"JA1AAA", "JA1AAD", "JA1AAE"}, addressReply(kAddress));
    service.answer("JA1AAG", busyReply());
    window.listPeriod(year_month_day{rows[0].contact}, today);
    ASSERT_EQ(window.list().itemCount(), static_cast<int>(std::size(rows)));

    clickSearch();

    // Requests go out in row order, only for the stations without a usable kept answer. The
    // repeated JA1AAA and JA1AAB rows add none.
    EXPECT_EQ(service.callsigns(), (std::vector<std::wstring>{L"JA1AAE", L"JA1AAD", L"JA1AAA", L"JA1AAG"}));
    EXPECT_EQ(window.column(colGround), grounds);
}

TEST_F(KeptAnswersRunTest, ShiftHeldAtTheClickAsksEveryCallsignAndReplacesWhatIsKept)
{
    const std::vector<std::string> calls = {"JA1AAA", "JA1AAB", "JA1AAC"};
    openWithCalls(calls);
    writeKept("JA1AAA," + daysAgo(1) + ",住所,東京都港区\r\nJA1AAB," + daysAgo(1) + ",免許情報なし,\r\n");
    service.answer("JA1AAA", addressReply(kAddress));
    service.answer("JA1AAB", addressReply("愛知県名古屋市中区"));
    service.answer("JA1AAC", busyReply());

    // Shift is held only for the click and released before the next run, which then behaves as
    // usual.
    window.application().setShiftKeyDown(true);
    clickSearch();
    window.application().setShiftKeyDown(false);

    EXPECT_EQ(service.callsigns(), (std::vector<std::wstring>{L"JA1AAA", L"JA1AAB", L"JA1AAC"}));
    EXPECT_EQ(window.column(colLicenceAddress),
              (std::vector<std::wstring>{kAddressText, L"愛知県名古屋市中区", kBusy}));
    // Both kept lines are replaced by today's answers. The busy JA1AAC is not written, so the run
    // without Shift asks only for it: four requests in all.
    EXPECT_EQ(keptText(), kKeptHeading + "JA1AAA," + daysAgo(0) + ",住所,東京都千代田区\r\n"
                              "JA1AAB," + daysAgo(0) + ",住所,愛知県名古屋市中区\r\n");

    // Without Shift, the next run takes what was just kept.
    runAgain();
    EXPECT_EQ(service.callsigns().size(), 4u);
    EXPECT_EQ(service.callsigns().back(), L"JA1AAC");
}

TEST_F(KeptAnswersRunTest, ADamagedFileCostsOnlyItsDamagedLinesAndIsRewrittenWhole)
{
    const std::vector<std::string> calls = {"JA1AAA", "JA1AAB", "JA1AAC", "JA1AAD", "JA1AAE"};
    openWithCalls(calls);
    const std::string today = daysAgo(0);
    // JA1AAA's first line is used and its older second line is dropped in the rewrite. The other
    // four stations lose their damaged lines and are asked again.
    writeKept("JA1AAA," + today + ",住所,東京都港区\r\n"
              "JA1AAB," + today + ",住所\r\n"                                           // a field lost
              "JA1AAC," + today + ",住所," + text::utf8ToSjis("東京都中央区") + "\r\n"  // not UTF-8
              "JA1AAA," + daysAgo(3) + ",住所,東京都台東区\r\n"                           // an older second line
              "JA1AAD,2" + today + ",住所,東京都中央区\r\n"                             // no date
              "JA1AAE," + today + ",住所,\"東京都中央");                                // cut short by a crash
    answerAll(calls, addressReply(kAddress));

    clickSearch();

    EXPECT_EQ(service.callsigns(), (std::vector<std::wstring>{L"JA1AAB", L"JA1AAC", L"JA1AAD", L"JA1AAE"}));
    EXPECT_EQ(window.cell(0, colLicenceAddress), L"東京都港区");
    EXPECT_EQ(window.status(), finalStatus(5, 5, 5, 0, 0));
    // The rewritten file has one line per station, and no temporary file is left beside it.
    std::string expected = kKeptHeading + "JA1AAA," + today + ",住所,東京都港区\r\n";
    for (const char* call : {"JA1AAB", "JA1AAC", "JA1AAD", "JA1AAE"})
        expected += std::string(call) + "," + today + ",住所,東京都千代田区\r\n";
    EXPECT_EQ(keptText(), expected);
    EXPECT_FALSE(std::filesystem::exists(window.folder() / "Tokoroya-licence.csv.tmp"));
}

TEST_F(KeptAnswersRunTest, AnUnreadableFileCostsOnlyRequests)
{
    const std::vector<std::string> calls = {"JA1AAA", "JA1AAB"};
    openWithCalls(calls);
    // A directory at the file's path cannot be read as the kept file. The run still asks both
    // stations and ends as usual.
    std::filesystem::create_directory(keptFile());
    answerAll(calls, addressReply(kAddress));

    clickSearch();

    EXPECT_EQ(service.callsigns().size(), 2u);
    EXPECT_EQ(window.column(colLicenceAddress), std::vector<std::wstring>(2, kAddressText));
    EXPECT_EQ(window.status(), finalStatus(2, 2, 2, 0, 0));
    expectResolvedEnd();
}

TEST_F(KeptAnswersRunTest, AnswersReceivedBeforeAnEscapeOrAnErrorStopAreKept)
{
    const auto calls = callsOf(6);
    openWithCalls(calls);
    answerAll(calls, addressReply(kAddress));
    service.answer(calls[1], noRecordReply());
    service.answer(calls[3], held(addressReply(kAddress)));
    // ESC during row 3's fetch, which is given up. Rows 0 to 2 were answered before the stop, and
    // all three are written to the file.
    whileFetching(calls[3], [this] { window.window().pressKey(kEscape); }, Then::KeepHolding);
    clickSearch();
    const std::string today = daysAgo(0);
    EXPECT_EQ(keptText(), kKeptHeading + calls[0] + "," + today + ",住所,東京都千代田区\r\n" + calls[1] + "," + today
                              + ",免許情報なし,\r\n" + calls[2] + "," + today + ",住所,東京都千代田区\r\n");

    // In the second run, rows 0 to 2 come from the file, row 3 is asked and answered, and row 4
    // gets no answer, which stops the run. That makes six requests in all, and row 3's answer is
    // in the file even though the run ended in an error stop.
    service.answer(calls[3], addressReply(kAddress));
    service.answer(calls[4], noAnswerReply());
    window.listDay(kListedDay);
    clickSearch();
    EXPECT_EQ(window.status(), kConnectionError);
    EXPECT_EQ(service.callsigns().size(), 6u) << "rows 4 and 5 after the three kept ones";
    EXPECT_NE(keptText().find(calls[3] + "," + today + ",住所,東京都千代田区\r\n"), std::string::npos);
}

} // namespace
} // namespace tokoroya::lookup::test
