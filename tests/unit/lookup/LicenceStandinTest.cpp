/*
 * Runs LicenceStandin on a free local port, serving a FixtureTable built from text. Requests are
 * built by licenceRequestUrl, and answers go through pageTextFromBody and readLicencePage. That
 * checks the encoding, the served pages and the reader together. Later tests check the request
 * counts, the request log, and how FixtureTable reads its lines and names bad ones.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "licence/FixtureTable.h"
#include "licence/LicenceStandin.h"
#include "lookup/LicencePage.h"
#include "lookup/LicenceRequest.h"
#include "lookup/workers/PageText.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

using namespace tokoroya::standin;
using tokoroya::lookup::Verdict;

namespace {

// The stand-in serving on a free port for the length of a test.
class RunningStandin {
public:
    // bind(0) picks a free port and must succeed before serve starts on its own thread. The loop
    // polls every 5 ms until running(), so no request goes out before the server serves.
    RunningStandin(const std::string& fixtures, const std::filesystem::path& log = {})
        : standin_(table(fixtures), log)
    {
        port_ = standin_.bind(0);
        if (port_ <= 0)
            throw std::runtime_error("cannot bind");
        serving_ = std::thread([this] { standin_.serve(); });
        while (!standin_.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The thread must be joined before it is destroyed, since a std::thread destroyed while still
    // joinable calls std::terminate.
    ~RunningStandin()
    {
        standin_.stop();
        serving_.join();
    }

    httplib::Result search(const std::string& callsign)
    {
        // An empty base gives just path and query for this server's client. The callsign is sent
        // as Shift-JIS, like the program's requests.
        const std::string url = tokoroya::lookup::licenceRequestUrl("", tokoroya::text::utf8ToSjis(callsign));
        return client().Get(url.c_str());
    }
    httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }
    LicenceStandin& standin() { return standin_; }

private:
    static FixtureTable table(const std::string& text)
    {
        FixtureTable fixtures;
        // FixtureTable puts the name passed here before the line number in its error messages.
        fixtures.addText(text, "test");
        return fixtures;
    }

    LicenceStandin standin_;
    int port_ = 0;
    std::thread serving_;
};

// Each line holds a callsign, a kind, then any delay or address the kind needs. The last callsign
// holds query and fragment signs, a space and non-ASCII text, to test the encoding end to end.
const char* fixtures = "# test table\n"
                       "JA1ABC,address,東京都港区芝公園\n"
                       "JA1NOR,norecord\n"
                       "JA1BSY,busy\n"
                       "JA1MNT,maintenance\n"
                       "JA1ERR,http500\n"
                       "JA1DRP,drop,東京都\n"
                       "JA1DLY,delay:300:大阪府大阪市\n"
                       "7J1&MA=X#%+ テスト,address,符号県\n";

// What the program would make of the stand-in's answer.
tokoroya::lookup::LicencePage readAnswer(const httplib::Result& result, const std::string& callsign)
{
    return tokoroya::lookup::readLicencePage(tokoroya::lookup::pageTextFromBody(result->body),
                                             tokoroya::text::utf8ToSjis(callsign));
}

} // namespace

TEST(LicenceStandin, AnswersEachKindAsThePageReaderExpects)
{
    RunningStandin server(fixtures);
    struct Case { std::string callsign; int status; Verdict verdict; std::string address; };
    const Case cases[] = {
        {"JA1ABC", 200, Verdict::AddressFound, "東京都港区芝公園"},
        {"JA1DLY", 200, Verdict::AddressFound, "大阪府大阪市"},
        {"JA1NOR", 200, Verdict::NoRecord, ""},
        {"JA9UNK", 200, Verdict::NoRecord, ""},
        {"", 200, Verdict::NoRecord, ""},
        {"JA1BSY", 200, Verdict::ServiceBusy, ""},
        {"JA1MNT", 200, Verdict::Maintenance, ""},
        {"JA1ERR", 500, Verdict::NoRecord, ""},
        {"7J1&MA=X#%+ テスト", 200, Verdict::AddressFound, "符号県"},
    };
    // Unknown and empty callsigns still get a 200 no-record page. The http500 fixture's body reads
    // as NoRecord under status 500.
    for (const Case& c : cases) {
        const auto result = server.search(c.callsign);
        ASSERT_TRUE(result) << c.callsign;
        EXPECT_EQ(result->status, c.status) << c.callsign;
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=UTF-8");
        const auto page = readAnswer(result, c.callsign);
        EXPECT_EQ(page.verdict, c.verdict) << c.callsign;
        EXPECT_EQ(page.address, tokoroya::text::utf8ToSjis(c.address)) << c.callsign;
    }
    // Each search counts once, nine in all.
    EXPECT_EQ(server.standin().stats().requests, static_cast<int>(std::size(cases)));
}

TEST(LicenceStandin, DropsTheConnectionInTheMiddleOfTheBody)
{
    RunningStandin server(fixtures);
    const auto result = server.search("JA1DRP");
    EXPECT_FALSE(result);
    // The cut inside the body shows up as httplib's Read error, with no response.
    EXPECT_EQ(result.error(), httplib::Error::Read);
}

TEST(LicenceStandin, CountsRequestsOpenAtOnce)
{
    RunningStandin server("JA1DLY,delay,800:大阪府\n");
    EXPECT_TRUE(server.search("JA1ABC"));
    EXPECT_TRUE(server.search("JA1XYZ"));
    // The two searches run one after the other, so at most one is ever open.
    EXPECT_EQ(formatStats(server.standin().stats()), "max_concurrent=1 requests=2");

    // Each JA1DLY search waits 800 ms, long enough for all three to be open at once, which makes a
    // maximum of 3 and 5 requests in all.
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i)
        clients.emplace_back([&server] { EXPECT_TRUE(server.search("JA1DLY")); });
    for (auto& client : clients)
        client.join();
    // /stats gives the same text as formatStats plus a newline, and this request is not in the
    // count.
    const auto stats = server.client().Get("/stats");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->body, "max_concurrent=3 requests=5\n");
}

TEST(LicenceStandin, LogsEveryRequest)
{
    tokoroya::test::TempDir dir;
    const auto log = dir.path() / "requests.log";
    {
        RunningStandin server(fixtures, log);
        server.search("JA1ABC");
        server.search("JA1ERR");
        server.search("JA9UNK");
    }
    const std::string text = tokoroya::test::readFile(log);
    // Each line must end with the callsign and the kind answered; an unknown callsign is logged as
    // norecord. The three lines must come in order with nothing after the last. What comes before
    // the space is not checked.
    const std::vector<std::string> expected = {" JA1ABC address\n", " JA1ERR http500\n", " JA9UNK norecord\n"};
    std::size_t pos = 0;
    for (const std::string& line : expected) {
        const std::size_t found = text.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line << " in " << text;
        pos = found + line.size();
    }
    EXPECT_EQ(pos, text.size());
}

TEST(FixtureTable, ReadsLinesOfEachForm)
{
    FixtureTable table;
    // Shows what the table accepts. A byte-order mark, a comment and a blank line are skipped, and
    // spaces around fields are trimmed. A delay may be written "delay,ms:address" or
    // "delay:ms:address", and drop takes an address. The address takes the rest of the line,
    // commas included.
    table.addText("\xEF\xBB\xBF# comment\r\n"
                  "\r\n"
                  "JA1A,address,東京都, 港区\r\n"
                  " JA1B , delay , 800:大阪府\n"
                  "JA1C,delay:50:京都府\n"
                  "JA1D,drop:札幌市\n"
                  "JA1E,busy\n"
                  "JA1A,maintenance\n",
                  "t");
    // Five entries, not six: the second JA1A line replaces the first.
    EXPECT_EQ(table.size(), 5u);
    EXPECT_EQ(table.answerFor("JA1A").kind, AnswerKind::Maintenance) << "a later line wins";
    const Answer b = table.answerFor("JA1B");
    EXPECT_EQ(b.kind, AnswerKind::Delay);
    EXPECT_EQ(b.delayMs, 800);
    EXPECT_EQ(b.address, "大阪府");
    const Answer c = table.answerFor("JA1C");
    EXPECT_EQ(c.delayMs, 50);
    EXPECT_EQ(c.address, "京都府");
    EXPECT_EQ(table.answerFor("JA1D").address, "札幌市");
    EXPECT_EQ(table.answerFor("JA1E").kind, AnswerKind::Busy);
    // Lookup matches case exactly, and an unlisted callsign gives NoRecord.
    EXPECT_EQ(table.answerFor("ja1e").kind, AnswerKind::NoRecord);

    FixtureTable commas;
    commas.addText("JA1A,address,東京都, 港区", "t");
    EXPECT_EQ(commas.answerFor("JA1A").address, "東京都, 港区");
}

TEST(FixtureTable, NamesTheLineItCannotRead)
{
    // The bad lines: a missing kind, a misspelled kind, and a non-numeric, missing or negative
    // delay.
    const char* bad[] = {"JA1A\n", "JA1A,adress,x\n", "JA1A,delay,abc:x\n", "JA1A,delay\n", "JA1A,delay,-5:x\n"};
    for (const char* text : bad) {
        FixtureTable table;
        try {
            table.addText(std::string("# first\n") + text, "fixtures.csv");
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("fixtures.csv:2: ", 0), 0u) << error.what();
        }
    }
}
